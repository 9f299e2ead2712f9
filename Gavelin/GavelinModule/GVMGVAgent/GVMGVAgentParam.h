#pragma once
#include <windows.h>

#include <string>

// The agent power module's settings, kept as the option string of a host (its ModuleOption).
class CGVMGVAgentParam {
public:
    static constexpr DWORD kDefaultPort = 8147;

    DWORD PWROFF = 12;      // command code of GVMShutdownW: power off, forced
    DWORD REBOOT = 6;       // GVMRebootW: restart, forced
    DWORD LOGOFF = 4;       // GVMLogoffW: log off, forced
    DWORD SUSPEND = 16;     // GVMSuspendW: sleep
    DWORD HIBERNATE = 32;   // GVMHibernateW: hibernate
    DWORD USEIPADDR = 0;    // 1: connect to the target's IP address, 0: to its host name
    DWORD RUNASSVC = 0;     // 1: GVMCreateProcessW starts programs hidden in the agent's own context
    DWORD PORT = kDefaultPort;
    std::wstring KEY;       // key code shared with the agent

    // A missing or non-numeric number keeps its value, a missing KEY becomes empty. E_INVALIDARG when the text
    // cannot be read.
    HRESULT Read(const wchar_t* options);
    // All nine keys, numbers as "%u".
    HRESULT Write(std::wstring& options) const;

    USHORT Port() const { return static_cast<USHORT>(PORT & 0xFFFF); }
};
