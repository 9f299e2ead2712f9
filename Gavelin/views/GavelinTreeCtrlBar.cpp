/*
 * Hosts the navigation tree as a child window filling the bar. The tree gets a static edge, a row
 * height scaled by DPI and a registered drop target, and its notifications and commands go on to
 * the bar's parent.
 */
#include "GavelinTreeCtrlBar.h"

#include "res/Resource.h"
#include "ui/DpiInfo.h"

int CGavelinTreeCtrlBar::OnCreate()
{
    RECT empty = {};
    // Created with an empty rect; WM_SIZE sizes it. Returning -1 makes the bar's own creation
    // fail.
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS, empty, m_hWnd,
                       IDW_FOLDER_TREE)) {
        return -1;
    }
    SetWindowLongW(m_tree.m_hWnd, GWL_EXSTYLE, GetWindowLongW(m_tree.m_hWnd, GWL_EXSTYLE) | WS_EX_STATICEDGE);
    // SWP_FRAMECHANGED makes the new static edge take effect.
    SetWindowPos(m_tree.m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    // Rows are 20 px at 96 dpi and 30 px at 144 dpi.
    TreeView_SetItemHeight(m_tree.m_hWnd, MulDiv(20, GetDpiInfo().DpiY, 96));
    m_tree.m_dropTarget.Register(m_tree.m_hWnd);
    return 0;
}

LRESULT CGavelinTreeCtrlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // The base class is created first; if it fails, the tree is not created.
        if (CShellStyleSideToolBar::WindowProc(message, wParam, lParam) == -1) return -1;
        return OnCreate();
    case WM_SIZE: {
        RECT client = {};
        GetClientRect(m_hWnd, &client);
        if (m_tree.m_hWnd) {
            SetWindowPos(m_tree.m_hWnd, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    }
    case WM_NOTIFY:
    case WM_COMMAND:
        // The frame handles the tree's selection changes.
        if (HWND parent = GetParent(m_hWnd)) return SendMessageW(parent, message, wParam, lParam);
        break;
    default:
        break;
    }
    return CShellStyleSideToolBar::WindowProc(message, wParam, lParam);
}
