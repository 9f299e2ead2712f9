/*
 * Keeps a smooth progress control as a child of the status bar, laid over pane m_progressPane
 * whenever the bar is resized or its parts change, and destroyed when the bar is destroyed.
 */
#include "ProgressStatusBar.h"

#include <commctrl.h>

bool CProgressStatusBar::OnCreate()
{
    m_progress = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | PBS_SMOOTH, 0, 0, 0, 0, m_hWnd,
                                 reinterpret_cast<HMENU>(1), GetModuleHandleW(nullptr), nullptr);
    return m_progress != nullptr;
}

void CProgressStatusBar::PlaceProgress()
{
    RECT pane = {};
    if (!m_progress || !GetItemRect(m_progressPane, pane)) return;
    MoveWindow(m_progress, pane.left, pane.top, pane.right - pane.left, pane.bottom - pane.top, TRUE);
}

LRESULT CProgressStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base handles the message first, so the pane rectangles are already updated when
    // PlaceProgress reads them.
    LRESULT result = CStatusBar::WindowProc(message, wParam, lParam);
    switch (message) {
    case WM_SIZE:
    case SB_SETPARTS:
        PlaceProgress();
        break;
    case WM_DESTROY:
        if (m_progress) ::DestroyWindow(m_progress);
        m_progress = nullptr;
        break;
    default:
        break;
    }
    return result;
}
