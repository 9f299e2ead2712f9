// The real power table. Only the programs that ship link this library; never a test program.
#include "power/PowerPlatform.h"
#include "base/Privilege.h"
#include "base/SystemInfo.h"

#include <powrprof.h>

namespace {

DWORD EnableRealShutdownPrivilege() { return EnablePrivilege(SE_SHUTDOWN_NAME); }

BOOL IsRealNtPlatform()
{
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version)) return TRUE;
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

} // namespace

const PowerPlatform g_powerPlatform = {
    ExitWindowsEx,
    SetSuspendState,
    SetSystemPowerState,
    IsPwrSuspendAllowed,
    IsPwrHibernateAllowed,
    EnableRealShutdownPrivilege,
    IsRealNtPlatform,
    SetThreadExecutionState,
    ShutdownBlockReasonCreate,
    ShutdownBlockReasonDestroy,
    IsVistaOrLater,
    TapShiftKey,
    Sleep,
};
