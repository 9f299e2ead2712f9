#pragma once
#include "views/GavelinViewSite.h"

class CGavelinDoc;
class CMainFrame;
struct CFrameServices;

// The host list's view of the program: the document's store and current folder, the frame's tree and its answers,
// and the application's services that the frame holds (settings, plug-ins, asset master data, the autorun switch).
class CHostListSite : public CGavelinViewSite {
public:
    CHostListSite(CMainFrame& frame, CGavelinDoc& document, const CFrameServices& services)
        : m_frame(frame), m_document(document), m_services(services)
    {
    }

    CGavelinDB* GetStore() override;
    GUID GetCurrentFolderId() override;
    bool GetSelectedTreeNode(DWORD& kind, GUID& id) override;
    bool GetDropTreeNode(DWORD& kind, GUID& id) override;
    ITreeDataSource& GetTreeDataSource() override;
    CAppConfig& GetConfig() override;
    const CAssetMasterDB& GetAssetMaster() override;
    CPluginManagerSet& GetPlugins() override;
    bool IsAutorun() override;
    std::unique_ptr<CActionManager> CreateActionManager() override;
    HRESULT ReadActionLog(std::vector<CActionLogRecord>& records, CActionLogReaderFilter& filter) override;
    void RequestFirstListing() override;
    void CloseProgram() override;
    void LinkedActionsDone(LPARAM trigger) override;
    UINT_PTR Delay(CWindow& window, DWORD milliseconds, std::function<void()> then) override;

    // Test hook: told of each wait the host list begins (the start-up power-on's delay), as it begins.
    std::function<void(DWORD milliseconds)> WaitHook;

private:
    CMainFrame& m_frame;
    CGavelinDoc& m_document;
    const CFrameServices& m_services;
};
