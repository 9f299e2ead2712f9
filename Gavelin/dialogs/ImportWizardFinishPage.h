#pragma once
#include "ui/PropertySheet.h"

// The import wizard's closing page: Finish, and Cancel turned into a close button.
class CImportWizardFinishPage : public CPropertyPage {
public:
    CImportWizardFinishPage();

protected:
    BOOL OnSetActive() override;
};
