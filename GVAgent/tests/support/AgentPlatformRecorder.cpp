/*
 * Stands in for the agent's platform table in tests: each hook writes one line of text into a
 * shared call list and answers from the test's answers, all guarded by one lock. A test calls
 * AgentPlatformRecorder::Reset with its answers, runs agent code through g_agentPlatform, then
 * reads the recorded lines with AgentPlatformRecorder::Calls. Token queries, token duplication and
 * environment blocks still reach the platform. Process starts reach it only when startProcesses is
 * set.
 */
#include "AgentPlatformRecorder.h"

#include "base/CriticalSection.h"
#include "base/Text.h"

#include <userenv.h>

namespace {

// Guards both g_answers and g_calls; hooks may run on agent threads while the test resets or
// reads.
CriticalSection g_lock;
AgentRecorderAnswers g_answers;
std::vector<std::wstring> g_calls;

void Record(const std::wstring& call)
{
    // Appends in call order, so the list also shows the order in which the agent made its calls.
    ScopedLock lock(g_lock);
    g_calls.push_back(call);
}

AgentRecorderAnswers Answers()
{
    // Returns a copy so the caller can read several fields without holding the lock. Each call
    // takes the lock again, so two calls can see different answers if Reset runs in between.
    ScopedLock lock(g_lock);
    return g_answers;
}

template <typename T>
T Answer(T result)
{
    // Any zero result counts as failure. For example, exitWindowsResult = FALSE returns FALSE with
    // last error ERROR_ACCESS_DENIED under the default failureError.
    if (!result) SetLastError(Answers().failureError);
    return result;
}

// Quotes the text, or writes null without quotes, so an empty string ("") can be told apart from a
// null pointer.
std::wstring Text(const wchar_t* text) { return text ? std::wstring(L"\"") + text + L"\"" : L"null"; }

std::wstring Text(const wchar_t* text, DWORD bytes)
{
    // Takes the length from the byte count rather than a terminator: 10 bytes gives 5 characters,
    // an odd trailing byte is dropped, and embedded nulls are kept.
    return text ? L"\"" + std::wstring(text, bytes / sizeof(wchar_t)) + L"\"" : L"null";
}

// The version query is answered but not recorded.
AgentSystemVersion RecordSystemVersion() { return Answers().version; }

DWORD RecordEnableShutdownPrivilege()
{
    Record(L"EnableShutdownPrivilege");
    // Returns the configured error code directly rather than through SetLastError.
    return Answers().privilegeError;
}

BOOL WINAPI RecordExitWindowsEx(UINT flags, DWORD reason)
{
    Record(Format(L"ExitWindowsEx flags=0x%08X reason=0x%X", flags, reason));
    return Answer(Answers().exitWindowsResult);
}

BOOLEAN WINAPI RecordSetSuspendState(BOOLEAN hibernate, BOOLEAN force, BOOLEAN wakeupEventsDisabled)
{
    Record(Format(L"SetSuspendState hibernate=%d force=%d wakeupEventsDisabled=%d", hibernate, force,
                  wakeupEventsDisabled));
    return Answer(Answers().setSuspendStateResult);
}

BOOL WINAPI RecordSetSystemPowerState(BOOL suspend, BOOL force)
{
    Record(Format(L"SetSystemPowerState suspend=%d force=%d", suspend, force));
    return Answer(Answers().setSystemPowerStateResult);
}

BOOLEAN WINAPI RecordIsSuspendAllowed()
{
    Record(L"IsPwrSuspendAllowed");
    // Recorded under the names IsPwrSuspendAllowed and IsPwrHibernateAllowed rather than the hook
    // names.
    return Answers().suspendAllowed;
}

BOOLEAN WINAPI RecordIsHibernateAllowed()
{
    Record(L"IsPwrHibernateAllowed");
    return Answers().hibernateAllowed;
}

DWORD WINAPI RecordWTSGetActiveConsoleSessionId()
{
    DWORD id = Answers().consoleSessionId;
    Record(Format(L"WTSGetActiveConsoleSessionId -> %ld", static_cast<long>(id)));
    // The no-session value (0xFFFFFFFF) comes with ERROR_SUCCESS as last error. Any other id
    // leaves the last error as it was.
    if (id == 0xFFFFFFFF) SetLastError(ERROR_SUCCESS);
    return id;
}

BOOL WINAPI RecordWTSQueryUserToken(ULONG sessionId, PHANDLE token)
{
    Record(Format(L"WTSQueryUserToken session=%lu", sessionId));
    DWORD error = Answers().queryUserTokenError;
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    // A primary token of this process stands in for the user's: it changes nothing and can start a process.
    HANDLE own = nullptr;
    // If this fails, FALSE comes back with the platform's own last error, not the configured one.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &own)) return FALSE;
    // The caller owns the new token in *token and must close it; the temporary process token is
    // closed on the next line either way.
    BOOL ok = DuplicateTokenEx(own, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, token);
    CloseHandle(own);
    return ok;
}

BOOL WINAPI RecordWTSLogoffSession(HANDLE server, DWORD sessionId, BOOL wait)
{
    Record(Format(L"WTSLogoffSession server=%ls session=%lu wait=%d",
                  server == WTS_CURRENT_SERVER_HANDLE ? L"current" : L"other", sessionId, wait));
    return Answer(Answers().logoffResult);
}

HANDLE WINAPI RecordWTSOpenServerW(LPWSTR serverName)
{
    Record(L"WTSOpenServerW " + Text(serverName));
    // A fixed nonzero value, never opened; RecordWTSCloseServer ignores its handle and only
    // records the call.
    return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x5E5));
}

