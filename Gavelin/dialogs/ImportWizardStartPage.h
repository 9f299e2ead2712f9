#pragma once
#include "ui/PropertySheet.h"

// The import wizard's welcome page.
class CImportWizardStartPage : public CPropertyPage {
public:
    CImportWizardStartPage();

protected:
    BOOL OnSetActive() override;
};
