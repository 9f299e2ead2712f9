#pragma once
#include "ControlBar.h"

#include <vector>

// The frame's status bar on comctl32's control: panes of fixed width and a stretching first pane.
class CStatusBar : public CControlBar {
public:
    CStatusBar() { m_side = BarSide::Bottom; }
    // The control, subclassed; then OnCreate. FALSE when either fails.
    bool Create(HWND parent, DWORD style, UINT id);
    // The panes: widths of panes 1 and up (pane 0 takes what is left).
    void SetPaneWidths(const std::vector<int>& widthsAfterFirst);
    void SetPaneText(int index, const std::wstring& text);
    std::wstring GetPaneText(int index) const;
    bool GetItemRect(int index, RECT& rect) const;

    SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    void OnUpdateCmdUI(const CommandRoute& route) override;

protected:
    virtual bool OnCreate() { return true; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Pane right edges from the current width.
    void ApplyPaneWidths();

    std::vector<int> m_widths;
};
