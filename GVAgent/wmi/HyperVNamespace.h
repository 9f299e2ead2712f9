#pragma once
// Which Hyper-V namespace a server publishes its machines in, by the version of its operating system, and the
// connection to it.

#include "WmiMsvmComputerSystem.h"

#include <memory>

// The v2 namespace serves Windows 8.1 / Server 2012 R2 (6.3) and later; 6.0 to 6.2 have only the first one. The
// version text is read as "%u.%u.%u"; fewer than three numbers give E_FAIL.
HRESULT UseHyperVNamespaceV2(const wchar_t* osVersion, bool& v2);

// Reads the server's operating-system version over WMI (with the credentials) and chooses the namespace by it.
HRESULT ChooseHyperVNamespace(const wchar_t* server, const wchar_t* user, const wchar_t* password, bool& v2);

// The Msvm_ComputerSystem class of the server's namespace, connected with the credentials.
HRESULT ConnectHyperV(const wchar_t* server, const wchar_t* user, const wchar_t* password,
                      std::unique_ptr<CWmiMsvmComputerSystem>& system);

// The state to ask for when a machine in `enabledState` is to run: a paused machine is resumed, any other started.
constexpr DWORD RequestedStateForStart(WORD enabledState)
{
    return enabledState == kVmEnabledStatePaused ? kVmRequestedStateResume : kVmRequestedStateRunning;
}
