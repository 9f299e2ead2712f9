#pragma once
// The controller's answers: Msvm_ComputerSystem's EnabledState as the host's VmState, and RequestStateChange's
// ReturnValue as the controller's own result codes (facility 4, explained by its message table).

#include "plugin/PluginInterface.h"

constexpr HRESULT VMC_E_TRANSITION_STARTED = static_cast<HRESULT>(0xA0040101);
constexpr HRESULT VMC_E_FAILED = static_cast<HRESULT>(0xA0040102);           // ReturnValue 32768
constexpr HRESULT VMC_E_OUT_OF_MEMORY = static_cast<HRESULT>(0xA004010C);    // ReturnValue 32778
constexpr HRESULT VMC_E_UNEXPECTED = static_cast<HRESULT>(0xA004010D);       // any other ReturnValue

// 2 running, 3 off, 32768 paused, 32769 saved, 32770 starting, 32771 snapshotting, 32774 stopping; anything else
// (saving, pausing, resuming, values of later versions) is unknown.
VmState VmStateFromEnabledState(DWORD enabledState);

// The result of a start: 0 and 4096 (the job runs on) are success, 32768 to 32778 their codes, anything else
// VMC_E_UNEXPECTED.
HRESULT VmcStartResult(DWORD returnValue);
