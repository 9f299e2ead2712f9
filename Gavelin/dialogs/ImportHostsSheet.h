#pragma once
#include "ImportHosts.h"
#include "ImportWizardActionPage.h"
#include "ImportWizardContext.h"
#include "ImportWizardFinishPage.h"
#include "ImportWizardOptionPage.h"
#include "ImportWizardReadyPage.h"
#include "ImportWizardSelectPage.h"
#include "ImportWizardStartPage.h"

#include "ui/PropertySheet.h"

#include <string>

// The host import wizard: finds the computers of the network neighbourhood and adds a host for each to the store.
// Its pages share the wizard's data and live for one DoModal.
class CImportHostsSheet : public CPropertySheet {
public:
    // The callers pass the font of the start page's template; the owner is the main window.
    CImportHostsSheet(UINT captionId, HWND parent, const std::wstring& faceName, WORD pointSize,
                      const ImportWizardContext& context);
    ~CImportHostsSheet() override;

    const ImportWizardData& GetData() const { return m_data; }
    // How many hosts the import added to the store.
    size_t GetAddedCount() const { return ActionPage.GetAddedCount(); }

private:
    ImportWizardContext m_context;
    ImportWizardData m_data;

public:
    CImportWizardStartPage StartPage;
    CImportWizardSelectPage SelectPage;
    CImportWizardOptionPage OptionPage;
    CImportWizardReadyPage ReadyPage;
    CImportWizardActionPage ActionPage;
    CImportWizardFinishPage FinishPage;
};
