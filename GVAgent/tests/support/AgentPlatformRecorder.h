#pragma once
#include "agent/AgentPlatform.h"

#include <string>
#include <vector>

// The agent platform table of test programs: every call that would act on the machine, a session or a process is
// written down as text ("ExitWindowsEx flags=0x00000005 reason=0x0") and answered as the test configured. Nothing
// reaches the platform, except the token queries (which change nothing) and, when a test asks for it, the process
// starts (a test starts a harmless program of its own).
struct AgentRecorderSession {
    DWORD id;
    WTS_CONNECTSTATE_CLASS state;
};

struct AgentRecorderAnswers {
    AgentSystemVersion version;
    DWORD privilegeError = ERROR_SUCCESS;
    DWORD failureError = ERROR_ACCESS_DENIED;     // the last error a failing call leaves behind
    BOOL exitWindowsResult = TRUE;
    BOOLEAN setSuspendStateResult = TRUE;
    BOOL setSystemPowerStateResult = TRUE;
    BOOLEAN suspendAllowed = TRUE;
    BOOLEAN hibernateAllowed = TRUE;
    DWORD consoleSessionId = 1;                   // 0xFFFFFFFF: no console session
    // 0: the session's token is a primary token of this process; otherwise WTSQueryUserToken fails with this error
    // (ERROR_NO_TOKEN: nobody is logged on).
    DWORD queryUserTokenError = ERROR_SUCCESS;
    // 0: the linked token query reaches the platform; otherwise it fails with this error (a user without one).
    DWORD linkedTokenError = ERROR_SUCCESS;
    BOOL logoffResult = TRUE;
    BOOL enumerateSessionsResult = TRUE;
    std::vector<AgentRecorderSession> sessions = {{1, WTSActive}};
    DWORD windowStationSidLength = 28;
    // False: process starts are only recorded (and succeed); true: they also reach the platform.
    bool startProcesses = false;
    BOOL createProcessResult = TRUE;              // when not starting processes
};

class AgentPlatformRecorder {
public:
    // Clears the calls and sets the answers.
    static void Reset(const AgentRecorderAnswers& answers = AgentRecorderAnswers());
    static std::vector<std::wstring> Calls();
};
