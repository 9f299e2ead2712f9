#include "GavelinToolBar.h"

LRESULT CGavelinToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A settings change goes to the control's own handling only; the bar keeps its fonts and sizes.
    if (message == WM_SETTINGCHANGE) return DefaultProc(message, wParam, lParam);
    return CToolBar::WindowProc(message, wParam, lParam);
}
