#pragma once
#include "HostPropertyPage.h"
#include "HostSheetRules.h"

#include "ui/PropertySheet.h"

#include "model/Host.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAssetMasterDB;
class CGavelinDB;
class CPluginManagerSet;

// What the host sheet's pages need of the program around them.
struct HostSheetContext {
    CGavelinDB* Store = nullptr;           // folder paths and groups; null when the program has none
    GUID CurrentFolderId = GUID_NULL;      // where a new host goes: the document's current folder
    CPluginManagerSet* Plugins = nullptr;  // the power modules and virtual-machine controllers to choose from
    const CAssetMasterDB* AssetMaster = nullptr;  // the asset page's groups and keys; null: no rows
    // The asset page asks the user for the host whose asset record to link to; FALSE when none was chosen. Null: no
    // host can be chosen.
    std::function<bool(HWND owner, GUID& hostId)> ChooseHost;
};

// The modal sheet that edits one host or several: its caller reads the hosts, runs the sheet on copies and, on IDOK,
// writes them back. Its pages follow HostSheetPages.
class CHostPropertySheet : public CPropertySheet {
public:
    // showHostValues: FALSE for a new host, whose general page starts empty in the current folder. captionId: 2086
    // (create) or 2087 (properties). The callers pass the font of the general page's template.
    CHostPropertySheet(std::vector<CHost>& hosts, BOOL showHostValues, UINT captionId, HWND parent,
                       const HostSheetContext& context, const std::wstring& faceName = L"", WORD pointSize = 0);
    ~CHostPropertySheet() override;

    std::vector<CHost>& GetHosts() const { return m_hosts; }
    bool ShowsHostValues() const { return m_showHostValues != FALSE; }
    const HostSheetContext& GetContext() const { return m_context; }
    // The pages the sheet holds, in order (pages not built are left out).
    const std::vector<HostPage>& GetPageKinds() const { return m_kinds; }
    CHostPropertyPage* GetPage(HostPage kind) const;

    // The face name and point size of a dialog template of the program; empty and 0 when it cannot be read.
    static void GetTemplateFont(UINT templateId, std::wstring& faceName, WORD& pointSize);

private:
    std::unique_ptr<CHostPropertyPage> CreatePage(HostPage kind);

    std::vector<CHost>& m_hosts;
    BOOL m_showHostValues;
    HostSheetContext m_context;
    std::vector<std::unique_ptr<CHostPropertyPage>> m_pages;
    std::vector<HostPage> m_kinds;
};
