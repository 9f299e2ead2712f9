/*
 * Reads and starts a virtual machine on a named host through WMI. ReadHyperVMachine checks the
 * parameters, connects, and fetches the machine's info; both public functions go through it. One
 * maps the machine's enabled state to a VM state. The other requests a start state chosen from
 * that enabled state and turns WMI's return value into the result.
 */
#include "HyperVController.h"

#include "VmcResults.h"

#include "wmi/HyperVNamespace.h"

HRESULT ReadHyperVMachine(const CVMCHostVirtParam& param, std::unique_ptr<CWmiMsvmComputerSystem>& system,
                          VmSystemInfo& info)
{
    // WMI would take an empty server for this computer.
    if (param.SERVER.empty()) return static_cast<HRESULT>(WBEM_E_INVALID_PARAMETER);
    if (param.VMNAME.empty()) return E_INVALIDARG;
    const wchar_t* user = param.UID.empty() ? nullptr : param.UID.c_str();
    // The password is passed only when a user id is given; otherwise both are null.
    const wchar_t* password = param.UID.empty() ? nullptr : param.PWD.c_str();
    HRESULT hr = ConnectHyperV(param.SERVER.c_str(), user, password, system);
    if (FAILED(hr)) return hr;
    return system->GetVmInfo(param.VMNAME.c_str(), info);
}

HRESULT GetHyperVMachineState(const CVMCHostVirtParam& param, DWORD& state)
{
    std::unique_ptr<CWmiMsvmComputerSystem> system;
    VmSystemInfo info;
    HRESULT hr = ReadHyperVMachine(param, system, info);
    if (FAILED(hr)) return hr;
    state = VmStateFromEnabledState(info.EnabledState);
    return S_OK;
}

HRESULT StartHyperVMachine(const CVMCHostVirtParam& param)
{
    std::unique_ptr<CWmiMsvmComputerSystem> system;
    VmSystemInfo info;
    HRESULT hr = ReadHyperVMachine(param, system, info);
    if (FAILED(hr)) return hr;
    DWORD returnValue = 0;
    // The requested state depends on the current enabled state, which is why the machine is read
    // before the request.
    hr = system->RequestVmState(param.VMNAME.c_str(), RequestedStateForStart(info.EnabledState), returnValue);
    if (FAILED(hr)) return hr;
    return VmcStartResult(returnValue);
}
