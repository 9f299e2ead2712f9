/*
 * Builds and keeps a Win32 tree view whose nodes each carry a heap-allocated CGavelinTreeItem in
 * their lParam. Rebuild clears the tree, inserts the root and the top nodes the node mask asks
 * for, and fills each one from the data source's store. The Find methods walk the nodes by kind
 * and id, and the Add, Update and Delete methods act on the selected node. The control never frees
 * lParam, so DeleteRecords frees the records before their nodes go: on Rebuild, on deletes and on
 * WM_DESTROY. Reflected notifications turn right clicks into WM_CONTEXTMENU and start folder
 * drags, and a timer expands and scrolls the tree during a drag.
 */
#include "GavelinTreeCtrl.h"

#include "base/ResourceString.h"
#include "model/Folder.h"
#include "model/Group.h"
#include "model/Host.h"
#include "model/LogFolder.h"
#include "model/Network.h"
#include "model/ResultCodes.h"
#include "res/Resource.h"
#include "store/FolderChildren.h"
#include "store/GavelinDB.h"
#include "ui/DpiInfo.h"
#include "ui/GuiApp.h"

#include <uxtheme.h>

#include <map>
#include <set>
#include <vector>

namespace {

// WM_TABLET_QUERYSYSTEMGESTURESTATUS (tpcshrd.h).
constexpr UINT kTabletQueryGestureStatus = 0x02CC;

}  // namespace

// The drop target is bound to this control from construction; the owning bar registers it on the
// window once the window exists.
CGavelinTreeCtrl::CGavelinTreeCtrl() : m_dropTarget(*this) {}

CGavelinTreeCtrl::~CGavelinTreeCtrl()
{
    // Destroying the window runs the WM_DESTROY handling below, which frees every node's record
    // while the handles can still reach them.
    if (m_hWnd) DestroyWindow();
}

bool CGavelinTreeCtrl::Create(DWORD style, const RECT& rect, HWND parent, UINT id)
{
    // WS_CHILD is added whatever style the caller passes.
    if (!CreateControl(WC_TREEVIEWW, style | WS_CHILD, rect, parent, id)) return false;
    const int dpi = GetDpiInfo().SnappedDpiX;
    // The icon size scales 16 px by the DPI: at 144 dpi, MulDiv(16, 144, 96) = 24.
    m_images = LoadImageList(TreeBitmapForDpi(dpi), MulDiv(16, dpi, 96));
    // If the image list fails to load, nodes are still inserted, only without icons.
    if (m_images) TreeView_SetImageList(m_hWnd, m_images.Get(), TVSIL_NORMAL);
    TreeView_SetBkColor(m_hWnd, RGB(255, 255, 255));
    // Without a data source set yet, the root and top nodes appear but stay empty, because each
    // Fill method returns at once.
    Rebuild();
    SetWindowTheme(m_hWnd, L"Explorer", nullptr);
    return true;
}

HTREEITEM CGavelinTreeCtrl::InsertNode(HTREEITEM parent, const std::wstring& text, const GUID& id, DWORD kind)
{
    // Once inserted, the node owns the record; it is deleted here only when the insert fails, so
    // that it does not leak.
    auto* record = new CGavelinTreeItem(id, static_cast<TreeNodeKind>(kind));
    TVINSERTSTRUCTW insert = {};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    // The control copies the text on insert, so the string need only live through the call.
    insert.item.pszText = const_cast<wchar_t*>(text.c_str());
    insert.item.iImage = insert.item.iSelectedImage = TreeNodeImage(kind);
    insert.item.lParam = reinterpret_cast<LPARAM>(record);
    HTREEITEM node = TreeView_InsertItem(m_hWnd, &insert);
    if (!node) delete record;
    return node;
}

CGavelinTreeItem* CGavelinTreeCtrl::GetItemRecord(HTREEITEM node) const
{
    // Returns null for a null node, a missing window, a failed query, or a node whose record
    // DeleteRecords has already cleared to 0.
    if (!node || !m_hWnd) return nullptr;
    TVITEMW item = {};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = node;
    if (!TreeView_GetItem(m_hWnd, &item)) return nullptr;
    return reinterpret_cast<CGavelinTreeItem*>(item.lParam);
}

