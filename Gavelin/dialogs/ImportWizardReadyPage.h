#pragma once
#include "ui/PropertySheet.h"

// The import wizard's last page before the import starts.
class CImportWizardReadyPage : public CPropertyPage {
public:
    CImportWizardReadyPage();

protected:
    BOOL OnSetActive() override;
};
