#include "MainFrame.h"

#include "views/EmptyView.h"
#include "views/GavelinView.h"

std::unique_ptr<CView> CreateFrameView(int index, CGavelinViewSite& site)
{
    if (index == 0) return std::make_unique<CGavelinView>(site);
    // The start page (1) and the action log (3) come in their own views.
    return std::make_unique<CEmptyView>();
}
