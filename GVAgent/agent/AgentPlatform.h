#pragma once
#include <windows.h>
#include <wtsapi32.h>
#include <winnetwk.h>

// The platform calls of the agent's commands that act on the machine, its sessions or its processes, reached only
// through this table. gvagentsvccore does not define it: GVAgentSvc links the real table (library gvagentplatform),
// test programs link a recorder instead, so no test can shut down, log off or suspend the machine it runs on.

// The system generations the commands tell apart.
struct AgentSystemVersion {
    bool nt = true;                 // NT family
    bool xpOrLater = true;          // 5.1 and later
    bool vistaOrLater = true;       // 6.0 and later
    bool terminalServices = true;   // the terminal-services suite (what matters before 5.1)
};

struct AgentPlatform {
    AgentSystemVersion (*GetSystemVersion)();
    // Enables SeShutdownPrivilege in the process token: 0 or a Win32 error code.
    DWORD (*EnableShutdownPrivilege)();

    BOOL(WINAPI* ExitWindowsEx)(UINT flags, DWORD reason);
    BOOLEAN(WINAPI* SetSuspendState)(BOOLEAN hibernate, BOOLEAN force, BOOLEAN wakeupEventsDisabled);
    BOOL(WINAPI* SetSystemPowerState)(BOOL suspend, BOOL force);
    BOOLEAN(WINAPI* IsSuspendAllowed)();
    BOOLEAN(WINAPI* IsHibernateAllowed)();

    // Sessions. Functions the system lacks fail with ERROR_PROC_NOT_FOUND (the console session id: 0xFFFFFFFF).
    DWORD(WINAPI* WTSGetActiveConsoleSessionId)();
    BOOL(WINAPI* WTSQueryUserToken)(ULONG sessionId, PHANDLE token);
    BOOL(WINAPI* WTSLogoffSession)(HANDLE server, DWORD sessionId, BOOL wait);
    HANDLE(WINAPI* WTSOpenServerW)(LPWSTR serverName);
    void(WINAPI* WTSCloseServer)(HANDLE server);
    BOOL(WINAPI* WTSEnumerateSessionsW)(HANDLE server, DWORD reserved, DWORD version, PWTS_SESSION_INFOW* sessions,
                                        DWORD* count);
    void(WINAPI* WTSFreeMemory)(PVOID memory);
    BOOL(WINAPI* WTSSendMessageW)(HANDLE server, DWORD sessionId, LPWSTR title, DWORD titleBytes, LPWSTR message,
                                  DWORD messageBytes, DWORD style, DWORD timeoutSeconds, DWORD* response, BOOL wait);
    DWORD(WINAPI* WNetAddConnection2W)(LPNETRESOURCEW resource, LPCWSTR password, LPCWSTR user, DWORD flags);
    DWORD(WINAPI* WNetCancelConnection2W)(LPCWSTR name, DWORD flags, BOOL force);
    // Length of the user SID of the service's window station: 0 when nobody is logged on (systems before 5.1).
    DWORD (*GetWindowStationUserSidLength)();
    // The message box of systems before 5.1 without terminal services.
    int(WINAPI* MessageBoxW)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

    // Tokens, environments and processes.
    BOOL(WINAPI* GetTokenInformation)(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID buffer, DWORD size,
                                      PDWORD needed);
    BOOL(WINAPI* DuplicateTokenEx)(HANDLE token, DWORD access, LPSECURITY_ATTRIBUTES attributes,
                                   SECURITY_IMPERSONATION_LEVEL level, TOKEN_TYPE type, PHANDLE duplicate);
    BOOL(WINAPI* CreateEnvironmentBlock)(LPVOID* environment, HANDLE token, BOOL inherit);
    BOOL(WINAPI* DestroyEnvironmentBlock)(LPVOID environment);
    BOOL(WINAPI* CreateProcessAsUserW)(HANDLE token, LPCWSTR application, LPWSTR commandLine,
                                       LPSECURITY_ATTRIBUTES processAttributes, LPSECURITY_ATTRIBUTES threadAttributes,
                                       BOOL inheritHandles, DWORD flags, LPVOID environment, LPCWSTR directory,
                                       LPSTARTUPINFOW startup, LPPROCESS_INFORMATION process);
    BOOL(WINAPI* CreateProcessW)(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                                 LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags,
                                 LPVOID environment, LPCWSTR directory, LPSTARTUPINFOW startup,
                                 LPPROCESS_INFORMATION process);
};

extern const AgentPlatform g_agentPlatform;
