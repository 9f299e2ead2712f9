/*
 * Wraps comctl32's rebar as a top-docked control bar. Create makes the control, AddBar moves an
 * existing child window into a new band sized from that child's own layout, and OnUpdateCmdUI
 * passes update-UI on to the control bars it finds in the bands.
 */
#include "ReBar.h"

#include <commctrl.h>

bool CReBar::Create(HWND parent, DWORD style, UINT id)
{
    const DWORD barStyle = style | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_BANDBORDERS | CCS_NODIVIDER;
    if (!CreateControl(REBARCLASSNAMEW, barStyle, {}, parent, id, WS_EX_TOOLWINDOW)) return false;
    // Only cbSize is filled in and fMask is zero, so no image list is given to the bar. This is
    // sent once, before any band is inserted.
    REBARINFO info = {sizeof(info)};
    SendMessageW(m_hWnd, RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(&info));
    return true;
}

bool CReBar::AddBar(HWND child, UINT bandStyle)
{
    RECT rect = {};
    GetWindowRect(child, &rect);
    SIZE size = {rect.right - rect.left, rect.bottom - rect.top};
    // A child that is one of our control bars reports the size it needs (a toolbar asks
    // TB_GETMAXSIZE), and that replaces its window rectangle. Any other window keeps its current
    // size.
    if (CControlBar* bar = dynamic_cast<CControlBar*>(CWindow::FromHandle(child))) {
        size = bar->CalcFixedLayout(FALSE, TRUE);
    }
    SetParent(child, m_hWnd);
    REBARBANDINFOW band = {sizeof(band)};
    band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_SIZE;
    band.fStyle = bandStyle | RBBS_CHILDEDGE;
    band.hwndChild = child;
    band.cxMinChild = size.cx;
    band.cyMinChild = size.cy;
    band.cx = size.cx;
    // An index of -1 appends the band after all existing ones. A zero reply means the band was not
    // inserted.
    return SendMessageW(m_hWnd, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band)) != 0;
}

SIZE CReBar::CalcFixedLayout(BOOL, BOOL)
{
    // The width of 32767 lets the frame stretch the bar across. The height is what the rebar
    // reports for all its rows together.
    return {32767, static_cast<LONG>(SendMessageW(m_hWnd, RB_GETBARHEIGHT, 0, 0))};
}

void CReBar::OnUpdateCmdUI(const CommandRoute& route)
{
    UINT count = static_cast<UINT>(SendMessageW(m_hWnd, RB_GETBANDCOUNT, 0, 0));
    for (UINT i = 0; i < count; ++i) {
        REBARBANDINFOW band = {sizeof(band)};
        band.fMask = RBBIM_CHILD;
        // A band whose info cannot be read is skipped, and the loop goes on with the next one.
        if (!SendMessageW(m_hWnd, RB_GETBANDINFOW, i, reinterpret_cast<LPARAM>(&band))) continue;
        auto* bar = dynamic_cast<CControlBar*>(CWindow::FromHandle(band.hwndChild));
        // Hidden bands, and children that are not control bars, get no update.
        if (bar && IsWindowVisible(band.hwndChild)) bar->OnUpdateCmdUI(route);
    }
}
