#pragma once
#include "ControlBar.h"

// The band container above the caption strip: holds the toolbar as a band with a gripper.
class CReBar : public CControlBar {
public:
    CReBar() { m_side = BarSide::Top; }
    bool Create(HWND parent, DWORD style, UINT id);
    // A band holding a child window (re-parented to the rebar) at its current size.
    bool AddBar(HWND child, UINT bandStyle);
    SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    // Update-UI reaches the bars in the bands through their objects.
    void OnUpdateCmdUI(const CommandRoute& route) override;
};
