/*
 * Binds a page's field table on construction and reruns the subclass's enabling rule when the page
 * opens and after each command the subclass names. The base page handles every command first.
 */
#include "ConfigFieldPage.h"

CConfigFieldPage::CConfigFieldPage(UINT templateId, FieldTable<AppConfigValues> fields, AppConfigValues& settings)
    : CPropertyPage(templateId)
{
    BindFields(std::move(fields), settings);
}

BOOL CConfigFieldPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    UpdateEnabling();
    return TRUE;
}

bool CConfigFieldPage::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    const bool handled = CPropertyPage::OnCommand(id, notifyCode, control);
    if (ChangesEnabling(id, notifyCode)) UpdateEnabling();
    return handled;
}
