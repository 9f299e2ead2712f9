#include "BaseListView.h"

#include <commctrl.h>

namespace {

// WM_TABLET_QUERYSYSTEMGESTURESTATUS; the platform headers define it only with the tablet headers.
constexpr UINT kQuerySystemGestureStatus = 0x02CC;

}  // namespace

bool CBaseListView::CreateListView(HWND parent, UINT id, CDocument* document)
{
    if (m_hWnd) return false;
    m_document = document;
    RECT rect = {};
    return CreateControl(WC_LISTVIEWW, PreCreateWindow(WS_CHILD | WS_VISIBLE | WS_BORDER), rect, parent, id);
}

bool CBaseListView::CreateView(HWND parent, UINT id, DWORD, CDocument* document)
{
    return CreateListView(parent, id, document);
}

void CBaseListView::OnInitialUpdate()
{
    List().SetExplorerTheme();
    CView::OnInitialUpdate();
}

LRESULT CBaseListView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    List().OnListMessage(message, wParam);
    if (message == kQuerySystemGestureStatus) return GetGestureStatus();
    // A command the frame sends to the view itself (a refresh after a tree selection or a status run).
    if (message == WM_COMMAND && lParam == 0 && OnCommand(LOWORD(wParam))) return 0;
    // The list control paints itself: CView's painting is skipped.
    return CWindow::WindowProc(message, wParam, lParam);
}
