#pragma once
#include "views/GavelinViewSite.h"

#include "config/AppConfig.h"
#include "model/AssetMasterDB.h"

#include <vector>

class CPluginManagerSet;

// The host list's site outside the program: the caller's store (or none) and tree node, settings and asset master
// data of its own, action managers on the caller's plug-ins, and waits recorded instead of made.
class CStandInViewSite : public CGavelinViewSite {
public:
    // A wait the view asked for, with the number of managers created before it.
    struct WaitCall {
        DWORD Milliseconds = 0;
        int ManagersCreatedBefore = 0;
    };

    CGavelinDB* GetStore() override { return store; }
    GUID GetCurrentFolderId() override { return currentFolder; }
    bool GetSelectedTreeNode(DWORD& kind, GUID& id) override;
    CAppConfig& GetConfig() override { return config; }
    const CAssetMasterDB& GetAssetMaster() override { return assets; }
    bool IsAutorun() override { return autorun; }
    // Null without plug-ins.
    std::unique_ptr<CActionManager> CreateActionManager() override;
    void Wait(DWORD milliseconds) override;

    CGavelinDB* store = nullptr;
    GUID currentFolder = GUID_NULL;
    bool hasNode = true;
    DWORD nodeKind = HostListNodeAllHosts;
    GUID nodeId = GUID_NULL;
    CAppConfig config;
    CAssetMasterDB assets;
    bool autorun = false;
    CPluginManagerSet* plugins = nullptr;
    int managersCreated = 0;
    std::vector<WaitCall> waits;
};
