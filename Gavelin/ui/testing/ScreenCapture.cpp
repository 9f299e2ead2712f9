/*
 * Saves a window's whole window rectangle as a 24-bit BMP. It forces a synchronous repaint, copies
 * the window DC into a DIB section with BitBlt, and releases both DCs. It then writes the file
 * header, the info header and the DIB's bits with three WriteFile calls, returning the failing
 * step's HRESULT.
 */
#include "ScreenCapture.h"

#include "ui/ScopedGdi.h"
#include "base/ScopedHandle.h"

#include <vector>

HRESULT CaptureWindowToBmp(HWND window, const std::wstring& path)
{
    RECT rect;
    if (!GetWindowRect(window, &rect)) return HRESULT_FROM_WIN32(GetLastError());
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return E_INVALIDARG;
    // RDW_UPDATENOW paints the window and its children before returning, so the copy sees current
    // content.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    GdiFlush();

    // The window's own DC reads what the window has drawn, including what the display has not shown yet.
    HDC screen = GetWindowDC(window);
    if (!screen) return E_FAIL;
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as the file wants it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    ScopedBitmap bitmap(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    HRESULT hr = S_OK;
    if (!memory || !bitmap) {
        hr = E_OUTOFMEMORY;
    } else {
        ScopedSelect select(memory, bitmap.Get());
        if (!BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY)) hr = E_FAIL;
    }
    if (memory) DeleteDC(memory);
    ReleaseDC(window, screen);
    if (FAILED(hr)) return hr;
    // GDI may batch drawing, so the DIB's memory is flushed before it is read directly below.
    GdiFlush();

    // Rows are padded to 4 bytes. Width 101 gives 303, rounded to 304; with height 50, imageBytes
    // is 15200.
    DWORD stride = ((width * 3) + 3) & ~3u;
    DWORD imageBytes = stride * height;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    // A 24-bit DIB has no colour table, so the pixels follow the two headers directly.
    file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
    file.bfSize = file.bfOffBits + imageBytes;
    info.bmiHeader.biSizeImage = imageBytes;

    ScopedHandle out(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
    // CREATE_ALWAYS replaces an existing file.
    if (!out.IsValid()) return HRESULT_FROM_WIN32(GetLastError());
    DWORD written = 0;
    // The writes stop at the first failure, which can leave a partial file behind.
    if (!WriteFile(out.Get(), &file, sizeof(file), &written, nullptr) ||
        !WriteFile(out.Get(), &info.bmiHeader, sizeof(info.bmiHeader), &written, nullptr) ||
        !WriteFile(out.Get(), bits, imageBytes, &written, nullptr)) {
        return HRESULT_FROM_WIN32(GetLastError());
    }
    return S_OK;
}
