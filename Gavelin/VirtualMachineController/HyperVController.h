#pragma once
// What the controller does with a machine on a Hyper-V server, on the calling thread: the namespace chosen by the
// server's version, the connection as the options say, the machine found by its display name.

#include "VMCHostVirtParam.h"

#include "wmi/WmiMsvmComputerSystem.h"

#include <memory>

// Connects to the options' server and reads the machine. An empty SERVER is refused with WBEM_E_INVALID_PARAMETER
// before anything connects: the controller serves remote servers only; an empty VMNAME is E_INVALIDARG, also before
// anything connects. WBEM_E_NOT_FOUND when no machine has the name; every other failure as WMI gave it.
HRESULT ReadHyperVMachine(const CVMCHostVirtParam& param, std::unique_ptr<CWmiMsvmComputerSystem>& system,
                          VmSystemInfo& info);

// The machine's state as the host sees it.
HRESULT GetHyperVMachineState(const CVMCHostVirtParam& param, DWORD& state);
// Starts the machine, or resumes it when it is paused; the job Hyper-V starts is not awaited.
HRESULT StartHyperVMachine(const CVMCHostVirtParam& param);
