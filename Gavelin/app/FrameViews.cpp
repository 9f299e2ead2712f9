#include "MainFrame.h"

#include "views/EmptyView.h"

std::unique_ptr<CView> CreateFrameView(int)
{
    // The host list (0), the start page (1) and the action log (3) come in their own views.
    return std::make_unique<CEmptyView>();
}
