/*
 * Describes the second settings page as a field table over the working copy. It holds three option
 * boxes and the news box with its address. The refresh interval and the start-up wait each have a
 * number with a spin control and a check box that can clear it. The enabling rule greys each
 * number, its spin and the address while the matching box is clear, reading the boxes on screen
 * rather than the settings.
 */
#include "ConfigDetailPage.h"

#include "ConfigSheetRules.h"
#include "res/Resource.h"

CConfigDetailPage::CConfigDetailPage(AppConfigValues& settings)
    : CConfigFieldPage(IDD_CONFIG_DETAIL, Fields(), settings)
{
}

FieldTable<AppConfigValues> CConfigDetailPage::Fields()
{
    using R = AppConfigValues;
    // Each number is stored before its check box, which then turns it off (0) when it is clear; the numbers are
    // checked whether or not their box is set.
    return {
        CheckField(IDC_IGNORE_ERROR, &R::IgnoreError),
        CheckField(IDC_SKIP_POWER_OFF, &R::SkipPowerOff),
        CheckField(IDC_SAVE_WINDOW_POSITION, &R::SaveWindowPosition),
        NumberField<R>(
            IDC_AUTO_REFRESH_SECONDS, [](const R& r) { return AutoRefreshSeconds(r.AutoRefresh); },
            [](R& r, long long seconds) { r.AutoRefresh = AutoRefreshMilliseconds(true, seconds); })
            .UpDown(IDC_AUTO_REFRESH_SPIN)
            .Range(0, 3600, IDS_BAD_AUTO_REFRESH),
        CheckField<R>(
            IDC_AUTO_REFRESH, [](const R& r) { return r.AutoRefresh != 0 ? 1 : 0; },
            [](R& r, long long checked) {
                // A clear box zeroes the interval whatever number was entered; a set box keeps the
                // value the number field has just stored.
                if (!checked) r.AutoRefresh = 0;
            }),
        NumberField(IDC_AUTORUN_DELAY_SECONDS, &R::AutorunDelay)
            .UpDown(IDC_AUTORUN_DELAY_SPIN)
            .Range(0, 30, IDS_BAD_AUTORUN_DELAY),
        CheckField<R>(
            IDC_AUTORUN_DELAY, [](const R& r) { return r.AutorunDelay != 0 ? 1 : 0; },
            [](R& r, long long checked) {
                // Same rule for the wait: with its box clear it is stored as 0.
                if (!checked) r.AutorunDelay = 0;
            }),
        CheckField(IDC_SHOW_NEWS, &R::ShowNews),
        TextField(IDC_NEWS_URL, &R::NewsUrl),
    };
}

bool CConfigDetailPage::ChangesEnabling(UINT id, UINT notifyCode) const
{
    // Only clicks on the three boxes that the enabling rule reads.
    return (id == IDC_AUTO_REFRESH || id == IDC_AUTORUN_DELAY || id == IDC_SHOW_NEWS) && notifyCode == BN_CLICKED;
}

void CConfigDetailPage::UpdateEnabling()
{
    const bool refresh = IsItemChecked(IDC_AUTO_REFRESH);
    EnableItem(IDC_AUTO_REFRESH_SECONDS, refresh);
    EnableItem(IDC_AUTO_REFRESH_SPIN, refresh);
    const bool delay = IsItemChecked(IDC_AUTORUN_DELAY);
    EnableItem(IDC_AUTORUN_DELAY_SECONDS, delay);
    EnableItem(IDC_AUTORUN_DELAY_SPIN, delay);
    EnableItem(IDC_NEWS_URL, IsItemChecked(IDC_SHOW_NEWS));
}
