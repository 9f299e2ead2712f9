// The real platform table of the agent. Only GVAgentSvc links this library; never a test program.
#include "agent/AgentPlatform.h"

#include "base/Privilege.h"

#include <powrprof.h>
#include <userenv.h>

#include <string>

namespace {

// Reduces the reported version to the flags the agent checks. If GetVersionExW fails, the result
// keeps its default-constructed flags.
AgentSystemVersion RealSystemVersion()
{
    OSVERSIONINFOEXW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    AgentSystemVersion result;
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version))) return result;
    result.nt = version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    // Version 5.1 and later: 5.0 is excluded, while 5.2 and 6.0 are included.
    result.xpOrLater = version.dwMajorVersion > 5 || (version.dwMajorVersion == 5 && version.dwMinorVersion >= 1);
    result.vistaOrLater = version.dwMajorVersion >= 6;
    result.terminalServices = (version.wSuiteMask & VER_SUITE_TERMINAL) != 0;
    return result;
}

DWORD EnableRealShutdownPrivilege() { return EnablePrivilege(SE_SHUTDOWN_NAME); }

// A function of a system library, looked up at run time: systems before 5.1 lack the session functions. The library
// is named by its full path, so that no DLL of that name beside the program is loaded instead; it stays loaded.
FARPROC SystemProc(const wchar_t* library, const char* name)
{
    wchar_t folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // A zero length means the call failed, and a length of MAX_PATH or more means the folder did
    // not fit in the buffer.
    if (length == 0 || length >= MAX_PATH) return nullptr;
    std::wstring path = std::wstring(folder) + L"\\" + library;
    // A library that is already loaded is used as it is, so LoadLibraryW runs only when the module
    // is not yet present; neither path ever frees the module.
    HMODULE module = GetModuleHandleW(path.c_str());
    if (!module) module = LoadLibraryW(path.c_str());
    return module ? GetProcAddress(module, name) : nullptr;
}

template <typename F>
F Lookup(const wchar_t* library, const char* name)
{
    // The cast passes through void* to turn the FARPROC into the requested function type.
    return reinterpret_cast<F>(reinterpret_cast<void*>(SystemProc(library, name)));
}

DWORD WINAPI RealWTSGetActiveConsoleSessionId()
{
    // The function is looked up once per process, under the lock for local statics. If it is
    // missing, the pointer stays null and every call fails in the same way.
    static const auto proc = Lookup<DWORD(WINAPI*)()>(L"kernel32.dll", "WTSGetActiveConsoleSessionId");
    if (!proc) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        // 0xFFFFFFFF is also what the function itself returns when no session is attached to the
        // console, so callers see a single failure value.
        return 0xFFFFFFFF;
    }
    return proc();
}

BOOL WINAPI RealWTSQueryUserToken(ULONG sessionId, PHANDLE token)
{
    static const auto proc = Lookup<BOOL(WINAPI*)(ULONG, PHANDLE)>(L"wtsapi32.dll", "WTSQueryUserToken");
    if (!proc) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return proc(sessionId, token);
}

BOOL WINAPI RealWTSLogoffSession(HANDLE server, DWORD sessionId, BOOL wait)
{
    static const auto proc = Lookup<BOOL(WINAPI*)(HANDLE, DWORD, BOOL)>(L"wtsapi32.dll", "WTSLogoffSession");
    if (!proc) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return proc(server, sessionId, wait);
}

DWORD RealWindowStationUserSidLength()
{
    DWORD needed = 0;
    // The call is made with no buffer only to learn the needed size. Its failure is expected and
    // ignored, and the function returns the SID's length, or zero when there is none.
    GetUserObjectInformationW(GetProcessWindowStation(), UOI_USER_SID, nullptr, 0, &needed);
    return needed;
}

} // namespace

// The table is filled by position, so each entry must stay in the order of AgentPlatform's
// members.
const AgentPlatform g_agentPlatform = {
    RealSystemVersion,
    EnableRealShutdownPrivilege,
    ExitWindowsEx,
    SetSuspendState,
    SetSystemPowerState,
    IsPwrSuspendAllowed,
    IsPwrHibernateAllowed,
    RealWTSGetActiveConsoleSessionId,
    RealWTSQueryUserToken,
    RealWTSLogoffSession,
    WTSOpenServerW,
    WTSCloseServer,
    WTSEnumerateSessionsW,
    WTSFreeMemory,
    WTSSendMessageW,
    WNetAddConnection2W,
    WNetCancelConnection2W,
    RealWindowStationUserSidLength,
    MessageBoxW,
    GetTokenInformation,
    DuplicateTokenEx,
    CreateEnvironmentBlock,
    DestroyEnvironmentBlock,
    CreateProcessAsUserW,
    CreateProcessW,
};
