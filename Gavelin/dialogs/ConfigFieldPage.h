#pragma once
#include "ui/PropertySheet.h"
#include "config/AppConfig.h"

// A settings sheet page that is a field table on the sheet's working copy of the settings and an enabling rule for the
// controls that follow others: the rule runs when the page opens and after each command that may change what it reads.
class CConfigFieldPage : public CPropertyPage {
protected:
    // The settings are the sheet's working copy; they outlive the page.
    CConfigFieldPage(UINT templateId, FieldTable<AppConfigValues> fields, AppConfigValues& settings);

    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;

    // Whether the command may change what the enabling rule reads.
    virtual bool ChangesEnabling(UINT id, UINT notifyCode) const = 0;
    virtual void UpdateEnabling() = 0;
};
