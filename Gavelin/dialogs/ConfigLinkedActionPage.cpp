/*
 * Shows which groups each linked action applies to. A logon list has a single power-on row; a
 * logoff list has power off, suspend and hibernate rows; three check boxes are bound as fields.
 * The four group masks are copied from the settings into m_masks when the page opens, changed
 * through the group selection dialog and written back only on Apply. Each Set button is enabled
 * while its list has a selection.
 */
#include "ConfigLinkedActionPage.h"

#include "GavelinGroupSelectDlg.h"
#include "base/ResourceString.h"
#include "model/Group.h"
#include "res/Resource.h"

namespace {

void AddColumns(CListViewCtrl& list)
{
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    RECT client = {};
    GetClientRect(list, &client);
    // The action column takes a quarter of the width less a vertical scroll bar and the group
    // column three quarters: width 400 gives 100 and 300.
    const int width = client.right - GetSystemMetrics(SM_CXVSCROLL);
    list.InsertColumns({{LoadResourceString(IDS_LINKED_ACTION_COLUMN), width * 2 / 8},
                        {LoadResourceString(IDS_LINKED_GROUP_COLUMN), width * 6 / 8}});
}

void AddRow(CListViewCtrl& list, UINT actionId)
{
    ListViewRow row;
    // The group cell starts empty; ShowGroups fills it.
    row.Texts = {LoadResourceString(actionId), L""};
    list.InsertRow(list.GetRowCount(), row);
}

}  // namespace

CConfigLinkedActionPage::CConfigLinkedActionPage(AppConfigValues& settings, CGavelinDB* store)
    : CPropertyPage(IDD_CONFIG_LINKED_ACTION), m_settings(settings), m_store(store)
{
    BindFields(Fields(), settings);
}

FieldTable<AppConfigValues> CConfigLinkedActionPage::Fields()
{
    using R = AppConfigValues;
    return {
        CheckField(IDC_LOGON_BY_WAKEUP, &R::LogonLinkedActionByWakeup),
        CheckField(IDC_LOGOFF_BY_SUSPEND, &R::LogoffLinkedActionBySuspend),
        CheckField(IDC_SKIP_LOGOFF_BY_LOGOFF, &R::SkipLogoffLinkedActionByLogoff),
    };
}

BOOL CConfigLinkedActionPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_logon.Attach(GetItem(IDC_LOGON_ACTIONS));
    m_logoff.Attach(GetItem(IDC_LOGOFF_ACTIONS));
    AddColumns(m_logon);
    AddColumns(m_logoff);
    AddRow(m_logon, IDS_LINKED_POWER_ON);
    AddRow(m_logoff, IDS_LINKED_POWER_OFF);
    AddRow(m_logoff, IDS_LINKED_SUSPEND);
    AddRow(m_logoff, IDS_LINKED_HIBERNATE);
    m_masks[LogonPowerOn] = m_settings.LogonLinkedActionGroupPowerOn;
    m_masks[LogoffPowerOff] = m_settings.LogoffLinkedActionGroupPowerOff;
    m_masks[LogoffSuspend] = m_settings.LogoffLinkedActionGroupSuspend;
    m_masks[LogoffHibernate] = m_settings.LogoffLinkedActionGroupHibernate;
    ShowGroups();
    UpdateButtons();
    return TRUE;
}

void CConfigLinkedActionPage::ShowGroups()
{
    m_logon.SetCellText(0, 1, GroupFlagToLetters(m_masks[LogonPowerOn]));
    // Logoff rows 0, 1 and 2 read the masks from LogoffPowerOff on, so those masks must be
    // consecutive in the rows' order.
    for (int row = 0; row < 3; ++row) m_logoff.SetCellText(row, 1, GroupFlagToLetters(m_masks[LogoffPowerOff + row]));
}

void CConfigLinkedActionPage::UpdateButtons()
{
    EnableItem(IDC_LOGON_GROUPS_SET, m_logon.GetSelectedCount() > 0);
    EnableItem(IDC_LOGOFF_GROUPS_SET, m_logoff.GetSelectedCount() > 0);
}

bool CConfigLinkedActionPage::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    if (notifyCode == BN_CLICKED && id == IDC_LOGON_GROUPS_SET) {
        ChooseGroups(m_logon, LogonPowerOn);
        return true;
    }
    if (notifyCode == BN_CLICKED && id == IDC_LOGOFF_GROUPS_SET) {
        ChooseGroups(m_logoff, LogoffPowerOff);
        return true;
    }
    return CPropertyPage::OnCommand(id, notifyCode, control);
}

bool CConfigLinkedActionPage::OnNotify(NMHDR& header, LRESULT& result)
{
    if ((header.idFrom == IDC_LOGON_ACTIONS || header.idFrom == IDC_LOGOFF_ACTIONS) &&
        header.code == LVN_ITEMCHANGED) {
        UpdateButtons();
        result = 0;
        return true;
    }
    return CPropertyPage::OnNotify(header, result);
}

void CConfigLinkedActionPage::ChooseGroups(CListViewCtrl& list, Mask first)
{
    const std::vector<int> rows = list.GetSelectedRows();
    if (rows.empty()) return;
    // Only the first selected row counts. Its index is added to the list's first mask, so logoff
    // row 2 gives LogoffPowerOff + 2, the hibernate mask. An index past the masks is ignored.
    const int mask = first + rows.front();
    if (mask >= MaskCount) return;
    CGavelinGroupSelectDlg dialog(m_store, m_hWnd);
    dialog.m_groupMask = m_masks[mask];
    if (dialog.DoModal() != IDOK) return;
    m_masks[mask] = dialog.m_groupMask;
    ShowGroups();
    // Marks the page changed; the settings themselves change only in OnApply.
    SetModified();
}

BOOL CConfigLinkedActionPage::OnApply()
{
    // The masks reach the working copy here, before the base page applies.
    m_settings.LogonLinkedActionGroupPowerOn = m_masks[LogonPowerOn];
    m_settings.LogoffLinkedActionGroupPowerOff = m_masks[LogoffPowerOff];
    m_settings.LogoffLinkedActionGroupSuspend = m_masks[LogoffSuspend];
    m_settings.LogoffLinkedActionGroupHibernate = m_masks[LogoffHibernate];
    return CPropertyPage::OnApply();
}
