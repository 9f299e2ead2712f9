/*
 * Draws a caption strip with the bar's title and a close box in the non-client area of a docked
 * sizing bar, and hides the bar when the box is clicked. NcCalcClient reserves the strip and
 * places the box, and NcPaintGripper draws both. OnUpdateCmdUI polls the cursor and button to keep
 * the hot and pressed flags current and repaints when they change. WindowProc reports the box as
 * HTCLOSE, swallows presses on it and hides the bar on release.
 */
#include "ShellStyleSideToolBar.h"

#include "ui/DpiInfo.h"
#include "ui/FrameWnd.h"
#include "ui/GlyphBox.h"
#include "ui/ScopedGdi.h"

#include <windowsx.h>

#include <vector>

// The caption strip is 18 pixels at 96 dpi, scaled to the screen: 27 at 144 dpi.
CShellStyleSideToolBar::CShellStyleSideToolBar() : m_captionHeight(MulDiv(GetDpiInfo().DpiX, 18, 96)) {}

bool CShellStyleSideToolBar::HasGripper() const
{
    return m_dockBarId >= IDW_DOCKBAR_TOP && m_dockBarId <= IDW_DOCKBAR_BOTTOM;
}

void CShellStyleSideToolBar::NcCalcClient(RECT& rect, UINT dockBarId)
{
    // Outside the range of dock bar ids, no strip is reserved and m_closeBox keeps whatever value
    // it last had.
    if (!(dockBarId >= IDW_DOCKBAR_TOP && dockBarId <= IDW_DOCKBAR_BOTTOM)) return;
    const DpiInfo& dpi = GetDpiInfo();
    int boxWidth = MulDiv(dpi.DpiX, 16, 96), boxHeight = MulDiv(dpi.DpiY, 16, 96);
    if (dockBarId == IDW_DOCKBAR_TOP || dockBarId == IDW_DOCKBAR_BOTTOM) {
        // Docked at the top or bottom the caption runs down the left edge, the close box at its top.
        m_closeBox = {rect.left, rect.top, rect.left + boxWidth, rect.top + boxHeight};
        rect.left += m_captionHeight;
    } else {
        // Here the strip runs along the top, and the 16-pixel box sits 17 pixels in from the right
        // edge.
        int x = rect.right - MulDiv(dpi.DpiX, 17, 96);
        m_closeBox = {x, rect.top, x + boxWidth, rect.top + boxHeight};
        rect.top += m_captionHeight;
    }
}

void CShellStyleSideToolBar::NcPaintGripper(HDC dc, const RECT& clientRect)
{
    const DpiInfo& dpi = GetDpiInfo();
    ScopedFont font(CreateMessageFont(-MulDiv(dpi.DpiY, 12, 96), FW_NORMAL));
    // The buffer is one longer than the text length, to hold the terminator.
    std::vector<wchar_t> text(GetWindowTextLengthW(m_hWnd) + 1);
    GetWindowTextW(m_hWnd, text.data(), static_cast<int>(text.size()));
    int captionWidth = clientRect.right - clientRect.left;
    RECT textRect = {10, 2, captionWidth - 16, m_captionHeight + 4};
    {
        ScopedSelect selected(dc, font.Get());
        int oldMode = SetBkMode(dc, TRANSPARENT);
        COLORREF oldColor = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextW(dc, text.data(), -1, &textRect, DT_VCENTER | DT_SINGLELINE);
        SetTextColor(dc, oldColor);
        SetBkMode(dc, oldMode);
    }
    PaintCloseBox(dc);
}

void CShellStyleSideToolBar::PaintCloseBox(HDC dc)
{
    // Pressed takes precedence over hot; with neither, the box is drawn flat.
    const GlyphBoxState state = m_pressed ? GlyphBoxState::Pressed : m_hot ? GlyphBoxState::Hot : GlyphBoxState::Flat;
    DrawGlyphBox(dc, m_closeBox, L'r', state);
}

bool CShellStyleSideToolBar::UpdateCloseBoxState(POINT cursor, bool leftButtonDown)
{
    bool over = PtInRect(&m_closeBox, cursor) != FALSE;
    bool pressed = over && leftButtonDown, hot = over && !leftButtonDown;
    // Reporting no change lets the caller skip a repaint.
    if (pressed == m_pressed && hot == m_hot) return false;
    m_pressed = pressed;
    m_hot = hot;
    return true;
}

void CShellStyleSideToolBar::OnUpdateCmdUI(const CommandRoute&)
{
    if (!HasGripper() || !m_hWnd) return;
    POINT cursor = {};
    GetCursorPos(&cursor);
    RECT window = {};
    GetWindowRect(m_hWnd, &window);
    // The cursor is converted to window coordinates, the same space as m_closeBox.
    POINT local = {cursor.x - window.left, cursor.y - window.top};
    // GetKeyState would read the queue's state; the box follows the physical button as the user holds it.
    bool down = (GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) & 0x8000) != 0;
    // WM_NCPAINT is sent only when a flag changed, so an idle cursor causes no repaints.
    if (UpdateCloseBoxState(local, down)) SendMessageW(m_hWnd, WM_NCPAINT, 0, 0);
}

LRESULT CShellStyleSideToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCHITTEST: {
        LRESULT hit = CSizingControlBar::WindowProc(message, wParam, lParam);
        if (hit != HTCLIENT) return hit;
        RECT window = {};
        GetWindowRect(m_hWnd, &window);
        POINT point = {GET_X_LPARAM(lParam) - window.left, GET_Y_LPARAM(lParam) - window.top};
        // A point is tested against the close box only when the base reports it as client area,
        // and only while the caption is shown.
        return HasGripper() && PtInRect(&m_closeBox, point) ? HTCLOSE : hit;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        // Our close box, not the system's: the default handling would track it and send SC_CLOSE, which ends a
        // child window.
        if (wParam == HTCLOSE) return 0;
        return CSizingControlBar::WindowProc(message, wParam, lParam);
    case WM_NCLBUTTONUP:
        if (wParam == HTCLOSE) {
            if (auto* frame = dynamic_cast<CFrameWnd*>(CWindow::FromHandle(GetParent(m_hWnd)))) {
                // The bar is hidden through the frame when the parent is one; otherwise the window
                // is simply hidden.
                frame->ShowControlBar(this, false);
            } else {
                ShowWindow(m_hWnd, SW_HIDE);
            }
        }
        // The release is passed on to the base in both cases.
        return CSizingControlBar::WindowProc(message, wParam, lParam);
    default:
        return CSizingControlBar::WindowProc(message, wParam, lParam);
    }
}
