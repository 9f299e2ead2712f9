#include "ImportWizardFinishPage.h"

#include "ImportWizardRules.h"
#include "res/Resource.h"

CImportWizardFinishPage::CImportWizardFinishPage() : CPropertyPage(IDD_IMPORT_WIZARD_FINISH)
{
    SetHeader(IDS_IMPORT_FINISH_TITLE);
}

BOOL CImportWizardFinishPage::OnSetActive()
{
    SetWizardButtons(ImportWizardButtons(ImportWizardPage::Finish, {}));
    // The hosts are in the store: nothing is left to cancel.
    CancelToClose(IDS_ACTION_CLOSE);
    return TRUE;
}
