/*
 * Draws an owner-drawn button from up to five loaded bitmaps, one slot per Picture value.
 * WindowProc asks for hover and leave notices on each mouse move and keeps m_hovering in step,
 * repainting only when it changes. The parent reflects WM_DRAWITEM to OnReflectedMessage, which
 * draws the picture ChoosePicture picks from the hover flag and the item's ODS_ state. A missing
 * picture falls back to the normal one, so nothing is drawn until LoadBitmaps has loaded that one.
 */
#include "HoverBitmapButton.h"

#include <commctrl.h>

CHoverBitmapButton::Picture CHoverBitmapButton::ChoosePicture(bool hovering, UINT drawState)
{
    // The order of the tests decides when several flags are set: ODS_FOCUS with ODS_DISABLED gives
    // Focused, and hovering loses only to pressed.
    if (hovering && !(drawState & ODS_SELECTED)) return Picture::Hover;
    if (drawState & ODS_SELECTED) return Picture::Pressed;
    if (drawState & ODS_FOCUS) return Picture::Focused;
    if (drawState & ODS_DISABLED) return Picture::Disabled;
    return Picture::Normal;
}

bool CHoverBitmapButton::SubclassButton(HWND button)
{
    return button && SubclassControl(button);
}

bool CHoverBitmapButton::LoadBitmaps(UINT normal, UINT pressed, UINT focused, UINT disabled)
{
    const UINT ids[] = {normal, pressed, focused, disabled};
    for (int i = 0; i < 4; ++i) {
        // A zero id leaves that slot empty, so drawing falls back to Normal for it; each call
        // replaces whatever an earlier call loaded.
        m_bitmaps[i].Reset(ids[i] ? static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ids[i]),
                                                                    IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR))
                                  : nullptr);
    }
    return m_bitmaps[0].IsValid();
}

bool CHoverBitmapButton::LoadHoverBitmap(UINT hover)
{
    m_bitmaps[4].Reset(static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(hover), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
    return m_bitmaps[4].IsValid();
}

void CHoverBitmapButton::SizeTo(int width, int height)
{
    SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HBITMAP CHoverBitmapButton::Bitmap(Picture picture) const
{
    // The Picture value is the array index, so the enum's order has to match the five slots.
    return m_bitmaps[static_cast<int>(picture)].Get();
}

void CHoverBitmapButton::SetHovering(bool hovering)
{
    // Each mouse move rearms tracking, so WM_MOUSEHOVER can arrive again; returning here avoids a
    // repaint for every repeat.
    if (m_hovering == hovering) return;
    m_hovering = hovering;
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CHoverBitmapButton::Draw(const DRAWITEMSTRUCT& item) const
{
    HBITMAP bitmap = Bitmap(ChoosePicture(m_hovering, item.itemState));
    if (!bitmap) bitmap = Bitmap(Picture::Normal);
    if (!bitmap) return;
    HDC memory = CreateCompatibleDC(item.hDC);
    if (!memory) return;
    HGDIOBJ previous = SelectObject(memory, bitmap);
    const RECT& rect = item.rcItem;
    // Copied one to one: the pictures are drawn for the button's size at the screen's DPI.
    BitBlt(item.hDC, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory, 0, 0, SRCCOPY);
    // The previous object goes back into the memory DC before it is deleted, so the button's
    // bitmap is not left selected in it.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

bool CHoverBitmapButton::OnReflectedMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result)
{
    if (message != WM_DRAWITEM) return false;
    Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    // Setting result and returning true tells the reflecting parent the draw was handled.
    result = TRUE;
    return true;
}

LRESULT CHoverBitmapButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE: {
        TRACKMOUSEEVENT track = {};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_HOVER | TME_LEAVE;
        track.hwndTrack = m_hWnd;
        // One millisecond makes the hover notice arrive almost at once; tracking ends after each
        // notice, which is why every move asks again.
        track.dwHoverTime = 1;
        TrackMouseEvent(&track);
        break;
    }
    case WM_MOUSEHOVER:
        SetHovering(true);
        break;
    case WM_MOUSELEAVE:
        SetHovering(false);
        break;
    default:
        break;
    }
    // Every message, handled here or not, still reaches the base window procedure.
    return CWindow::WindowProc(message, wParam, lParam);
}
