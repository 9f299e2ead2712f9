// VMCHostVirt.dll: starts Hyper-V virtual machines on a remote server and reports their state, over WMI as the
// current user or with the account its options name.

#include "HyperVController.h"
#include "VMCHostVirtParam.h"
#include "VMCHostVirtResource.h"
#include "VMCHostVirtSetupDlg.h"

#include "PluginFrame/PluginFrame.h"

#include "base/ScopedComInit.h"

namespace {

// {35C62C49-74D0-4AAA-AAEA-7B2BD41E1891}
constexpr GUID kPluginId = {0x35C62C49, 0x74D0, 0x4AAA, {0xAA, 0xEA, 0x7B, 0x2B, 0xD4, 0x1E, 0x18, 0x91}};

// The process's COM security, for the WMI calls that follow. A host (or an earlier call) that set it already leaves
// it as it is.
HRESULT EnsureComSecurity()
{
    HRESULT hr = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                      RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    return hr == RPC_E_TOO_LATE ? S_OK : hr;
}

// The common frame of the two operations: options read, COM for the calling thread and its security, then the body.
template <typename Body>
HRESULT RunOperation(LPCWSTR options, Body&& body)
{
    CVMCHostVirtParam param;
    if (FAILED(param.Read(options))) return E_INVALIDARG;
    ScopedComInit com(COINIT_MULTITHREADED);
    HRESULT hr = EnsureComSecurity();
    if (FAILED(hr)) return hr;
    return body(param);
}

} // namespace

extern "C" {

HRESULT WINAPI VMCGetInfoW(PLUGININFOW* info)
{
    return GetPluginInfo(info, kPluginId);
}

BOOL WINAPI VMCGetMessageW(DWORD code, LPWSTR buffer, DWORD* size)
{
    return GetMessageFromTables(code, buffer, size, {kOwnMessageTable, L"wmiutils.dll"});
}

int WINAPI VMCShowSetupDlgW(HWND owner, LPWSTR options, DWORD cch, DWORD)
{
    return ShowSetupDialog<CVMCHostVirtSetupDlg>(owner, options, cch, IDD_VMCHOSTVIRT_SETUP);
}

HRESULT WINAPI VMCGetOptionValueW(LPCWSTR options, LPCWSTR key, LPWSTR buffer, DWORD cch, DWORD)
{
    if (!key) return E_INVALIDARG;
    return CopyOptionValue(options, key, buffer, cch);
}

HRESULT WINAPI VMCStartupW(const ModuleTarget* target, LPCWSTR options, PluginRequest*)
{
    return GuardedCall([&] {
        if (!target) return E_INVALIDARG;
        return RunOperation(options, [](const CVMCHostVirtParam& param) { return StartHyperVMachine(param); });
    });
}

HRESULT WINAPI VMCGetStateW(const ModuleTarget* target, LPCWSTR options, DWORD* state)
{
    return GuardedCall([&] {
        if (!target || !state) return E_INVALIDARG;
        return RunOperation(options, [state](const CVMCHostVirtParam& param) {
            DWORD read = VmStateUnknown;
            HRESULT hr = GetHyperVMachineState(param, read);
            if (FAILED(hr)) return hr;
            *state = read;
            return S_OK;
        });
    });
}

// The operations this controller does not offer.
HRESULT WINAPI VMCNoopW(const ModuleTarget*, LPCWSTR, PluginRequest*)
{
    return E_NOTIMPL;
}

HRESULT WINAPI VMCTurnOffW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request)
{
    return VMCNoopW(target, options, request);
}

HRESULT WINAPI VMCResetW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request)
{
    return VMCNoopW(target, options, request);
}

HRESULT WINAPI VMCPauseW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request)
{
    return VMCNoopW(target, options, request);
}

HRESULT WINAPI VMCResumeW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request)
{
    return VMCNoopW(target, options, request);
}

HRESULT WINAPI VMCGetPropertyW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request)
{
    return VMCNoopW(target, options, request);
}

} // extern "C"
