/*
 * Wraps comctl32's status control as a bottom-docked bar whose first pane stretches. SetPaneWidths
 * stores the widths of panes 1 and up, and ApplyPaneWidths turns them into right edges measured
 * back from the client width. WindowProc applies them again after each WM_SIZE, so the fixed panes
 * stay pinned to the right edge.
 */
#include "StatusBar.h"

#include <commctrl.h>

bool CStatusBar::Create(HWND parent, DWORD style, UINT id)
{
    if (!CreateControl(STATUSCLASSNAMEW, style | WS_CHILD, {}, parent, id)) return false;
    // If the derived setup fails, the new control is destroyed, so a failed Create leaves no
    // window behind.
    if (!OnCreate()) {
        DestroyWindow();
        return false;
    }
    return true;
}

void CStatusBar::SetPaneWidths(const std::vector<int>& widthsAfterFirst)
{
    m_widths = widthsAfterFirst;
    ApplyPaneWidths();
}

void CStatusBar::ApplyPaneWidths()
{
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    std::vector<int> edges(m_widths.size() + 1);
    int right = client.right;
    // This walks from the right edge leftwards. For a client width of 500 and widths {100, 80},
    // the edges come out as {320, 420, 500}, and the last one then becomes -1.
    for (size_t i = m_widths.size(); i > 0; --i) {
        edges[i] = right;
        right -= m_widths[i - 1];
    }
    // When the fixed panes are wider than the bar, pane 0 shrinks to an edge of 0. With no widths
    // set, there is a single pane reaching the client's right side.
    edges[0] = right > 0 ? right : 0;
    if (!m_widths.empty()) edges.back() = -1;  // the last pane runs to the edge
    SendMessageW(m_hWnd, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void CStatusBar::SetPaneText(int index, const std::wstring& text)
{
    SendMessageW(m_hWnd, SB_SETTEXTW, index, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring CStatusBar::GetPaneText(int index) const
{
    // The low word of the reply is the length; the high word carries drawing flags.
    LRESULT length = LOWORD(SendMessageW(m_hWnd, SB_GETTEXTLENGTHW, index, 0));
    // One extra character gives room for the terminator the control writes. It is cut off again by
    // the resize.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(m_hWnd, SB_GETTEXTW, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

bool CStatusBar::GetItemRect(int index, RECT& rect) const
{
    return SendMessageW(m_hWnd, SB_GETRECT, index, reinterpret_cast<LPARAM>(&rect)) != 0;
}

SIZE CStatusBar::CalcFixedLayout(BOOL, BOOL)
{
    RECT rect = {};
    GetWindowRect(m_hWnd, &rect);
    // The height is whatever the control gave itself. The width of 32767 lets the frame stretch it
    // across.
    return {32767, rect.bottom - rect.top};
}

void CStatusBar::OnUpdateCmdUI(const CommandRoute&) {}

LRESULT CStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The control handles WM_SIZE first, so the client rectangle read in ApplyPaneWidths already
    // has the new width.
    LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE) ApplyPaneWidths();
    return result;
}
