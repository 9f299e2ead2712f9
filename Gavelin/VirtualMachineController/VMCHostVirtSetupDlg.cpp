/*
 * Setup dialog for the controller's options. One table ties each edit to a CVMCHostVirtParam
 * member, so filling the edits, reading them back and the connection test all use the same four
 * pairs. m_param is shown on init and replaced only on OK. The connection test reads the edits as
 * they stand.
 */
#include "VMCHostVirtSetupDlg.h"

#include "HyperVController.h"
#include "VMCHostVirtResource.h"

#include "PluginFrame/PluginFrame.h"
#include "PluginFrame/PluginResource.h"

#include "base/ErrorText.h"
#include "base/Text.h"

#include <vector>

namespace {

constexpr UINT kTextLimit = 256;

struct TextControl {
    int id;
    std::wstring CVMCHostVirtParam::*member;
};

constexpr TextControl kControls[] = {
    {IDC_VMCHOSTVIRT_SERVER, &CVMCHostVirtParam::SERVER},
    {IDC_VMCHOSTVIRT_VMNAME, &CVMCHostVirtParam::VMNAME},
    {IDC_VMCHOSTVIRT_UID, &CVMCHostVirtParam::UID},
    {IDC_VMCHOSTVIRT_PWD, &CVMCHostVirtParam::PWD},
};

} // namespace

BOOL CVMCHostVirtSetupDlg::OnInitDialog()
{
    SetTitleFromString(IDS_PLUGIN_DISPLAYNAME);
    for (const TextControl& control : kControls) {
        LimitItemText(control.id, kTextLimit);
        SetItemText(control.id, m_param.*control.member);
    }
    return TRUE;
}

CVMCHostVirtParam CVMCHostVirtSetupDlg::ReadControls() const
{
    CVMCHostVirtParam param;
    for (const TextControl& control : kControls) param.*control.member = GetItemText(control.id);
    return param;
}

void CVMCHostVirtSetupDlg::OnOK()
{
    // Only OK copies the edits into m_param; cancelling leaves it, and so the saved options, as
    // loaded.
    m_param = ReadControls();
    EndDialog(IDOK);
}

BOOL CVMCHostVirtSetupDlg::OnCommand(UINT id, HWND control, UINT notifyCode)
{
    if (id == IDC_VMCHOSTVIRT_TEST && notifyCode == BN_CLICKED) {
        TestConnection();
        return TRUE;
    }
    return CSetupDlgBase::OnCommand(id, control, notifyCode);
}

std::wstring CVMCHostVirtSetupDlg::ConnectionTestText(HRESULT result)
{
    const DWORD code = static_cast<DWORD>(result);
    std::wstring text;
    const std::wstring own = GetPluginPath();
    // The plugin's own message table is tried first, then the WMI library's; a code neither
    // explains, such as WBEM_E_NOT_FOUND, ends as string 2000 with the code in hex, 0x80041002.
    if (!own.empty() && GetErrorText(code, text, own.c_str())) return text;
    if (GetErrorText(code, text, L"wmiutils.dll")) return text;
    return Format(LoadPluginString(IDS_VMCHOSTVIRT_TEST_FAILED).c_str(), code);
}

void CVMCHostVirtSetupDlg::TestConnection()
{
    // Runs on the dialog's thread, in the COM apartment the host set up for it; WMI may take a while to answer.
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    std::unique_ptr<CWmiMsvmComputerSystem> system;
    VmSystemInfo info;
    const HRESULT result = ReadHyperVMachine(ReadControls(), system, info);
    // The machine object is released before the box opens, so no WMI reference is held while the
    // box waits.
    system.reset();
    SetCursor(previous);

    std::vector<wchar_t> title(GetWindowTextLengthW(m_hWnd) + 1);
    GetWindowTextW(m_hWnd, title.data(), static_cast<int>(title.size()));
    // Only S_OK gets the information icon; any other result, success codes included, shows the
    // warning icon.
    MessageBoxW(m_hWnd, ConnectionTestText(result).c_str(), title.data(),
                MB_OK | (result == S_OK ? MB_ICONINFORMATION : MB_ICONWARNING));
}
