#include "GVMGVAgentSetupDlg.h"

#include "GVMGVAgentResource.h"

#include "PluginFrame/PluginFrame.h"
#include "PluginFrame/PluginResource.h"

#include "base/Text.h"

#include <commctrl.h>

namespace {

constexpr UINT kKeyLimit = 128;
constexpr DWORD kMaxPort = 65535;

const GVAgentCommandChoice kPowerOffChoices[] = {
    {IDS_GVAGENT_SHUTDOWN, 1},
    {IDS_GVAGENT_SHUTDOWN_FORCE, 5},
    {IDS_GVAGENT_POWEROFF, 8},
    {IDS_GVAGENT_POWEROFF_FORCE, 12},
};
const GVAgentCommandChoice kRebootChoices[] = {{IDS_GVAGENT_REBOOT, 2}, {IDS_GVAGENT_REBOOT_FORCE, 6}};
const GVAgentCommandChoice kLogoffChoices[] = {{IDS_GVAGENT_LOGOFF, 0}, {IDS_GVAGENT_LOGOFF_FORCE, 4}};
const GVAgentCommandChoice kSuspendChoices[] = {{IDS_GVAGENT_SUSPEND, 16}, {IDS_GVAGENT_SUSPEND_FORCE, 20}};
const GVAgentCommandChoice kHibernateChoices[] = {{IDS_GVAGENT_HIBERNATE, 32}, {IDS_GVAGENT_HIBERNATE_FORCE, 36}};

const GVAgentCommandCombo kCombos[] = {
    {IDC_GVAGENT_PWROFF, &CGVMGVAgentParam::PWROFF, kPowerOffChoices, 4, 3},
    {IDC_GVAGENT_REBOOT, &CGVMGVAgentParam::REBOOT, kRebootChoices, 2, 1},
    {IDC_GVAGENT_LOGOFF, &CGVMGVAgentParam::LOGOFF, kLogoffChoices, 2, 0},
    {IDC_GVAGENT_SUSPEND, &CGVMGVAgentParam::SUSPEND, kSuspendChoices, 2, 0},
    {IDC_GVAGENT_HIBERNATE, &CGVMGVAgentParam::HIBERNATE, kHibernateChoices, 2, 0},
};

} // namespace

const GVAgentCommandCombo* GetGVAgentCommandCombos(size_t& count)
{
    count = sizeof(kCombos) / sizeof(kCombos[0]);
    return kCombos;
}

size_t SelectGVAgentCommandChoice(const GVAgentCommandCombo& combo, DWORD code)
{
    for (size_t i = 0; i < combo.count; ++i) {
        if (combo.choices[i].code == code) return i;
    }
    return combo.fallbackIndex;
}

BOOL CGVMGVAgentSetupDlg::OnInitDialog()
{
    for (const GVAgentCommandCombo& combo : kCombos) {
        HWND box = GetItem(combo.controlId);
        for (size_t i = 0; i < combo.count; ++i) {
            std::wstring text = LoadPluginString(combo.choices[i].stringId);
            LRESULT index = SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            if (index >= 0) SendMessageW(box, CB_SETITEMDATA, static_cast<WPARAM>(index), combo.choices[i].code);
        }
        SendMessageW(box, CB_SETCURSEL, SelectGVAgentCommandChoice(combo, m_param.*combo.member), 0);
    }
    CheckItem(IDC_GVAGENT_RUNASSVC, m_param.RUNASSVC == 1);
    CheckItem(IDC_GVAGENT_USEIPADDR, m_param.USEIPADDR == 1);
    LimitItemText(IDC_GVAGENT_KEY, kKeyLimit);
    SetItemText(IDC_GVAGENT_KEY, m_param.KEY);
    SetItemText(IDC_GVAGENT_PORT, UIntToString(m_param.PORT));
    SetTitleFromString(IDS_PLUGIN_DISPLAYNAME);
    return TRUE;
}

void CGVMGVAgentSetupDlg::OnOK()
{
    CGVMGVAgentParam chosen = m_param;
    for (const GVAgentCommandCombo& combo : kCombos) {
        HWND box = GetItem(combo.controlId);
        LRESULT selection = SendMessageW(box, CB_GETCURSEL, 0, 0);
        if (selection == CB_ERR) return;
        chosen.*combo.member = static_cast<DWORD>(SendMessageW(box, CB_GETITEMDATA, selection, 0));
    }
    chosen.USEIPADDR = IsItemChecked(IDC_GVAGENT_USEIPADDR) ? 1 : 0;
    chosen.RUNASSVC = IsItemChecked(IDC_GVAGENT_RUNASSVC) ? 1 : 0;
    chosen.PORT = ParseULong(GetItemText(IDC_GVAGENT_PORT).c_str());
    chosen.KEY = GetItemText(IDC_GVAGENT_KEY);
    if (chosen.PORT > kMaxPort) {
        ShowWarning(LoadPluginString(IDS_GVAGENT_PORT_RANGE));
        return;
    }
    m_param = std::move(chosen);
    EndDialog(IDOK);
}
