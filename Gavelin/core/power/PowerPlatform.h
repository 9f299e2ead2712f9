#pragma once
#include <windows.h>

// The platform's power calls, reached only through this table. gvcore does not define it: the shipping programs link
// the real table (library gvpowerplatform), test programs link a recorder instead, so no test can ever reach a call that
// would end the session (under Wine ExitWindowsEx ends every process of the prefix, the test runner with it).
struct PowerPlatform {
    BOOL(WINAPI* ExitWindowsEx)(UINT flags, DWORD reason);
    BOOLEAN(WINAPI* SetSuspendState)(BOOLEAN hibernate, BOOLEAN force, BOOLEAN wakeupEventsDisabled);
    BOOL(WINAPI* SetSystemPowerState)(BOOL suspend, BOOL force);
    BOOLEAN(WINAPI* IsSuspendAllowed)();
    BOOLEAN(WINAPI* IsHibernateAllowed)();
    // Enables SeShutdownPrivilege in the process token: 0 or a Win32 error code.
    DWORD (*EnableShutdownPrivilege)();
    BOOL (*IsNtPlatform)();
    // Away mode and the end of the session: what keeps this computer from really sleeping, and the reason shown while
    // the session waits for the program.
    EXECUTION_STATE(WINAPI* SetThreadExecutionState)(EXECUTION_STATE flags);
    BOOL(WINAPI* ShutdownBlockReasonCreate)(HWND window, LPCWSTR reason);
    BOOL(WINAPI* ShutdownBlockReasonDestroy)(HWND window);
    BOOL (*IsVistaOrLater)();
    // The way out of away mode into a real sleep: user input and the pauses around it.
    void (*TapShiftKey)();
    void(WINAPI* Sleep)(DWORD milliseconds);
};

extern const PowerPlatform g_powerPlatform;
