/*
 * Builds the frame's view for an index from ViewIndexForNodeKind: 0 the host list, 1 the HTML
 * start page given the site's settings, 3 the action log, and an empty view for 2 or any other
 * index.
 */
#include "MainFrame.h"

#include "views/ActionLogView.h"
#include "views/EmptyView.h"
#include "views/GavelinHtmlView.h"
#include "views/GavelinView.h"
#include "views/GavelinViewSite.h"

std::unique_ptr<CView> CreateFrameView(int index, CGavelinViewSite& site)
{
    if (index == 0) return std::make_unique<CGavelinView>(site);
    if (index == 1) return std::make_unique<CGavelinHtmlView>(site.GetConfig());
    if (index == 3) return std::make_unique<CActionLogView>(site);
    return std::make_unique<CEmptyView>();
}