std::wstring CGavelinTreeCtrl::GetNodeText(HTREEITEM node) const
{
    // Text longer than 511 characters comes back cut to the buffer.
    wchar_t text[512] = {};
    TVITEMW item = {};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = node;
    item.pszText = text;
    item.cchTextMax = static_cast<int>(std::size(text));
    if (!node || !TreeView_GetItem(m_hWnd, &item)) return {};
    return text;
}

void CGavelinTreeCtrl::ReportError(UINT messageId, HRESULT hr)
{
    // With no data source, the error is dropped without a message; otherwise the top-level window
    // owns the message.
    if (m_source) m_source->ReportTreeError(GetAncestor(m_hWnd, GA_ROOT), messageId, hr);
}

void CGavelinTreeCtrl::DeleteRecords(HTREEITEM node)
{
    // Covers the node, every sibling after it and all their descendants, going one level deeper
    // per recursive call.
    for (; node; node = TreeView_GetNextSibling(m_hWnd, node)) {
        TVITEMW item = {};
        item.mask = TVIF_PARAM | TVIF_HANDLE;
        item.hItem = node;
        if (TreeView_GetItem(m_hWnd, &item) && item.lParam) {
            delete reinterpret_cast<CGavelinTreeItem*>(item.lParam);
            // Reset to 0 so that a later GetItemRecord returns null and a second pass cannot
            // delete the same record twice.
            item.lParam = 0;
            TreeView_SetItem(m_hWnd, &item);
        }
        DeleteRecords(TreeView_GetChild(m_hWnd, node));
    }
}

void CGavelinTreeCtrl::DeleteEverything()
{
    if (!m_hWnd) return;
    // Records go before the nodes: once the items are deleted, their lParam can no longer be
    // reached.
    DeleteRecords(TreeView_GetRoot(m_hWnd));
    TreeView_DeleteAllItems(m_hWnd);
}

