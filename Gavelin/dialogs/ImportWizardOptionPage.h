#pragma once
#include "ImportHosts.h"
#include "ImportWizardContext.h"

#include "ui/PropertySheet.h"

// The import wizard's choice of the groups and the folder that every new host gets.
class CImportWizardOptionPage : public CPropertyPage {
public:
    CImportWizardOptionPage(ImportWizardData& data, const ImportWizardContext& context);

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;

private:
    void OnChangeGroups();
    void OnChangeFolder();
    void ShowFolderPath();

    ImportWizardData& m_data;
    const ImportWizardContext& m_context;
};
