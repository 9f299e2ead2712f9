#pragma once
#include "ShellStyleSideToolBar.h"

#include "GavelinTreeCtrl.h"
#include "ui/ScopedGdi.h"

// The folder bar: the side bar holding the main window's navigation tree (control id 1045). The tree's
// notifications go on to the bar's parent, the frame.
class CGavelinTreeCtrlBar : public CShellStyleSideToolBar {
public:
    CGavelinTreeCtrl& Tree() { return m_tree; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int OnCreate();

    CGavelinTreeCtrl m_tree;
    ScopedFont m_font;
};