void CGavelinTreeCtrl::Rebuild()
{
    if (!m_hWnd) return;
    // Drawing stays off for the whole fill so the control does not repaint after each insert; the
    // client area is repainted once at the end.
    SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
    DeleteEverything();
    // If the root has no caption, root is null, and the top nodes below land at the top level
    // through InsertNode's TVI_ROOT fallback.
    HTREEITEM root = InsertTopNode(nullptr, TreeNodeRoot);
    if (m_nodeMask & TreeMaskAllHosts) InsertTopNode(root, TreeNodeAllHosts);
    if (m_nodeMask & TreeMaskFolders) FillFolders(InsertTopNode(root, TreeNodeFoldersRoot));
    if (m_nodeMask & TreeMaskNetworks) FillNetworks(InsertTopNode(root, TreeNodeNetworksRoot));
    if (m_nodeMask & TreeMaskGroups) FillGroups(InsertTopNode(root, TreeNodeGroupsRoot));
    if (m_nodeMask & TreeMaskLogs) FillLogFolders(InsertTopNode(root, TreeNodeLogRoot));
    // Only the root is expanded; each section's contents stay collapsed.
    if (root) TreeView_Expand(m_hWnd, root, TVE_EXPAND);
    SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

HTREEITEM CGavelinTreeCtrl::InsertTopNode(HTREEITEM parent, DWORD kind)
{
    const UINT caption = TopNodeCaptionId(kind);
    // A kind with no caption gets no node; callers and the Fill methods then see null.
    if (caption == 0) return nullptr;
    // The root always goes at the top level, whatever parent is passed.
    if (kind == TreeNodeRoot) parent = nullptr;
    return InsertNode(parent, LoadResourceString(caption), GUID_NULL, kind);
}

void CGavelinTreeCtrl::FillFolders(HTREEITEM foldersRoot)
{
    // The walk starts from this node's id, which is GUID_NULL because InsertTopNode gives top
    // nodes no id, so the first level is whatever the folder map files under GUID_NULL.
    const CGavelinTreeItem* record = GetItemRecord(foldersRoot);
    if (!record || !m_source) return;
    CGavelinDB* store = m_source->GetTreeStore();
    // All folders and hosts are read once and the tree is built from memory: asking the store for the children of
    // each folder reads every folder again per folder, which took minutes for a thousand folders.
    std::vector<CFolder> folders;
    HRESULT hr = store ? store->GetAllFolders(folders) : E_DATABASE_NOT_AVAILABLE;
    if (FAILED(hr)) {
        ReportError(13019, hr);
        return;
    }
    const FolderChildren children = MapFolderChildren(std::move(folders));

    std::vector<CHost> hosts;
    std::map<GUID, std::vector<const CHost*>, GuidLess> hostsByFolder;
    if (m_nodeMask & TreeMaskHosts) {
        // Unreadable hosts leave every folder without its hosts; the folders still show, and the failure is told once.
        // A node needs the host's key alone (its id, name and folder); the placements and asset records would cost
        // more registry calls than the key itself.
        hr = store->GetHosts(hosts, HostParts::Key);
        if (FAILED(hr)) {
            ReportError(13019, hr);
            hosts.clear();
        }
        // The map holds pointers into hosts, which is not resized after this loop. A host whose
        // FolderId matches no shown folder gets no node.
        for (const CHost& host : hosts) hostsByFolder[host.FolderId].push_back(&host);
    }

    // Depth first in the store's order, without recursion since the tree's depth has no limit; a folder's hosts
    // follow its sub-folders.
    struct Level {
        HTREEITEM node;
        GUID id;
        const std::vector<CFolder>* folders;
        size_t next;
    };
    auto enter = [&children](HTREEITEM node, const GUID& id) {
        const auto found = children.find(id);
        return Level{node, id, found == children.end() ? nullptr : &found->second, 0};
    };
    // Damaged data can make a folder its own ancestor; each folder is shown once and the damage reported once, so
    // the fill always ends.
    std::set<GUID, GuidLess> shown;
    bool reported = false;
    std::vector<Level> stack{enter(foldersRoot, record->Id)};
    while (!stack.empty()) {
        Level& level = stack.back();
        // For a folder A with children B and C: B is inserted and pushed, B's subtree and hosts
        // are finished and B is popped, then C the same way, and A's hosts come last.
        if (level.folders && level.next < level.folders->size()) {
            const CFolder& folder = (*level.folders)[level.next++];
            // A repeated folder id is skipped together with everything under it.
            if (!shown.insert(folder.FolderId).second) {
                if (!reported) ReportError(13019, HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
                reported = true;
                continue;
            }
            HTREEITEM child = InsertNode(level.node, folder.FolderName, folder.FolderId, TreeNodeFolder);
            // If the insert fails, that folder's subtree is not walked.
            if (child) stack.push_back(enter(child, folder.FolderId));
            continue;
        }
        if (const auto found = hostsByFolder.find(level.id); found != hostsByFolder.end()) {
            for (const CHost* host : found->second) InsertNode(level.node, host->DisplayName, host->HostId, TreeNodeHost);
        }
        stack.pop_back();
    }
}

void CGavelinTreeCtrl::FillNetworks(HTREEITEM node)
{
    if (!GetItemRecord(node) || !m_source) return;
    CGavelinDB* store = m_source->GetTreeStore();
    std::vector<CNetwork> networks;
    HRESULT hr = store ? store->GetNetworks(networks) : E_DATABASE_NOT_AVAILABLE;
    if (FAILED(hr)) {
        ReportError(13024, hr);
        return;
    }
    // The caption format is loaded once per fill, not once per network.
    const std::wstring format = LoadResourceString(IDS_NETWORK_CAPTION);
    for (const CNetwork& network : networks) {
        InsertNode(node, NamedNodeCaption(format, network.NetworkName, network.Comment), network.NetworkId,
                   TreeNodeNetwork);
    }
}

void CGavelinTreeCtrl::FillGroups(HTREEITEM node)
{
    if (!GetItemRecord(node) || !m_source) return;
    CGavelinDB* store = m_source->GetTreeStore();
    std::vector<CGroup> groups;
    HRESULT hr = store ? store->GetGroups(groups) : E_DATABASE_NOT_AVAILABLE;
    if (FAILED(hr)) {
        ReportError(13020, hr);
        return;
    }
    const std::wstring format = LoadResourceString(IDS_GROUP_CAPTION);
    for (const CGroup& group : groups) {
        InsertNode(node, NamedNodeCaption(format, group.GroupName, group.Comment), group.GroupId, TreeNodeGroup);
    }
}

void CGavelinTreeCtrl::FillLogFolders(HTREEITEM node)
{
    if (!GetItemRecord(node) || !m_source) return;
    std::vector<CLogFolder> folders;
    // Log folders come from the data source itself, not from the store.
    HRESULT hr = m_source->GetTreeLogFolders(folders);
    if (FAILED(hr)) {
        ReportError(13040, hr);
        return;
    }
    for (const CLogFolder& folder : folders) InsertNode(node, folder.LogFolderName, folder.LogFolderId, TreeNodeLogEntry);
}

HTREEITEM CGavelinTreeCtrl::FindTopNode(DWORD kind) const
{
    HTREEITEM root = TreeView_GetRoot(m_hWnd);
    // For the root kind, the tree's first root item is returned without checking its record; other
    // kinds are looked for among the root's direct children only.
    if (kind == TreeNodeRoot || !root) return root;
    for (HTREEITEM node = TreeView_GetChild(m_hWnd, root); node; node = TreeView_GetNextSibling(m_hWnd, node)) {
        const CGavelinTreeItem* record = GetItemRecord(node);
        if (record && record->Kind == kind) return node;
    }
    return nullptr;
}

HTREEITEM CGavelinTreeCtrl::FindNode(HTREEITEM start, DWORD kind, const GUID& id) const
{
    // Searches depth first in pre-order over start, its siblings and all their descendants; the
    // first match wins, and the recursion goes as deep as the tree.
    for (HTREEITEM node = start; node; node = TreeView_GetNextSibling(m_hWnd, node)) {
        const CGavelinTreeItem* record = GetItemRecord(node);
        if (record && record->Kind == kind && IsEqualGUID(record->Id, id)) return node;
        if (HTREEITEM found = FindNode(TreeView_GetChild(m_hWnd, node), kind, id)) return found;
    }
    return nullptr;
}

HTREEITEM CGavelinTreeCtrl::FindFolderNode(const GUID& folderId) const
{
    HTREEITEM top = FindTopNode(TreeNodeFoldersRoot);
    // The search starts below the top node, so nodes in other sections cannot match.
    return top ? FindNode(TreeView_GetChild(m_hWnd, top), TreeNodeFolder, folderId) : nullptr;
}

HTREEITEM CGavelinTreeCtrl::FindLogFolderNode(const GUID& logFolderId) const
{
    HTREEITEM top = FindTopNode(TreeNodeLogRoot);
    return top ? FindNode(TreeView_GetChild(m_hWnd, top), TreeNodeLogEntry, logFolderId) : nullptr;
}

void CGavelinTreeCtrl::SelectFolderNode(const GUID& folderId)
{
    if (HTREEITEM node = FindFolderNode(folderId)) TreeView_SelectItem(m_hWnd, node);
}

BOOL CGavelinTreeCtrl::AddFolderNode(const CFolder& folder)
{
    HTREEITEM selected = GetSelectedNode();
    // The new folder goes under the selected node, whatever that node's kind; nothing selected or
    // a failed insert returns FALSE.
    if (!selected || !InsertNode(selected, folder.FolderName, folder.FolderId, TreeNodeFolder)) return FALSE;
    // Expanded so the new node is in sight.
    TreeView_Expand(m_hWnd, selected, TVE_EXPAND);
    return TRUE;
}

BOOL CGavelinTreeCtrl::AddNetworkNode(const CNetwork& network)
{
    HTREEITEM selected = GetSelectedNode();
    const std::wstring caption = NamedNodeCaption(LoadResourceString(IDS_NETWORK_CAPTION), network.NetworkName,
                                                  network.Comment);
    if (!selected || !InsertNode(selected, caption, network.NetworkId, TreeNodeNetwork)) return FALSE;
    TreeView_Expand(m_hWnd, selected, TVE_EXPAND);
    return TRUE;
}

namespace {

HTREEITEM SetRecordAndText(HWND tree, CGavelinTreeItem* record, HTREEITEM node, const GUID& id, const GUID& key,
                           const std::wstring& text)
{
    // Returns the node on success, or null if there is no record or the text cannot be set.
    if (!record) return nullptr;
    record->Id = id;
    record->Key = key;
    TVITEMW item = {};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = node;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    return TreeView_SetItem(tree, &item) ? node : nullptr;
}

}  // namespace

HTREEITEM CGavelinTreeCtrl::UpdateFolderNode(HTREEITEM node, const CFolder& folder)
{
    // The record written is the selected node's, while the new text goes to node.
    return SetRecordAndText(m_hWnd, GetItemRecord(GetSelectedNode()), node, folder.FolderId, folder.ObjectId,
                            folder.FolderName);
}

HTREEITEM CGavelinTreeCtrl::UpdateNetworkNode(HTREEITEM node, const CNetwork& network)
{
    // Networks have no base object id, so the key is set to GUID_NULL.
    return SetRecordAndText(m_hWnd, GetItemRecord(GetSelectedNode()), node, network.NetworkId, GUID_NULL,
                            NamedNodeCaption(LoadResourceString(IDS_NETWORK_CAPTION), network.NetworkName,
                                             network.Comment));
}

HTREEITEM CGavelinTreeCtrl::UpdateGroupNode(HTREEITEM node, const CGroup& group)
{
    return SetRecordAndText(m_hWnd, GetItemRecord(GetSelectedNode()), node, group.GroupId, group.ObjectId,
                            NamedNodeCaption(LoadResourceString(IDS_GROUP_CAPTION), group.GroupName, group.Comment));
}

void CGavelinTreeCtrl::DeleteFolderNode()
{
    HTREEITEM selected = GetSelectedNode();
    if (!selected) return;
    // The selected node's record, then every descendant's record, are freed before
    // TreeView_DeleteItem removes the node together with its children.
    delete GetItemRecord(selected);
    DeleteRecords(TreeView_GetChild(m_hWnd, selected));
    TreeView_DeleteItem(m_hWnd, selected);
}

void CGavelinTreeCtrl::DeleteNode()
{
    HTREEITEM selected = GetSelectedNode();
    if (!selected) return;
    delete GetItemRecord(selected);
    TreeView_DeleteItem(m_hWnd, selected);
}

void CGavelinTreeCtrl::ShowContextMenu(POINT point)
{
    HTREEITEM selected = GetSelectedNode();
    // (-1, -1) marks a menu opened from the keyboard. The menu is then placed at the left edge and
    // vertical middle of the selected label: a label from 40 to 60 gives y = 50, before mapping to
    // the screen.
    if (point.x == -1 && point.y == -1 && selected) {
        RECT label = {};
        TreeView_GetItemRect(m_hWnd, selected, &label, TRUE);
        // Treats the RECT as two POINTs, so both corners are converted to screen coordinates.
        MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&label), 2);
        point = {label.left, label.top + (label.bottom - label.top) / 2};
    }
    TVHITTESTINFO hit = {};
    hit.pt = point;
    ScreenToClient(m_hWnd, &hit.pt);
    // A right click on a node's icon, label or state icon selects that node first, so the menu is
    // for it; a click on empty space keeps the current selection.
    if (HTREEITEM node = TreeView_HitTest(m_hWnd, &hit);
        node && (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON))) {
        TreeView_SelectItem(m_hWnd, node);
    }
    const CGavelinTreeItem* record = GetItemRecord(GetSelectedNode());
    ScopedMenu menu(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TREE_MENU)));
    if (!menu) return;
    // Kind 0 stands for no selection when the submenu is chosen.
    HMENU popup = GetSubMenu(menu.Get(), TreeContextSubmenu(record ? record->Kind : 0));
    HWND owner = GetAppMainWindow();
    if (popup) {
        // The main window owns the menu, so the chosen command goes through the frame's routing;
        // the tree is the fallback owner.
        TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_VERTICAL, point.x, point.y, 0,
                       owner ? owner : m_hWnd, nullptr);
    }
}

