#pragma once
// What crosses the boundary between a host program (GUI, console) and a plug-in DLL: the records, the signatures of
// the three export families, their names and ordinals. Both sides include this header; the plug-ins see nothing else
// of the core. Every record has the fixed 32-bit x86 layout that DLLs built elsewhere rely on, checked below.

#include <windows.h>

#include <cstddef>

static_assert(sizeof(void*) == 4, "plug-ins are 32-bit x86 DLLs; the records below have their 32-bit layout");

constexpr DWORD kPluginInfoSize = 1572;

// Filled by the information export. The host sets Size; the plug-in checks it and writes every other field.
struct PLUGININFOW {
    DWORD Size;
    GUID PluginId;
    WCHAR Copyright[128];
    WCHAR FileName[64];
    WCHAR DisplayName[64];
    WCHAR Description[512];
    DWORD VersionMajor;
    DWORD VersionMinor;
    DWORD VersionBuild;
    DWORD VersionRevision;
};

// First argument of MPSSendPacketW. Addresses are IPv4 in host byte order.
struct SenderTarget {
    BYTE MACAddress[6];
    BYTE Padding[2];
    DWORD BroadcastAddress;
    DWORD IPAddress;
};

// First argument of the power-module and controller operations.
struct ModuleTarget {
    DWORD IPAddress;
    BYTE MACAddress[6];
    BYTE Padding[2];
    LPCWSTR HostName;
    DWORD Reserved1;
    DWORD Reserved2;
};

constexpr DWORD kPluginRequestSize = 16;

// Third argument of MPSSendPacketW and VMCStartupW.
struct PluginRequest {
    DWORD Size;
    HANDLE CancelEvent;
    DWORD Reserved1;
    DWORD Reserved2;
};

constexpr DWORD kModuleRequestSize = 28;

// Third argument of the power-module operations. OutputText is allocated by the plug-in and handed back to its
// GVMFreeStringW; OutputLength, when not null, receives the output's length including the terminator.
struct ModuleRequest {
    DWORD Size;
    HANDLE CancelEvent;
    LPCWSTR InputText;
    LPWSTR OutputText;
    DWORD* OutputLength;
    DWORD Reserved1;
    DWORD Reserved2;
};

// Written by VMCGetStateW. Codes 1, 4, 9 and 10 are not produced; only VmStateRunning counts as powered on.
enum VmState : DWORD {
    VmStateUnknown = 0,
    VmStateSaved = 2,
    VmStateStarting = 3,
    VmStateRunning = 5,
    VmStatePaused = 6,
    VmStateSnapshotting = 7,
    VmStateStopping = 8,
    VmStateOff = 11,
};

static_assert(sizeof(GUID) == 16);
static_assert(sizeof(PLUGININFOW) == kPluginInfoSize);
static_assert(offsetof(PLUGININFOW, Size) == 0);
static_assert(offsetof(PLUGININFOW, PluginId) == 4);
static_assert(offsetof(PLUGININFOW, Copyright) == 20);
static_assert(offsetof(PLUGININFOW, FileName) == 276);
static_assert(offsetof(PLUGININFOW, DisplayName) == 404);
static_assert(offsetof(PLUGININFOW, Description) == 532);
static_assert(offsetof(PLUGININFOW, VersionMajor) == 1556);
static_assert(offsetof(PLUGININFOW, VersionMinor) == 1560);
static_assert(offsetof(PLUGININFOW, VersionBuild) == 1564);
static_assert(offsetof(PLUGININFOW, VersionRevision) == 1568);

static_assert(sizeof(SenderTarget) == 16);
static_assert(offsetof(SenderTarget, MACAddress) == 0);
static_assert(offsetof(SenderTarget, BroadcastAddress) == 8);
static_assert(offsetof(SenderTarget, IPAddress) == 12);

static_assert(sizeof(ModuleTarget) == 24);
static_assert(offsetof(ModuleTarget, IPAddress) == 0);
static_assert(offsetof(ModuleTarget, MACAddress) == 4);
static_assert(offsetof(ModuleTarget, HostName) == 12);
static_assert(offsetof(ModuleTarget, Reserved1) == 16);
static_assert(offsetof(ModuleTarget, Reserved2) == 20);

