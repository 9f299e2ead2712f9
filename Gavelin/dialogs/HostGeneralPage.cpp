#include "HostGeneralPage.h"

#include "DialogIcon.h"
#include "ErrorMessageBox.h"
#include "HostPropertySheet.h"
#include "HostSheetRules.h"
#include "ModuleAboutDlg.h"
#include "res/Resource.h"
#include "res/WindowMessages.h"
#include "ui/GuiApp.h"

#include "plugin/PluginManagerSet.h"
#include "store/GavelinDB.h"
#include "model/ResultCodes.h"

#include <commctrl.h>

namespace {

constexpr UINT kTextLimit = 256;
constexpr UINT kFolderPathFailure = 13017;
constexpr UINT kMacNotFound = 13022;
constexpr UINT kNoHostName = 14001;
constexpr UINT kNoDisplayName = 14000;
// How often the page looks for a lookup's answer whose notice was lost.
constexpr DWORD kLostAnswerCheckMs = 1000;

}  // namespace

CHostGeneralPage::CHostGeneralPage(CHostPropertySheet& sheet, UINT templateId)
    : CHostPropertyPage(templateId, sheet)
{
    // One host only: the several-hosts page binds its own table.
    if (sheet.GetHosts().size() == 1) BindFields(Fields(), std::span<CHost>(sheet.GetHosts()));
}

FieldTable<CHost> CHostGeneralPage::Fields()
{
    // The host name is checked before the name: an empty sheet asks for the host name first. A host's address, mask
    // or broadcast address of 0 is none, a field left blank (a broadcast address of 0 takes the default sender entry).
    return {
        TextField(IDC_HOST_NAME, &CHost::HostName).Limit(kTextLimit).Check(HasText, kNoHostName),
        TextField(IDC_DISPLAY_NAME, &CHost::DisplayName).Limit(kTextLimit).Check(HasText, kNoDisplayName),
        TextField(IDC_COMMENT, &CHost::Comment).Limit(kTextLimit),
        IpAddressField(IDC_IP_ADDRESS, &CHost::IPAddress, IDS_INCOMPLETE_IP_ADDRESS).ZeroShowsBlank(),
        IpAddressField(IDC_SUBNET_MASK, &CHost::SubnetMask, IDS_INCOMPLETE_IP_ADDRESS).ZeroShowsBlank(),
        IpAddressField(IDC_BROADCAST_ADDRESS, &CHost::BroadcastAddress, IDS_INCOMPLETE_IP_ADDRESS).ZeroShowsBlank(),
    };
}

void CHostGeneralPage::FillModules()
{
    std::vector<CPluginLibrary*> plugins;
    if (CPluginManagerSet* set = Context().Plugins) {
        std::vector<CGavelinModule*> modules;
        set->ModuleManager.GetAll(modules);
        plugins.assign(modules.begin(), modules.end());
    }
    m_modules.Fill(m_hWnd, IDC_MODULE, plugins);
}

BOOL CHostGeneralPage::OnInitDialog()
{
    m_icon = SetDialogIcon(m_hWnd, IDC_HOST_ICON, IDI_ACTION_RUNNING);
    for (int id : {IDC_COMMENT, IDC_HOST_NAME, IDC_DISPLAY_NAME}) LimitItemText(id, kTextLimit);
    if (Hosts().size() != 1) return FALSE;
    const CHost& host = Hosts()[0];
    m_folderId = Context().CurrentFolderId;
    FillModules();
    m_modules.SelectNone();
    SetIpAddress(IDC_BROADCAST_ADDRESS, 0xFFFFFFFF);
    m_mac.Attach(GetItem(IDC_MAC_ADDRESS));
    m_macLookup.Bind(m_hWnd, WM_MAC_LOOKUP_DONE);
    if (ShowHostValues()) {
        m_folderId = host.FolderId;
        CDialog::OnInitDialog();
        m_mac.SetAddress(host.MACAddress);
        m_modules.Select(host.ModuleId, host.ModuleOption);
    }
    ShowFolderPath();
    OnAddressChanged();
    return TRUE;
}

void CHostGeneralPage::ShowFolderPath()
{
    std::wstring path;
    CGavelinDB* store = Context().Store;
    HRESULT hr = store ? store->GetFolderPath(m_folderId, path) : E_DATABASE_NOT_AVAILABLE;
    if (FAILED(hr)) {
        ShowErrorMessage(m_hWnd, kFolderPathFailure, hr);
        path.clear();
    }
    SetItemText(IDC_FOLDER_PATH, path);
}

