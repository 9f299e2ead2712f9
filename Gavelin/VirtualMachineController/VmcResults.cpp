/*
 * Turns Hyper-V's answers into the host's: a fixed switch for EnabledState, and for
 * RequestStateChange an offset from the first failure code onto the controller's own codes.
 */
#include "VmcResults.h"

#include "wmi/WmiMsvmComputerSystem.h"

VmState VmStateFromEnabledState(DWORD enabledState)
{
    switch (enabledState) {
    case kVmEnabledStateRunning: return VmStateRunning;
    case kVmEnabledStateOff: return VmStateOff;
    case kVmEnabledStatePaused: return VmStatePaused;
    case kVmEnabledStateSaved: return VmStateSaved;
    case kVmEnabledStateStarting: return VmStateStarting;
    case kVmEnabledStateSnapshotting: return VmStateSnapshotting;
    case kVmEnabledStateStopping: return VmStateStopping;
    default: return VmStateUnknown;
    }
}

HRESULT VmcStartResult(DWORD returnValue)
{
    if (returnValue == kVmReturnCompleted || returnValue == kVmReturnJobStarted) return S_OK;
    // Failure n lands at VMC_E_FAILED + (n − first): 32775 gives 0xA0040109, and 32778 gives
    // 0xA004010C.
    if (returnValue >= kVmReturnFirstFailure && returnValue <= kVmReturnLastFailure)
        return VMC_E_FAILED + static_cast<HRESULT>(returnValue - kVmReturnFirstFailure);
    return VMC_E_UNEXPECTED;
}
