/*
 * Groups the exports by prefix: MPS for senders, VMC for controllers and GVM for power modules.
 * Each group follows the ordinal order of its table in PluginInterface.h, and extern "C" keeps C++
 * name mangling off the names.
 */
#pragma once
// Declarations of every export a plug-in may define, so that a plug-in whose definition strays from the interface
// fails to compile instead of corrupting the host's stack. Plug-ins include this; hosts bind through the typedefs of
// PluginInterface.h and never call these names directly.

#include "PluginInterface.h"

extern "C" {

// The four sender exports; SendPacket takes the sender's own target record, with the MAC address
// before the IPv4 addresses.
HRESULT WINAPI MPSGetInfoW(PLUGININFOW* info);
BOOL WINAPI MPSGetMessageW(DWORD code, LPWSTR buffer, DWORD* size);
int WINAPI MPSShowSetupDlgW(HWND owner, LPWSTR options, DWORD cch, DWORD reserved);
// Its request record holds only a size and a cancel event and has no output field.
HRESULT WINAPI MPSSendPacketW(const SenderTarget* target, LPCWSTR options, PluginRequest* request);

HRESULT WINAPI VMCGetInfoW(PLUGININFOW* info);
BOOL WINAPI VMCGetMessageW(DWORD code, LPWSTR buffer, DWORD* size);
int WINAPI VMCShowSetupDlgW(HWND owner, LPWSTR options, DWORD cch, DWORD reserved);
HRESULT WINAPI VMCGetOptionValueW(LPCWSTR options, LPCWSTR key, LPWSTR buffer, DWORD cch, DWORD reserved);
// The VMC operations take the shared ModuleTarget but the smaller PluginRequest, unlike the GVM
// operations below.
HRESULT WINAPI VMCNoopW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request);
HRESULT WINAPI VMCStartupW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request);
HRESULT WINAPI VMCTurnOffW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request);
HRESULT WINAPI VMCResetW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request);
HRESULT WINAPI VMCPauseW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request);
HRESULT WINAPI VMCResumeW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request);
// Of the VMC operations, only GetState writes a DWORD state, a VmState code, in place of taking a
// request record.
HRESULT WINAPI VMCGetStateW(const ModuleTarget* target, LPCWSTR options, DWORD* state);
HRESULT WINAPI VMCGetPropertyW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request);

HRESULT WINAPI GVMGetInfoW(PLUGININFOW* info);
BOOL WINAPI GVMGetMessageW(DWORD code, LPWSTR buffer, DWORD* size);
int WINAPI GVMShowSetupDlgW(HWND owner, LPWSTR options, DWORD cch, DWORD reserved);
// The GVM operations use ModuleRequest, whose OutputText the plug-in allocates and the host hands
// back to GVMFreeStringW.
HRESULT WINAPI GVMRebootW(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request);
HRESULT WINAPI GVMShutdownW(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request);
HRESULT WINAPI GVMLogoffW(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request);
HRESULT WINAPI GVMSuspendW(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request);
HRESULT WINAPI GVMHibernateW(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request);
HRESULT WINAPI GVMNoopW(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request);
HRESULT WINAPI GVMCreateProcessW(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request);
HRESULT WINAPI GVMSendMessageW(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request);
HRESULT WINAPI GVMGetPropertyW(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request);
// Frees an OutputText returned by one of the same plug-in's GVM operations.
HRESULT WINAPI GVMFreeStringW(LPWSTR text);

} // extern "C"
