#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The power table of test programs: every call is written down as text ("ExitWindowsEx flags=0x00000005 reason=0x0")
// and answered with what the test configured. Nothing reaches the platform. A program of its own (the GUI program
// built with this table for an end-to-end test) also appends each call to the file GAVELIN_POWER_RECORD names.
struct PowerRecorderAnswers {
    BOOL exitWindowsResult = TRUE;
    BOOLEAN setSuspendStateResult = TRUE;
    BOOL setSystemPowerStateResult = TRUE;
    DWORD failureError = ERROR_ACCESS_DENIED;   // the last error a failing call leaves behind
    BOOLEAN suspendAllowed = TRUE;
    BOOLEAN hibernateAllowed = TRUE;
    DWORD privilegeError = ERROR_SUCCESS;
    BOOL ntPlatform = TRUE;
    BOOL vistaOrLater = TRUE;
};

class PowerRecorder {
public:
    // Clears the calls and sets the answers.
    static void Reset(const PowerRecorderAnswers& answers = PowerRecorderAnswers());
    static std::vector<std::wstring> Calls();
};
