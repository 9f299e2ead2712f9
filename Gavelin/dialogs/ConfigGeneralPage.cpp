/*
 * Describes the first settings page as a field table: where data is kept (chosen by two radio
 * buttons), the connection string, the action log options and the tray option. The enabling rule
 * takes its answer from GetGeneralPageEnabling, given the server button's state and the connection
 * string's text.
 */
#include "ConfigGeneralPage.h"

#include "ConfigSheetRules.h"
#include "res/Resource.h"

CConfigGeneralPage::CConfigGeneralPage(AppConfigValues& settings)
    : CConfigFieldPage(IDD_CONFIG_GENERAL, Fields(), settings)
{
}

FieldTable<AppConfigValues> CConfigGeneralPage::Fields()
{
    using R = AppConfigValues;
    return {
        // Any database type other than 0 shows as the database; the registry stores 0, the database 1.
        RadioField<R>(
            IDC_DATABASE_REGISTRY, IDC_DATABASE_SERVER, [](const R& r) { return r.DatabaseType != 0 ? 1 : 0; },
            [](R& r, long long index) { r.DatabaseType = index == 0 ? 0 : 1; }),
        TextField(IDC_CONNECTION_STRING, &R::ConnectionString),
        CheckField(IDC_ENABLE_ACTION_LOG, &R::EnableActionLog),
        TextField(IDC_LOG_OUTPUT_FOLDER, &R::LogOutputFolder),
        NumberField(IDC_LOG_MAX_VIEW_ITEMS, &R::ActionLogMaxViewItems)
            .UpDown(IDC_LOG_MAX_VIEW_ITEMS_SPIN)
            .Range(0, 0x7FFFFFFF),
        CheckField(IDC_STAY_TASKTRAY, &R::StayTasktray),
    };
}

bool CConfigGeneralPage::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    const bool handled = CConfigFieldPage::OnCommand(id, notifyCode, control);
    // No connection test is defined for any database: the button only follows its rule.
    return handled || id == IDC_CONNECTION_TEST;
}

bool CConfigGeneralPage::ChangesEnabling(UINT id, UINT notifyCode) const
{
    // Typing in the connection string reruns the rule, since its text is one of the rule's inputs.
    return ((id == IDC_DATABASE_REGISTRY || id == IDC_DATABASE_SERVER) && notifyCode == BN_CLICKED) ||
           (id == IDC_CONNECTION_STRING && notifyCode == EN_CHANGE);
}

void CConfigGeneralPage::UpdateEnabling()
{
    const GeneralPageEnabling enabling =
        GetGeneralPageEnabling(IsItemChecked(IDC_DATABASE_SERVER), GetItemText(IDC_CONNECTION_STRING));
    EnableItem(IDC_CONNECTION_STRING, enabling.connectionString);
    EnableItem(IDC_CONNECTION_TEST, enabling.testButton);
}
