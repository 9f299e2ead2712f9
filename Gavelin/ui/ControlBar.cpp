/*
 * Default bar behaviour: its size is its window's current one, it updates nothing, and the borders
 * trim its inside.
 */
#include "ControlBar.h"

SIZE CControlBar::CalcFixedLayout(BOOL, BOOL)
{
    RECT rect = {};
    GetWindowRect(m_hWnd, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

void CControlBar::OnUpdateCmdUI(const CommandRoute&) {}

void CControlBar::CalcInsideRect(RECT& rect, BOOL horizontal) const
{
    if (horizontal) {
        rect.top += m_topBorder;
        rect.bottom -= m_bottomBorder;
    } else {
        // A side bar loses the same two borders on its left and right.
        rect.left += m_topBorder;
        rect.right -= m_bottomBorder;
    }
}
