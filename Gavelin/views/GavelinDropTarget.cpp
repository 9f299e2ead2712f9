/*
 * OLE drop target for the navigation tree. On each drag event it checks which of the folder and
 * host-list formats the data offers, highlights the node under the cursor and asks TreeDropEffect
 * for the effect. The dragged side is the tree's selected node. A drop becomes a WM_COMMAND from
 * TreeDropCommand, sent to the main window. The tree's drag scroll timer field is shared: enter
 * starts the timer, and leave and drop kill it.
 */
#include "GavelinDropTarget.h"

#include "GavelinTreeCtrl.h"
#include "ui/GuiApp.h"

namespace {

TreeDragData DragDataOf(IDataObject* data)
{
    TreeDragData kind;
    // Null data offers neither format, which leads to DROPEFFECT_NONE.
    kind.folder = data && DataOffersFormat(data, FolderClipboardFormat());
    kind.hosts = data && DataOffersFormat(data, HostListClipboardFormat());
    return kind;
}

}  // namespace

HTREEITEM CGavelinDropTarget::HighlightAt(POINT screenPoint)
{
    TVHITTESTINFO hit = {};
    hit.pt = screenPoint;
    ScreenToClient(m_tree.m_hWnd, &hit.pt);
    // NULL when the point is on no node, and selecting NULL clears the highlight.
    HTREEITEM node = TreeView_HitTest(m_tree.m_hWnd, &hit);
    TreeView_SelectDropTarget(m_tree.m_hWnd, node);
    return node;
}

DWORD CGavelinDropTarget::OnDragEnter(IDataObject* data, DWORD keyState, POINT point)
{
    // Enter can come again after a leave, so the timer is started only when none is running.
    if (m_tree.m_dragScrollTimer == 0) {
        m_tree.m_dragScrollTimer = SetTimer(m_tree.m_hWnd, CGavelinTreeCtrl::ID_DRAG_SCROLL_TIMER, 500, nullptr);
    }
    return OnDragOver(data, keyState, point);
}

DWORD CGavelinDropTarget::OnDragOver(IDataObject* data, DWORD, POINT point)
{
    const TreeDragData kind = DragDataOf(data);
    if (!kind.folder && !kind.hosts) return DROPEFFECT_NONE;
    HTREEITEM target = HighlightAt(point);
    if (!target) return DROPEFFECT_NONE;
    // If the selected node has no record, kind 0 and GUID_NULL stand for the dragged side.
    const CGavelinTreeItem* dragged = m_tree.GetItemRecord(m_tree.GetSelectedNode());
    const CGavelinTreeItem* over = m_tree.GetItemRecord(target);
    if (!over) return DROPEFFECT_NONE;
    return TreeDropEffect(kind, dragged ? dragged->Kind : 0, dragged ? dragged->Id : GUID_NULL, over->Kind, over->Id);
}

void CGavelinDropTarget::OnDragLeave()
{
    if (m_tree.m_dragScrollTimer) KillTimer(m_tree.m_hWnd, CGavelinTreeCtrl::ID_DRAG_SCROLL_TIMER);
    m_tree.m_dragScrollTimer = 0;
    TreeView_SelectDropTarget(m_tree.m_hWnd, nullptr);
}

BOOL CGavelinDropTarget::OnDrop(IDataObject* data, DWORD, POINT)
{
    if (m_tree.m_dragScrollTimer) KillTimer(m_tree.m_hWnd, CGavelinTreeCtrl::ID_DRAG_SCROLL_TIMER);
    m_tree.m_dragScrollTimer = 0;
    // The target is the node the last OnDragOver highlighted.
    HTREEITEM target = m_tree.GetDropHighlightNode();
    if (!target) return FALSE;
    const CGavelinTreeItem* over = m_tree.GetItemRecord(target);
    // With no record or no command, nothing is sent, yet the drop still returns TRUE.
    const UINT command = over ? TreeDropCommand(DragDataOf(data), over->Kind) : 0;
    // The handlers read the target as the drop-highlighted node, so the highlight goes only afterwards.
    if (command != 0) SendMessageW(GetAppMainWindow(), WM_COMMAND, command, 0);
    TreeView_SelectDropTarget(m_tree.m_hWnd, nullptr);
    return TRUE;
}
