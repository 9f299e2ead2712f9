/*
 * Builds the general page used for several hosts. It binds a smaller field table to all of the
 * sheet's hosts and shows the host count in the header text. On apply it gives every host the same
 * resolved module choice.
 */
#include "HostMultipleGeneralPage.h"

#include "DialogIcon.h"
#include "HostPropertySheet.h"
#include "res/Resource.h"

#include "base/Text.h"

CHostMultipleGeneralPage::CHostMultipleGeneralPage(CHostPropertySheet& sheet)
    : CHostGeneralPage(sheet, IDD_HOST_MULTIPLE_GENERAL)
{
    // The base constructor binds its own table only when the sheet holds exactly one host, so this
    // binds the shared-field table over all of them.
    BindFields(Fields(), std::span<CHost>(sheet.GetHosts()));
}

FieldTable<CHost> CHostMultipleGeneralPage::Fields()
{
    // No limits and no checks: an empty comment keeps every host's.
    return {
        TextField(IDC_COMMENT, &CHost::Comment),
        IpAddressField(IDC_SUBNET_MASK, &CHost::SubnetMask, IDS_INCOMPLETE_IP_ADDRESS),
        IpAddressField(IDC_BROADCAST_ADDRESS, &CHost::BroadcastAddress, IDS_INCOMPLETE_IP_ADDRESS),
    };
}

BOOL CHostMultipleGeneralPage::OnInitDialog()
{
    m_icon = SetDialogIcon(m_hWnd, IDC_HOSTS_ICON, IDI_ACTION_RUNNING);
    // The template's own text is the format.
    const std::wstring format = GetItemText(IDC_HOST_COUNT);
    std::wstring count = std::to_wstring(Hosts().size());
    std::wstring text = format;
    // Only the first %d is replaced: with three hosts, "%d hosts" becomes "3 hosts", and a format
    // without %d is shown unchanged.
    if (size_t at = text.find(L"%d"); at != std::wstring::npos) text.replace(at, 2, count);
    SetItemText(IDC_HOST_COUNT, text);
    FillModules();
    CDialog::OnInitDialog();
    return TRUE;
}

BOOL CHostMultipleGeneralPage::OnApply()
{
    const CPluginChoice::Result module = m_modules.Resolve();
    // CPropertyPage's apply is called directly, skipping CHostGeneralPage::OnApply, which returns
    // FALSE for anything but one host.
    if (!CPropertyPage::OnApply()) return FALSE;
    for (CHost& host : Hosts()) CPluginChoice::Apply(module, host.ModuleId, host.ModuleOption);
    return TRUE;
}
