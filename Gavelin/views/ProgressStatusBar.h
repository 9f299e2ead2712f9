#pragma once
#include "ui/StatusBar.h"

// The main window's status bar with a progress control that sits on one of its panes.
class CProgressStatusBar : public CStatusBar {
public:
    HWND GetProgressCtrl() const { return m_progress; }
    // The pane the progress control covers.
    int m_progressPane = 1;

protected:
    bool OnCreate() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PlaceProgress();

    HWND m_progress = nullptr;  // a child of the bar: goes with it
};
