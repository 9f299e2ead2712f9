#pragma once
#include <windows.h>

#include <memory>

class CActionManager;
class CAppConfig;
class CAssetMasterDB;
class CGavelinDB;

// Node kinds of the navigation tree that the host list reads its hosts by.
enum HostListNodeKind : DWORD {
    HostListNodeAllHosts = 2,
    HostListNodeFoldersRoot = 3,
    HostListNodeFolder = 4,
    HostListNodeNetwork = 6,
    HostListNodeGroup = 8,
};

// What the host list needs of the program around it: the data store and the current folder (the document), the
// tree's selected node (the frame), and the settings, the autorun switch, the asset master data and a new action
// manager on the application's plug-ins (the application).
class CGavelinViewSite {
public:
    virtual ~CGavelinViewSite() = default;
    // Null when the program has no store.
    virtual CGavelinDB* GetStore() = 0;
    virtual GUID GetCurrentFolderId() = 0;
    // The kind and the record id of the tree's selected node; FALSE without a selected node or its record.
    virtual bool GetSelectedTreeNode(DWORD& kind, GUID& id) = 0;
    virtual CAppConfig& GetConfig() = 0;
    virtual const CAssetMasterDB& GetAssetMaster() = 0;
    // The program was started with its autorun switch.
    virtual bool IsAutorun() = 0;
    // A manager for one run, on the application's settings, plug-in managers and asset master data.
    virtual std::unique_ptr<CActionManager> CreateActionManager() = 0;
    // Blocks the calling thread; the stand-ins of the tests record the wait instead.
    virtual void Wait(DWORD milliseconds) { Sleep(milliseconds); }
};
