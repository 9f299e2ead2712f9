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
};

extern const PowerPlatform g_powerPlatform;
