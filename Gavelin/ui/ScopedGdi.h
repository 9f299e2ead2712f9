#pragma once
#include <windows.h>

#include <utility>

// Owners of GDI and USER handles: an icon, a font, a bitmap, a brush, a pen.
template <typename Handle, BOOL(WINAPI* Release)(Handle)>
class ScopedGdiHandle {
public:
    ScopedGdiHandle() = default;
    explicit ScopedGdiHandle(Handle handle) : m_handle(handle) {}
    ~ScopedGdiHandle() { Reset(); }
    ScopedGdiHandle(ScopedGdiHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    ScopedGdiHandle& operator=(ScopedGdiHandle&& other) noexcept
    {
        if (this != &other) Reset(std::exchange(other.m_handle, nullptr));
        return *this;
    }
    ScopedGdiHandle(const ScopedGdiHandle&) = delete;
    ScopedGdiHandle& operator=(const ScopedGdiHandle&) = delete;

    void Reset(Handle handle = nullptr)
    {
        if (m_handle) Release(m_handle);
        m_handle = handle;
    }
    Handle Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    Handle m_handle = nullptr;
};

inline BOOL WINAPI DeleteFontObject(HFONT font)
{
    return DeleteObject(font);
}
inline BOOL WINAPI DeleteBitmapObject(HBITMAP bitmap)
{
    return DeleteObject(bitmap);
}
inline BOOL WINAPI DeleteBrushObject(HBRUSH brush)
{
    return DeleteObject(brush);
}
inline BOOL WINAPI DeletePenObject(HPEN pen)
{
    return DeleteObject(pen);
}

using ScopedIcon = ScopedGdiHandle<HICON, DestroyIcon>;
using ScopedFont = ScopedGdiHandle<HFONT, DeleteFontObject>;
using ScopedBitmap = ScopedGdiHandle<HBITMAP, DeleteBitmapObject>;
using ScopedBrush = ScopedGdiHandle<HBRUSH, DeleteBrushObject>;
using ScopedPen = ScopedGdiHandle<HPEN, DeletePenObject>;

// Selects an object into a device context and puts the previous one back.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    ~ScopedSelect() { SelectObject(m_dc, m_previous); }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// The system's message font (SPI_GETNONCLIENTMETRICS) with a height and weight of our choice.
HFONT CreateMessageFont(LONG height, LONG weight);

// BeginPaint and EndPaint around a WM_PAINT handler.
class ScopedPaint {
public:
    explicit ScopedPaint(HWND window) : m_window(window), m_dc(BeginPaint(window, &m_paint)) {}
    ~ScopedPaint() { EndPaint(m_window, &m_paint); }
    ScopedPaint(const ScopedPaint&) = delete;
    ScopedPaint& operator=(const ScopedPaint&) = delete;
    HDC Dc() const { return m_dc; }

private:
    HWND m_window;
    PAINTSTRUCT m_paint = {};
    HDC m_dc;
};
