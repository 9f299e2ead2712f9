#pragma once
#include "views/GavelinViewSite.h"

class CGavelinDoc;
class CMainFrame;

// The host list's view of the program: the document's store and current folder, the tree's selected node, and the
// application's settings, plug-ins, asset master data and autorun switch.
class CHostListSite : public CGavelinViewSite {
public:
    CHostListSite(CMainFrame& frame, CGavelinDoc& document) : m_frame(frame), m_document(document) {}

    CGavelinDB* GetStore() override;
    GUID GetCurrentFolderId() override;
    bool GetSelectedTreeNode(DWORD& kind, GUID& id) override;
    CAppConfig& GetConfig() override;
    const CAssetMasterDB& GetAssetMaster() override;
    bool IsAutorun() override;
    std::unique_ptr<CActionManager> CreateActionManager() override;

private:
    CMainFrame& m_frame;
    CGavelinDoc& m_document;
};
