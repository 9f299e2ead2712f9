/*
 * Edits the HTTP forwarder's settings through two tables. One pairs the text edits with string
 * members, the other pairs the check boxes with flag members, so filling the dialog and saving it
 * walk the same pairs. The credential and proxy edits are enabled from their check boxes when the
 * dialog opens and on every click of those boxes.
 */
#include "MPSWebHopSetupDlg.h"

#include "MPSWebHopResource.h"
#include "PluginFrame/PluginResource.h"

namespace {

constexpr UINT kMaxText = 256;

using P = CMPSWebHopParam;
struct TextItem {
    int id;
    std::wstring P::*field;
};
const TextItem kTextItems[] = {
    {IDC_WEBHOP_URL, &P::URL},
    {IDC_WEBHOP_USERNAME, &P::USERNAME},
    {IDC_WEBHOP_PASSWORD, &P::PASSWORD},
    {IDC_WEBHOP_PROXYSERVER, &P::PROXYSERVER},
    {IDC_WEBHOP_PROXYUSERNAME, &P::PROXYUSERNAME},
    {IDC_WEBHOP_PROXYPASSWORD, &P::PROXYPASSWORD},
};
struct CheckBoxItem {
    int id;
    DWORD P::*field;
};
const CheckBoxItem kCheckItems[] = {
    {IDC_WEBHOP_USEAUTH, &P::USEAUTH},
    {IDC_WEBHOP_USEPROXY, &P::USEPROXY},
    {IDC_WEBHOP_USEBROADCASTADDRESS, &P::USEBROADCASTADDRESS},
};

} // namespace

BOOL CMPSWebHopSetupDlg::OnInitDialog()
{
    for (const TextItem& item : kTextItems) {
        LimitItemText(item.id, kMaxText);
        // A stored text longer than the edit accepts is cut here, so the edit shows what OnOK
        // would save.
        SetItemText(item.id, (m_param.*item.field).substr(0, kMaxText));
    }
    // Only the value 1 checks a box; OnOK writes back 1 or 0, so any other stored number becomes 0
    // once the dialog is confirmed.
    for (const CheckBoxItem& item : kCheckItems) CheckItem(item.id, m_param.*item.field == 1);
    UpdateAuthItems();
    UpdateProxyItems();
    SetTitleFromString(IDS_PLUGIN_DISPLAYNAME);
    return TRUE;
}

BOOL CMPSWebHopSetupDlg::OnCommand(UINT id, HWND control, UINT notifyCode)
{
    if (notifyCode == BN_CLICKED && id == IDC_WEBHOP_USEAUTH) {
        UpdateAuthItems();
        return TRUE;
    }
    if (notifyCode == BN_CLICKED && id == IDC_WEBHOP_USEPROXY) {
        UpdateProxyItems();
        return TRUE;
    }
    return CSetupDlgBase::OnCommand(id, control, notifyCode);
}

void CMPSWebHopSetupDlg::OnOK()
{
    // Texts of disabled edits are saved as well; CredentialsOf leaves them unused while their flag
    // is 0.
    for (const TextItem& item : kTextItems) m_param.*item.field = GetItemText(item.id).substr(0, kMaxText);
    for (const CheckBoxItem& item : kCheckItems) m_param.*item.field = IsItemChecked(item.id) ? 1 : 0;
    EndDialog(IDOK);
}

void CMPSWebHopSetupDlg::UpdateAuthItems()
{
    const bool on = IsItemChecked(IDC_WEBHOP_USEAUTH);
    EnableItem(IDC_WEBHOP_USERNAME, on);
    EnableItem(IDC_WEBHOP_PASSWORD, on);
}

void CMPSWebHopSetupDlg::UpdateProxyItems()
{
    const bool on = IsItemChecked(IDC_WEBHOP_USEPROXY);
    EnableItem(IDC_WEBHOP_PROXYSERVER, on);
    EnableItem(IDC_WEBHOP_PROXYUSERNAME, on);
    EnableItem(IDC_WEBHOP_PROXYPASSWORD, on);
}
