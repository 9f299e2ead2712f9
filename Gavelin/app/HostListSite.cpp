#include "HostListSite.h"

#include "GavelinApp.h"
#include "GavelinDoc.h"
#include "MainFrame.h"

#include "engine/ActionManager.h"

CGavelinDB* CHostListSite::GetStore()
{
    return m_document.GetStore();
}

GUID CHostListSite::GetCurrentFolderId()
{
    return m_document.GetCurrentFolderId();
}

bool CHostListSite::GetSelectedTreeNode(DWORD& kind, GUID& id)
{
    CGavelinTreeCtrl& tree = m_frame.Tree();
    if (!tree.m_hWnd) return false;
    HTREEITEM node = tree.GetSelectedNode();
    if (!node) return false;
    const CGavelinTreeItem* record = tree.GetItemRecord(node);
    if (!record) return false;
    kind = record->Kind;
    id = record->Id;
    return true;
}

CAppConfig& CHostListSite::GetConfig()
{
    return GetGavelinApp()->Settings;
}

const CAssetMasterDB& CHostListSite::GetAssetMaster()
{
    return GetGavelinApp()->AssetMaster;
}

bool CHostListSite::IsAutorun()
{
    return GetGavelinApp()->Autorun != FALSE;
}

std::unique_ptr<CActionManager> CHostListSite::CreateActionManager()
{
    CGavelinApp* app = GetGavelinApp();
    return std::make_unique<CActionManager>(&app->Settings, &app->Plugins.ModuleManager, &app->Plugins.SenderManager,
                                            &app->Plugins.ControllerManager, &app->AssetMaster);
}
