/*
 * The page shown just before the import starts; it sets its header and offers Back and Next.
 */
#include "ImportWizardReadyPage.h"

#include "ImportWizardRules.h"
#include "res/Resource.h"

CImportWizardReadyPage::CImportWizardReadyPage() : CPropertyPage(IDD_IMPORT_WIZARD_READY)
{
    SetHeader(IDS_IMPORT_READY_TITLE);
}

BOOL CImportWizardReadyPage::OnSetActive()
{
    SetWizardButtons(ImportWizardButtons(ImportWizardPage::Ready, {}));
    return TRUE;
}
