#pragma once
#include "ConfigFieldPage.h"

// The settings sheet's first page: where the data lives, the action log, the tray.
class CConfigGeneralPage : public CConfigFieldPage {
public:
    explicit CConfigGeneralPage(AppConfigValues& settings);

    static FieldTable<AppConfigValues> Fields();

protected:
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;
    bool ChangesEnabling(UINT id, UINT notifyCode) const override;
    void UpdateEnabling() override;
};
