/*
 * The import wizard's first page; on display it offers only Next.
 */
#include "ImportWizardStartPage.h"

#include "ImportWizardRules.h"
#include "res/Resource.h"

CImportWizardStartPage::CImportWizardStartPage() : CPropertyPage(IDD_IMPORT_WIZARD_START)
{
    SetHeader(IDS_IMPORT_START_TITLE);
}

BOOL CImportWizardStartPage::OnSetActive()
{
    SetWizardButtons(ImportWizardButtons(ImportWizardPage::Start, {}));
    return TRUE;
}
