#pragma once
#include <windows.h>

#include "CmdUI.h"
#include "Window.h"

// Where a bar sits in its frame.
enum class BarSide { Top, Bottom, Left, Right };

// Ids of the four docking places of a frame; a docked bar reports the one that holds it.
enum : UINT {
    IDW_DOCKBAR_TOP = 59419,
    IDW_DOCKBAR_LEFT = 59420,
    IDW_DOCKBAR_RIGHT = 59421,
    IDW_DOCKBAR_BOTTOM = 59422
};

// A bar of a frame: the toolbar's rebar, the caption strip, the status bar, the folder bar. The frame asks each
// visible bar for its size when it lays itself out and lets it update its elements while idle.
class CControlBar : public CWindow {
public:
    // The bar's size: the height of a top or bottom bar, the width of a side bar; the other extent is the frame's.
    virtual SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal);
    // Update-UI of the bar's elements through the frame's command route.
    virtual void OnUpdateCmdUI(const CommandRoute& route);

    BarSide m_side = BarSide::Top;
    // Space kept free above and below the bar's contents (CalcInsideRect takes it off).
    int m_topBorder = 0;
    int m_bottomBorder = 0;
    // The docking place that holds the bar, 0 while it floats.
    UINT m_dockBarId = 0;

    bool IsVisible() const { return m_hWnd && (GetWindowLongW(m_hWnd, GWL_STYLE) & WS_VISIBLE); }

protected:
    // The client rectangle less the borders.
    void CalcInsideRect(RECT& rect, BOOL horizontal) const;
};
