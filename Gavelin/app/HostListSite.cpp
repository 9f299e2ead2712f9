/*
 * Answers the host list's requests by forwarding each one to the document (store, current folder,
 * action log), to the frame (tree, window messages) or to the application services the frame
 * holds. Requests that act on the frame are posted rather than sent, so they run after the frame's
 * current message returns.
 */
#include "HostListSite.h"

#include "GavelinDoc.h"
#include "MainFrame.h"

#include "engine/ActionManager.h"
#include "plugin/PluginManagerSet.h"
#include "res/Resource.h"

CGavelinDB* CHostListSite::GetStore()
{
    return m_document.GetStore();
}

GUID CHostListSite::GetCurrentFolderId()
{
    return m_document.GetCurrentFolderId();
}

namespace {

bool NodeRecord(const CGavelinTreeCtrl& tree, HTREEITEM node, DWORD& kind, GUID& id)
{
    // Before the tree's window exists, or with no node, the result is false and kind and id are
    // left untouched.
    if (!tree.m_hWnd || !node) return false;
    const CGavelinTreeItem* record = tree.GetItemRecord(node);
    if (!record) return false;
    kind = record->Kind;
    id = record->Id;
    return true;
}

}  // namespace

bool CHostListSite::GetSelectedTreeNode(DWORD& kind, GUID& id)
{
    CGavelinTreeCtrl& tree = m_frame.Tree();
    return NodeRecord(tree, tree.m_hWnd ? tree.GetSelectedNode() : nullptr, kind, id);
}

bool CHostListSite::GetDropTreeNode(DWORD& kind, GUID& id)
{
    CGavelinTreeCtrl& tree = m_frame.Tree();
    // The drop-highlight node is the one marked as a drop target, not the selection.
    return NodeRecord(tree, tree.m_hWnd ? tree.GetDropHighlightNode() : nullptr, kind, id);
}

ITreeDataSource& CHostListSite::GetTreeDataSource()
{
    // The frame itself serves as the tree's data source.
    return m_frame;
}

CAppConfig& CHostListSite::GetConfig()
{
    return m_services.Settings;
}

const CAssetMasterDB& CHostListSite::GetAssetMaster()
{
    return m_services.AssetMaster;
}

CPluginManagerSet& CHostListSite::GetPlugins()
{
    return m_services.Plugins;
}

bool CHostListSite::IsAutorun()
{
    return m_services.Autorun;
}

std::unique_ptr<CActionManager> CHostListSite::CreateActionManager()
{
    CPluginManagerSet& plugins = m_services.Plugins;
    // Each call makes a new manager that holds the settings, the three plug-in managers and the
    // asset data by pointer. These must outlive the manager.
    return std::make_unique<CActionManager>(&m_services.Settings, &plugins.ModuleManager, &plugins.SenderManager,
                                            &plugins.ControllerManager, &m_services.AssetMaster);
}

HRESULT CHostListSite::ReadActionLog(std::vector<CActionLogRecord>& records, CActionLogReaderFilter& filter)
{
    return m_document.ReadActionLog(records, filter);
}

// The three below are posted to the frame: each is asked for from inside the frame's own work (its creation, its
// answer to the system), which ends first.

void CHostListSite::RequestFirstListing()
{
    HWND frame = m_frame.m_hWnd;
    // Posted messages run in this order: the tree is refreshed, then all hosts, then the All Hosts
    // node is selected, and last the view is refreshed.
    PostMessageW(frame, WM_COMMAND, ID_TREE_REFRESH, 0);
    PostMessageW(frame, WM_COMMAND, ID_REFRESH_ALL_HOSTS, 0);
    PostMessageW(frame, WM_SELECT_TREE_NODE, HostListNodeAllHosts, 0);
    PostMessageW(frame, WM_COMMAND, ID_VIEW_REFRESH, 0);
}

void CHostListSite::CloseProgram()
{
    PostMessageW(m_frame.m_hWnd, WM_CLOSE, 0, 0);
}

void CHostListSite::LinkedActionsDone(LPARAM trigger)
{
    // The frame then puts the computer to sleep (trigger 1), once it has answered the message that started it all.
    PostMessageW(m_frame.m_hWnd, WM_LINKED_ACTIONS_DONE, 0, trigger);
}

UINT_PTR CHostListSite::Delay(CWindow& window, DWORD milliseconds, std::function<void()> then)
{
    // The hook hears of each wait with the same milliseconds, before the delay is set up.
    if (WaitHook) WaitHook(milliseconds);
    return CGavelinViewSite::Delay(window, milliseconds, std::move(then));
}
