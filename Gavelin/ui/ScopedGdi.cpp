/*
 * Builds image lists from the program's bitmap resources, and a font from the system's message
 * font. When the metrics cannot be read, the font falls back to a named face.
 */
#include "ScopedGdi.h"

#include <cstddef>

ScopedImageList LoadImageList(UINT bitmapId, int imageWidth, COLORREF mask)
{
    // GetModuleHandleW(nullptr) is the executable, so the bitmap is looked up among the program's
    // own resources.
    return ScopedImageList(ImageList_LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(bitmapId), imageWidth, 0,
                                                mask, IMAGE_BITMAP, LR_CREATEDIBSECTION));
}

HFONT CreateMessageFont(LONG height, LONG weight)
{
    NONCLIENTMETRICSW metrics = {};
    // The record without iPaddedBorderWidth (504 bytes), which every system since XP answers.
    metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    LOGFONTW font = {};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) {
        font = metrics.lfMessageFont;
    } else {
        // Without metrics, the LOGFONT stays zeroed apart from the face name. The height, weight
        // and charset below are set in both cases.
        lstrcpynW(font.lfFaceName, L"MS UI Gothic", LF_FACESIZE);
    }
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfUnderline = FALSE;
    // DEFAULT_CHARSET replaces whatever charset the system font carried.
    font.lfCharSet = DEFAULT_CHARSET;
    return CreateFontIndirectW(&font);
}