static_assert(sizeof(PluginRequest) == kPluginRequestSize);
static_assert(offsetof(PluginRequest, CancelEvent) == 4);
static_assert(offsetof(PluginRequest, Reserved1) == 8);
static_assert(offsetof(PluginRequest, Reserved2) == 12);

static_assert(sizeof(ModuleRequest) == kModuleRequestSize);
static_assert(offsetof(ModuleRequest, CancelEvent) == 4);
static_assert(offsetof(ModuleRequest, InputText) == 8);
static_assert(offsetof(ModuleRequest, OutputText) == 12);
static_assert(offsetof(ModuleRequest, OutputLength) == 16);
static_assert(offsetof(ModuleRequest, Reserved1) == 20);
static_assert(offsetof(ModuleRequest, Reserved2) == 24);

static_assert(sizeof(VmState) == 4);

// Results of the setup-dialog export.
constexpr int kSetupDialogConfirmed = 1;
constexpr int kSetupDialogCancelled = 2;

// Export signatures, shared by the families where they agree. All use the calling convention of the Windows API.
using PluginGetInfoProc = HRESULT(WINAPI*)(PLUGININFOW* info);
// Nonzero when a text was written; what *size counts (bytes or characters) is each plug-in's own.
using PluginGetMessageProc = BOOL(WINAPI*)(DWORD code, LPWSTR buffer, DWORD* size);
// 1 confirmed (options rewritten), 2 cancelled, 0 or -1 when the dialog could not be shown.
using PluginShowSetupDlgProc = int(WINAPI*)(HWND owner, LPWSTR options, DWORD cch, DWORD reserved);

using MPSSendPacketProc = HRESULT(WINAPI*)(const SenderTarget* target, LPCWSTR options, PluginRequest* request);

using VMCGetOptionValueProc = HRESULT(WINAPI*)(LPCWSTR options, LPCWSTR key, LPWSTR buffer, DWORD cch,
                                               DWORD reserved);
// VMCStartupW, and the operations that take three pointer-sized arguments (Noop, TurnOff, Reset, Pause, Resume,
// GetProperty).
using VMCOperationProc = HRESULT(WINAPI*)(const ModuleTarget* target, LPCWSTR options, PluginRequest* request);
using VMCGetStateProc = HRESULT(WINAPI*)(const ModuleTarget* target, LPCWSTR options, DWORD* state);

using GVMOperationProc = HRESULT(WINAPI*)(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request);
using GVMFreeStringProc = HRESULT(WINAPI*)(LPWSTR text);

// Export names and their fixed ordinals, in ordinal order. The hosts bind by name; the ordinals are what a plug-in's
// .def file gives them.
struct PluginExport {
    const wchar_t* Name;
    WORD Ordinal;
};

constexpr PluginExport kMagicPacketSenderExports[] = {
    {L"MPSGetInfoW", 1}, {L"MPSGetMessageW", 2}, {L"MPSShowSetupDlgW", 3}, {L"MPSSendPacketW", 4},
};

constexpr PluginExport kVirtualMachineControllerExports[] = {
    {L"VMCGetInfoW", 1}, {L"VMCGetMessageW", 2}, {L"VMCShowSetupDlgW", 3}, {L"VMCGetOptionValueW", 4},
    {L"VMCNoopW", 5},    {L"VMCStartupW", 6},    {L"VMCTurnOffW", 7},      {L"VMCResetW", 8},
    {L"VMCPauseW", 9},   {L"VMCResumeW", 10},    {L"VMCGetStateW", 11},    {L"VMCGetPropertyW", 12},
};

constexpr PluginExport kGavelinModuleExports[] = {
    {L"GVMGetInfoW", 1},   {L"GVMGetMessageW", 2},     {L"GVMShowSetupDlgW", 3},  {L"GVMRebootW", 4},
    {L"GVMShutdownW", 5},  {L"GVMLogoffW", 6},         {L"GVMSuspendW", 7},       {L"GVMHibernateW", 8},
    {L"GVMNoopW", 9},      {L"GVMCreateProcessW", 10}, {L"GVMSendMessageW", 11},  {L"GVMGetPropertyW", 12},
    {L"GVMFreeStringW", 13},
};
