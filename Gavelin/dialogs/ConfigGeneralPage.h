#pragma once
#include "ui/PropertySheet.h"
#include "config/AppConfig.h"

// The settings sheet's first page: where the data lives, the action log, the tray.
class CConfigGeneralPage : public CPropertyPage {
public:
    // The settings are the sheet's working copy; they outlive the page.
    explicit CConfigGeneralPage(AppConfigValues& settings);

    static FieldTable<AppConfigValues> Fields();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;

private:
    void UpdateEnabling();
};