bool CHostGeneralPage::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    switch (id) {
    case IDC_MODULE_SETUP:
        if (notifyCode != BN_CLICKED) return false;
        OnModuleSetup();
        return true;
    case IDC_MODULE_ABOUT:
        if (notifyCode != BN_CLICKED) return false;
        OnModuleAbout();
        return true;
    case IDC_GET_MAC_ADDRESS:
        if (notifyCode != BN_CLICKED) return false;
        OnGetMacAddress();
        return true;
    case IDC_HOST_NAME:
    case IDC_IP_ADDRESS:
    case IDC_MAC_ADDRESS:
        if (notifyCode == EN_CHANGE) OnLookupInputEdited();
        break;
    default:
        break;
    }
    return CHostPropertyPage::OnCommand(id, notifyCode, control);
}

void CHostGeneralPage::OnAddressChanged()
{
    const bool address = SendDlgItemMessageW(m_hWnd, IDC_IP_ADDRESS, IPM_ISBLANK, 0, 0) == 0;
    const bool enabled =
        !m_macLookup.IsRunning() && (address || GetWindowTextLengthW(GetItem(IDC_HOST_NAME)) > 0);
    HWND button = GetItem(IDC_GET_MAC_ADDRESS);
    // A disabled button keeps no focus: the keyboard would be left with nowhere to go.
    if (!enabled && GetFocus() == button) SetFocus(m_mac.m_hWnd);
    EnableItem(IDC_GET_MAC_ADDRESS, enabled);
}

void CHostGeneralPage::OnLookupInputEdited()
{
    // The user has moved on: the running lookup asked about a name or address the page no longer holds, or its answer
    // would write over a MAC address just typed, and its failure would speak of an address no longer in the field.
    // The button asks again at once.
    m_macLookup.GiveUp();
    OnAddressChanged();
}

void CHostGeneralPage::OnGetMacAddress()
{
    if (m_macLookup.IsRunning()) return;
    const std::wstring hostName = GetItemText(IDC_HOST_NAME);
    DWORD address = 0;
    // The address counts only with all four fields filled.
    const bool complete = SendDlgItemMessageW(m_hWnd, IDC_IP_ADDRESS, IPM_GETADDRESS, 0,
                                              reinterpret_cast<LPARAM>(&address)) == 4;
    const HRESULT hr = m_macLookup.Start(GetMacQueries(), complete, address, hostName);
    if (FAILED(hr)) {
        ShowErrorMessage(m_hWnd, kMacNotFound, hr);
        return;
    }
    // The button waits for the answer; everything else on the sheet goes on answering.
    OnAddressChanged();
    WatchLostMacAnswer();
}

void CHostGeneralPage::WatchLostMacAnswer()
{
    After(kLostAnswerCheckMs, [this] {
        if (!m_macLookup.IsRunning()) return;
        MacLookupAnswer answer;
        if (m_macLookup.TakeLostAnswer(answer)) {
            OnMacLookupAnswer(answer);
            return;
        }
        WatchLostMacAnswer();
    });
}

void CHostGeneralPage::OnMacLookupAnswer(const MacLookupAnswer& answer)
{
    OnAddressChanged();
    if (!answer.Found) {
        ShowErrorMessage(GetAnswerBoxOwner(m_hWnd), kMacNotFound, S_OK);
        return;
    }
    m_mac.SetAddress(answer.Mac);
}

INT_PTR CHostGeneralPage::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MAC_LOOKUP_DONE) {
        MacLookupAnswer answer;
        if (m_macLookup.TakeAnswer(answer)) OnMacLookupAnswer(answer);
        return TRUE;
    }
    return CHostPropertyPage::DialogProc(message, wParam, lParam);
}

void CHostGeneralPage::OnDestroy()
{
    // The sheet goes (OK, Cancel, closing) with the lookup under way: its answer is for nobody now.
    m_macLookup.GiveUp();
    m_macLookup.Bind(nullptr, 0);
    CHostPropertyPage::OnDestroy();
}

bool CHostGeneralPage::CheckMacAddress()
{
    if (m_mac.GetEntry() != MacEntry::Partial) return true;
    ShowMessage(IDS_INCOMPLETE_MAC_ADDRESS);
    m_mac.FocusFirstEmptyBox();
    return false;
}

void CHostGeneralPage::OnModuleSetup()
{
    m_modules.RunSetup(m_hWnd);
}

void CHostGeneralPage::OnModuleAbout()
{
    PLUGININFOW info;
    if (!m_modules.GetSelected(info)) return;
    CModuleAboutDlg dialog(m_hWnd);
    dialog.PluginInfo = &info;
    dialog.DoModal();
}

BOOL CHostGeneralPage::OnApply()
{
    if (Hosts().size() != 1 || GetComboSelection(IDC_MODULE) < 0) return FALSE;
    // Every check before anything is written: the table's (names, then addresses), then the MAC address.
    if (!CheckFields() || !CheckMacAddress()) return FALSE;
    if (!CHostPropertyPage::OnApply()) return FALSE;
    CHost& host = Hosts()[0];
    host.FolderId = m_folderId;
    m_mac.GetAddress(host.MACAddress);
    CPluginChoice::Apply(m_modules.Resolve(), host.ModuleId, host.ModuleOption);
    return TRUE;
}
