#pragma once
#include <windows.h>

#include <commctrl.h>

#include "base/ScopedGdi.h"

// The owners of GDI objects, icons and menus (ScopedFont, ScopedIcon, ScopedMenu ...) are the base layer's; the window
// layer adds the image lists and the device-context helpers.

// An image list of ours. A tree view or a toolbar only borrows one, a list view takes it over (CListViewCtrl).
using ImageListTraits = NullHandleTraits<HIMAGELIST, ImageList_Destroy>;
using ScopedImageList = ScopedObject<ImageListTraits>;

// The program's bitmap resource cut into pictures of that width; `mask` is the colour drawn transparent.
ScopedImageList LoadImageList(UINT bitmapId, int imageWidth, COLORREF mask = CLR_NONE);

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
