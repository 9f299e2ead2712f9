#pragma once
#include "WmiBase.h"

#include <string>

// EnabledState values of Msvm_ComputerSystem that the callers tell apart.
constexpr WORD kVmEnabledStateRunning = 2;
constexpr WORD kVmEnabledStateOff = 3;
constexpr WORD kVmEnabledStatePaused = 32768;
constexpr WORD kVmEnabledStateSaved = 32769;
constexpr WORD kVmEnabledStateStarting = 32770;
constexpr WORD kVmEnabledStateSnapshotting = 32771;
constexpr WORD kVmEnabledStateStopping = 32774;

// RequestStateChange's RequestedState for starting a machine, and for resuming a paused one.
constexpr DWORD kVmRequestedStateRunning = 2;
constexpr DWORD kVmRequestedStateResume = 32777;

// RequestStateChange's ReturnValue: done, and accepted as a job that runs on.
constexpr DWORD kVmReturnCompleted = 0;
constexpr DWORD kVmReturnJobStarted = 4096;
// Its documented failures, from 32768 (failed) to 32778 (out of memory); callers map them to codes of their own in
// this order, and every other value to one code for the unexpected.
constexpr DWORD kVmReturnFirstFailure = 32768;
constexpr DWORD kVmReturnLastFailure = 32778;

struct VmSystemInfo {
    std::wstring Name;         // the machine's id (a GUID text)
    std::wstring ElementName;  // the display name
    std::wstring Description;
    WORD EnabledState = 0;
};

// Hyper-V's Msvm_ComputerSystem in "\root\virtualization" (up to Windows 8 / Server 2012); the v2 class below serves
// the later namespace. A machine is found by its display name.
class CWmiMsvmComputerSystem : public CWmiBase {
public:
    CWmiMsvmComputerSystem();

    // The first machine the server returns with that display name: S_OK with it, S_FALSE and none when there is
    // none. E_INVALIDARG for a null or empty name.
    HRESULT FindVm(const wchar_t* name, ComPtr<IWbemClassObject>& vm);
    // WBEM_E_NOT_FOUND when no machine has that name. `info` changes only when every property was read.
    HRESULT GetVmInfo(const wchar_t* name, VmSystemInfo& info);
    // Asks the machine for a state and hands back RequestStateChange's ReturnValue. The job the server may start is
    // not awaited. WBEM_E_NOT_FOUND when no machine has that name.
    HRESULT RequestVmState(const wchar_t* name, DWORD requestedState, DWORD& returnValue);

protected:
    explicit CWmiMsvmComputerSystem(std::wstring ns);
};

// Msvm_ComputerSystem in "\root\virtualization\v2" (Windows 8.1 / Server 2012 R2 and later).
class CWmiMsvmComputerSystemV2 : public CWmiMsvmComputerSystem {
public:
    CWmiMsvmComputerSystemV2();
};