void WINAPI RecordWTSCloseServer(HANDLE) { Record(L"WTSCloseServer"); }

BOOL WINAPI RecordWTSEnumerateSessionsW(HANDLE server, DWORD, DWORD version, PWTS_SESSION_INFOW* sessions,
                                        DWORD* count)
{
    Record(Format(L"WTSEnumerateSessionsW server=%ls version=%lu",
                  server == WTS_CURRENT_SERVER_HANDLE ? L"current" : L"other", version));
    AgentRecorderAnswers answers = Answers();
    // Failure writes nothing to *sessions or *count.
    if (!answers.enumerateSessionsResult) return Answer(FALSE);
    // One extra value-initialized (zeroed) entry past the end. With an empty session list, a
    // one-entry array still comes back with *count = 0.
    auto* list = new WTS_SESSION_INFOW[answers.sessions.size() + 1]();
    for (size_t i = 0; i < answers.sessions.size(); ++i) {
        list[i].SessionId = answers.sessions[i].id;
        list[i].State = answers.sessions[i].state;
        // Points at a string literal, so freeing the array never touches the names.
        list[i].pWinStationName = const_cast<LPWSTR>(L"Console");
    }
    *sessions = list;
    *count = static_cast<DWORD>(answers.sessions.size());
    return TRUE;
}

void WINAPI RecordWTSFreeMemory(PVOID memory)
{
    Record(L"WTSFreeMemory");
    // Treats any pointer as an array from RecordWTSEnumerateSessionsW, so only memory from that
    // hook may be passed here.
    delete[] static_cast<WTS_SESSION_INFOW*>(memory);
}

BOOL WINAPI RecordWTSSendMessageW(HANDLE, DWORD sessionId, LPWSTR title, DWORD titleBytes, LPWSTR message,
                                  DWORD messageBytes, DWORD style, DWORD timeoutSeconds, DWORD* response, BOOL wait)
{
    Record(Format(L"WTSSendMessageW session=%lu title=%ls (%lu bytes) message=%ls (%lu bytes) style=%lu "
                  L"timeout=%lu wait=%d",
                  sessionId, Text(title, titleBytes).c_str(), titleBytes, Text(message, messageBytes).c_str(),
                  messageBytes, style, timeoutSeconds, wait));
    // Always succeeds, reporting the message as shown asynchronously, whatever wait asks for.
    if (response) *response = IDASYNC;
    return TRUE;
}

DWORD WINAPI RecordWNetAddConnection2W(LPNETRESOURCEW resource, LPCWSTR, LPCWSTR user, DWORD)
{
    Record(L"WNetAddConnection2W " + Text(resource ? resource->lpRemoteName : nullptr) + L" user=" + Text(user));
    return NO_ERROR;
}

DWORD WINAPI RecordWNetCancelConnection2W(LPCWSTR name, DWORD, BOOL force)
{
    Record(L"WNetCancelConnection2W " + Text(name) + Format(L" force=%d", force));
    return NO_ERROR;
}

DWORD RecordWindowStationUserSidLength()
{
    Record(L"GetWindowStationUserSidLength");
    return Answers().windowStationSidLength;
}

int WINAPI RecordMessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type)
{
    Record(L"MessageBoxW " + Text(caption) + L" " + Text(text) + Format(L" type=%u", type));
    return IDOK;
}

BOOL WINAPI RecordGetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID buffer, DWORD size,
                                      PDWORD needed)
{
    // Only linked-token queries are recorded or can be made to fail; every other class goes
    // straight to the platform unrecorded.
    if (kind == TokenLinkedToken) {
        Record(L"GetTokenInformation TokenLinkedToken");
        DWORD error = Answers().linkedTokenError;
        if (error != ERROR_SUCCESS) {
            SetLastError(error);
            return FALSE;
        }
    }
    return GetTokenInformation(token, kind, buffer, size, needed);
}

BOOL WINAPI RecordDuplicateTokenEx(HANDLE token, DWORD access, LPSECURITY_ATTRIBUTES attributes,
                                   SECURITY_IMPERSONATION_LEVEL level, TOKEN_TYPE type, PHANDLE duplicate)
{
    Record(Format(L"DuplicateTokenEx access=0x%08X level=%d type=%d", access, level, type));
    return DuplicateTokenEx(token, access, attributes, level, type, duplicate);
}