void CGavelinTreeCtrl::OnDragScrollTimer()
{
    HTREEITEM target = GetDropHighlightNode();
    // A node with children under the drag is expanded, unless it is the dragged (selected) node.
    if (target && TreeView_GetChild(m_hWnd, target) && target != GetSelectedNode()) {
        TreeView_Expand(m_hWnd, target, TVE_EXPAND);
    }
    POINT cursor = {};
    GetCursorPos(&cursor);
    ScreenToClient(m_hWnd, &cursor);
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    const int itemHeight = TreeView_GetItemHeight(m_hWnd);
    // With a client area 0 to 400 and 20 px items, a cursor above y = 20 scrolls up one line and
    // one below y = 380 scrolls down one.
    if (cursor.y < client.top + itemHeight) {
        SendMessageW(m_hWnd, WM_VSCROLL, SB_LINEUP, 0);
    } else if (cursor.y > client.bottom - itemHeight - client.top) {
        SendMessageW(m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
    }
}

void CGavelinTreeCtrl::BeginDrag(HTREEITEM node)
{
    // The selection has to come first, because the drop reads the folder from it.
    TreeView_SelectItem(m_hWnd, node);
    // The block only marks the kind of drag; the target takes the folder from the selected node.
    RunSingleFormatDrag(FolderClipboardFormat(), std::vector<BYTE>(4, 0), DROPEFFECT_MOVE);
}

bool CGavelinTreeCtrl::OnReflectedMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result)
{
    if (message != WM_NOTIFY) return false;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code == NM_RCLICK) {
        const DWORD position = GetMessagePos();
        // Sent as WM_CONTEXTMENU at the cursor's screen position, so the right click passes the
        // mask check in WindowProc like any other menu request.
        SendMessageW(m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), static_cast<LPARAM>(position));
        // A nonzero result tells the control the click was handled, so it does its own default
        // handling no further.
        result = 1;
        return true;
    }
    if (header->code == TVN_BEGINDRAGW) {
        BeginDrag(reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemNew.hItem);
        result = 0;
        return true;
    }
    return false;
}

LRESULT CGavelinTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without TreeMaskContextMenu, a right click neither selects a node nor shows a menu.
    if (!(m_nodeMask & TreeMaskContextMenu) && (message == WM_CONTEXTMENU || message == WM_RBUTTONDOWN)) return 0;
    switch (message) {
    case WM_CONTEXTMENU:
        // Cast to short so that positions on monitors left of or above the primary one stay
        // negative, and so that (-1, -1) is kept for the keyboard case.
        ShowContextMenu({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    case WM_TIMER:
        if (wParam == ID_DRAG_SCROLL_TIMER) {
            OnDragScrollTimer();
            return 0;
        }
        break;
    case kTabletQueryGestureStatus:
        // Press-and-hold stays on, so that it acts as a right click.
        return 0;
    case WM_DESTROY:
        // The timer and the drop target are stopped before the records are freed, so neither can
        // reach a node whose record is gone.
        if (m_dragScrollTimer) KillTimer(m_hWnd, ID_DRAG_SCROLL_TIMER);
        m_dragScrollTimer = 0;
        m_dropTarget.Revoke();
        DeleteEverything();
        break;
    default:
        break;
    }
    return CWindow::WindowProc(message, wParam, lParam);
}
