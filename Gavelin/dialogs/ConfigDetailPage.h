#pragma once
#include "ConfigFieldPage.h"

// The settings sheet's second page: the options, the refresh interval, the start-up wait and the news. Leaving the
// page (and OK while it shows) refuses an interval above 3600 seconds (14002) and a wait above 30 (14003).
class CConfigDetailPage : public CConfigFieldPage {
public:
    explicit CConfigDetailPage(AppConfigValues& settings);

    static FieldTable<AppConfigValues> Fields();

protected:
    bool ChangesEnabling(UINT id, UINT notifyCode) const override;
    void UpdateEnabling() override;
};