BOOL WINAPI RecordCreateEnvironmentBlock(LPVOID* environment, HANDLE token, BOOL inherit)
{
    Record(Format(L"CreateEnvironmentBlock inherit=%d", inherit));
    return CreateEnvironmentBlock(environment, token, inherit);
}

BOOL WINAPI RecordDestroyEnvironmentBlock(LPVOID environment)
{
    Record(L"DestroyEnvironmentBlock");
    return DestroyEnvironmentBlock(environment);
}

std::wstring StartupText(const STARTUPINFOW* startup)
{
    if (!startup) return L"startup=null";
    // Shows hidden only when STARTF_USESHOWWINDOW is set with SW_HIDE, other for any other show
    // value, and default when the flag is absent.
    return Format(L"desktop=%ls show=%ls", startup->lpDesktop ? startup->lpDesktop : L"(none)",
                  (startup->dwFlags & STARTF_USESHOWWINDOW) ? (startup->wShowWindow == SW_HIDE ? L"hidden" : L"other")
                                                            : L"default");
}

// Both process starts: records the call, then starts the process for real when the test asked for it, else answers
// as the test set. `userEnvironment` names a given environment block in the record.
template <typename Start>
BOOL RecordProcessStart(const wchar_t* call, LPWSTR commandLine, BOOL inheritHandles, DWORD flags, LPVOID environment,
                        const wchar_t* userEnvironment, LPCWSTR directory, const STARTUPINFOW* startup,
                        LPPROCESS_INFORMATION process, Start&& start)
{
    // The environment appears as the caller's label when a block is given, and as service when it
    // is null; a null directory also appears as service.
    Record(call + (L" " + Text(commandLine)) +
           Format(L" inherit=%d flags=0x%08X environment=%ls directory=%ls ", inheritHandles, flags,
                  environment ? userEnvironment : L"service", directory ? directory : L"service") +
           StartupText(startup));
    AgentRecorderAnswers answers = Answers();
    // The real call's result, last error and process information pass through untouched.
    if (answers.startProcesses) return start();
    *process = {};
    return Answer(answers.createProcessResult);
}

BOOL WINAPI RecordCreateProcessAsUserW(HANDLE token, LPCWSTR application, LPWSTR commandLine,
                                       LPSECURITY_ATTRIBUTES processAttributes,
                                       LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags,
                                       LPVOID environment, LPCWSTR directory, LPSTARTUPINFOW startup,
                                       LPPROCESS_INFORMATION process)
{
    // Labels a given environment block user, while RecordCreateProcessW labels it other.
    return RecordProcessStart(L"CreateProcessAsUserW", commandLine, inheritHandles, flags, environment, L"user",
                              directory, startup, process, [&] {
                                  return CreateProcessAsUserW(token, application, commandLine, processAttributes,
                                                              threadAttributes, inheritHandles, flags, environment,
                                                              directory, startup, process);
                              });
}

BOOL WINAPI RecordCreateProcessW(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                                 LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags,
                                 LPVOID environment, LPCWSTR directory, LPSTARTUPINFOW startup,
                                 LPPROCESS_INFORMATION process)
{
    return RecordProcessStart(L"CreateProcessW", commandLine, inheritHandles, flags, environment, L"other", directory,
                              startup, process, [&] {
                                  return CreateProcessW(application, commandLine, processAttributes, threadAttributes,
                                                        inheritHandles, flags, environment, directory, startup,
                                                        process);
                              });
}

} // namespace

// Positional initialization, so the order here must follow the member order of AgentPlatform.
const AgentPlatform g_agentPlatform = {
    RecordSystemVersion,
    RecordEnableShutdownPrivilege,
    RecordExitWindowsEx,
    RecordSetSuspendState,
    RecordSetSystemPowerState,
    RecordIsSuspendAllowed,
    RecordIsHibernateAllowed,
    RecordWTSGetActiveConsoleSessionId,
    RecordWTSQueryUserToken,
    RecordWTSLogoffSession,
    RecordWTSOpenServerW,
    RecordWTSCloseServer,
    RecordWTSEnumerateSessionsW,
    RecordWTSFreeMemory,
    RecordWTSSendMessageW,
    RecordWNetAddConnection2W,
    RecordWNetCancelConnection2W,
    RecordWindowStationUserSidLength,
    RecordMessageBoxW,
    RecordGetTokenInformation,
    RecordDuplicateTokenEx,
    RecordCreateEnvironmentBlock,
    RecordDestroyEnvironmentBlock,
    RecordCreateProcessAsUserW,
    RecordCreateProcessW,
};

void AgentPlatformRecorder::Reset(const AgentRecorderAnswers& answers)
{
    ScopedLock lock(g_lock);
    // Sets the answers and clears the calls under one lock, so no hook sees new answers beside old
    // calls.
    g_answers = answers;
    g_calls.clear();
}

std::vector<std::wstring> AgentPlatformRecorder::Calls()
{
    ScopedLock lock(g_lock);
    // A copy taken under the lock: a snapshot that agent threads can keep adding to afterwards.
    return g_calls;
}
