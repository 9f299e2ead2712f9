/*
 * Shows each group of the store as a check in a list and, on apply, turns the checks back into the
 * group bits of every edited host. On init the list is filled first, because each row's check
 * comes from counting how many hosts carry that row's bit. OnApply reads the same rows by index
 * before handing over to the base page's apply.
 */
#include "HostGroupPage.h"

#include "HostPropertySheet.h"
#include "HostSheetRules.h"
#include "res/Resource.h"

#include "ui/DpiInfo.h"

CHostGroupPage::CHostGroupPage(CHostPropertySheet& sheet) : CHostPropertyPage(IDD_HOST_GROUP, sheet) {}

BOOL CHostGroupPage::OnInitDialog()
{
    CHostPropertyPage::OnInitDialog();
    HWND list = GetItem(IDC_GROUP_LIST);
    ShowWindow(list, SW_SHOW);
    // Several hosts may differ in a group: their checks take a third state.
    m_list.CCheckListBox::Attach(list, SeveralHosts(), true, ScaleByDpiY(18));
    m_list.FillGroups(Context().Store);
    // Example: with three hosts of which two carry a row's bit, withBit is 2 of 3, and
    // CheckStateOf picks the row's state from that pair.
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const DWORD bit = m_list.GetItemBit(i);
        size_t withBit = 0;
        for (const CHost& host : Hosts()) withBit += (host.GroupFlag & bit) != 0;
        m_list.SetCheck(i, CheckStateOf(withBit, Hosts().size()));
    }
    return TRUE;
}

BOOL CHostGroupPage::OnApply()
{
    const int count = static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_GROUP_LIST, LB_GETCOUNT, 0, 0));
    for (CHost& host : Hosts()) {
        // No more than the first 26 rows are applied, however many the list holds.
        for (int i = 0; i < count && i < 26; ++i) {
            host.GroupFlag = ApplyGroupCheck(m_list.GetCheck(i), m_list.GetItemBit(i), host.GroupFlag);
        }
    }
    return CHostPropertyPage::OnApply();
}
