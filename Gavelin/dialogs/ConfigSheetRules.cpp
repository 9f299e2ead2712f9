/*
 * Small rules behind the settings pages: which general-page controls are enabled, and the refresh
 * interval converted between milliseconds and seconds.
 */
#include "ConfigSheetRules.h"

GeneralPageEnabling GetGeneralPageEnabling(bool databaseChosen, const std::wstring& connectionString)
{
    return {databaseChosen, databaseChosen && !connectionString.empty()};
}

long long AutoRefreshSeconds(DWORD milliseconds)
{
    // Whole seconds, truncated: 1500 ms shows as 1.
    return milliseconds / 1000;
}

DWORD AutoRefreshMilliseconds(bool checked, long long seconds)
{
    // The page refuses anything outside 0..3600 before it stores.
    if (!checked || seconds <= 0) return 0;
    return static_cast<DWORD>(seconds) * 1000;
}
