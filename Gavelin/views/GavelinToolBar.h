#pragma once
#include "ui/ToolBar.h"

// The main window's toolbar.
class CGavelinToolBar : public CToolBar {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
