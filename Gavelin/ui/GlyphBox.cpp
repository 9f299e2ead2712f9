/*
 * Draws a button's edge as four one-pixel strips, colours swapped between the hot and pressed
 * states, and then the symbol in the Marlett font, restoring the device context's text colour and
 * background mode afterwards.
 */
#include "GlyphBox.h"

#include "ScopedGdi.h"

void DrawGlyphBox(HDC dc, const RECT& box, wchar_t glyph, GlyphBoxState state)
{
    if (state != GlyphBoxState::Flat) {
        const bool pressed = state == GlyphBoxState::Pressed;
        // Hot puts the highlight colour top-left, so the box looks raised; Pressed swaps the two
        // colours, so it looks sunken.
        ScopedBrush topLeft(CreateSolidBrush(GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT)));
        ScopedBrush bottomRight(CreateSolidBrush(GetSysColor(pressed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW)));
        // The top and left strips stop one pixel short, so the bottom and right strips own the
        // corner pixels.
        const RECT top = {box.left, box.top, box.right - 1, box.top + 1};
        const RECT left = {box.left, box.top, box.left + 1, box.bottom - 1};
        const RECT bottom = {box.left, box.bottom - 1, box.right, box.bottom};
        const RECT right = {box.right - 1, box.top, box.right, box.bottom};
        FillRect(dc, &top, topLeft.Get());
        FillRect(dc, &left, topLeft.Get());
        FillRect(dc, &bottom, bottomRight.Get());
        FillRect(dc, &right, bottomRight.Get());
    }
    // Marlett's symbols fill their cell: two pixels of margin on each side keep them off the edge.
    LOGFONTW marlett = {};
    // For a box 16 pixels high the font is 12 high, drawn from 2 pixels in at the top left.
    marlett.lfHeight = (box.bottom - box.top) - 4;
    marlett.lfWeight = FW_NORMAL;
    marlett.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(marlett.lfFaceName, L"Marlett", LF_FACESIZE);
    ScopedFont font(CreateFontIndirectW(&marlett));
    ScopedSelect selected(dc, font.Get());
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF previousColor = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // The glyph is passed as a string of one character.
    TextOutW(dc, box.left + 2, box.top + 2, &glyph, 1);
    SetTextColor(dc, previousColor);
    SetBkMode(dc, previousMode);
}
