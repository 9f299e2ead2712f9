#pragma once
#include "views/GavelinViewSite.h"
#include "views/TreeDataSource.h"

#include "config/AppConfig.h"
#include "model/AssetMasterDB.h"
#include "plugin/PluginManagerSet.h"

#include <vector>

// The host list's site outside the program: the caller's store (or none) and tree node, settings and asset master
// data of its own, action managers on the caller's plug-ins, delays recorded and gone on from at once, and what the
// list asks of the frame recorded.
class CStandInViewSite : public CGavelinViewSite, public ITreeDataSource {
public:
    // A delay the view asked for, with the number of managers created before it.
    struct WaitCall {
        DWORD Milliseconds = 0;
        int ManagersCreatedBefore = 0;
    };
    // What the view asked of the frame.
    enum class FrameRequest { FirstListing, CloseProgram, LinkedActionsDone };
    struct FrameCall {
        FrameRequest Request;
        LPARAM Trigger = 0;   // LinkedActionsDone's
        bool operator==(const FrameCall&) const = default;
    };

    CGavelinDB* GetStore() override { return store; }
    GUID GetCurrentFolderId() override { return currentFolder; }
    bool GetSelectedTreeNode(DWORD& kind, GUID& id) override;
    bool GetDropTreeNode(DWORD& kind, GUID& id) override;
    ITreeDataSource& GetTreeDataSource() override { return *this; }
    // The trees of the dialogs: the same store, no log folders, failures recorded.
    CGavelinDB* GetTreeStore() override { return store; }
    HRESULT GetTreeLogFolders(std::vector<CLogFolder>&) override { return S_OK; }
    void ReportTreeError(HWND owner, UINT messageId, HRESULT hr) override
    {
        treeErrors.push_back({messageId, hr, owner});
    }
    CAppConfig& GetConfig() override { return config; }
    const CAssetMasterDB& GetAssetMaster() override { return assets; }
    CPluginManagerSet& GetPlugins() override { return plugins ? *plugins : m_noPlugins; }
    bool IsAutorun() override { return autorun; }
    // Null without plug-ins.
    std::unique_ptr<CActionManager> CreateActionManager() override;
    UINT_PTR Delay(CWindow& window, DWORD milliseconds, std::function<void()> then) override;
    void RequestFirstListing() override { frameCalls.push_back({FrameRequest::FirstListing}); }
    void CloseProgram() override { frameCalls.push_back({FrameRequest::CloseProgram}); }
    void LinkedActionsDone(LPARAM trigger) override
    {
        frameCalls.push_back({FrameRequest::LinkedActionsDone, trigger});
    }

    CGavelinDB* store = nullptr;
    GUID currentFolder = GUID_NULL;
    bool hasNode = true;
    DWORD nodeKind = HostListNodeAllHosts;
    GUID nodeId = GUID_NULL;
    bool hasDropNode = false;
    DWORD dropNodeKind = HostListNodeFolder;
    GUID dropNodeId = GUID_NULL;
    struct TreeError {
        UINT MessageId;
        HRESULT Result;
        HWND Owner = nullptr;
        bool operator==(const TreeError&) const = default;
    };
    std::vector<TreeError> treeErrors;
    CAppConfig config;
    CAssetMasterDB assets;
    bool autorun = false;
    CPluginManagerSet* plugins = nullptr;
    int managersCreated = 0;
    std::vector<WaitCall> waits;
    std::vector<FrameCall> frameCalls;

private:
    CPluginManagerSet m_noPlugins;
};
