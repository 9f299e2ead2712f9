#pragma once
#include <windows.h>

// Power operations on this computer, through the power table of PowerPlatform.h.

// The platform does not allow sleep or hibernation on this computer.
constexpr HRESULT E_POWER_STATE_NOT_ALLOWED = static_cast<HRESULT>(0x80004021);

// What the shutdown timer does when it expires. Odd codes are the forced variants.
enum ShutdownTimerAction : DWORD {
    ShutdownTimerActionShutdown = 0,
    ShutdownTimerActionShutdownForced = 1,
    ShutdownTimerActionReboot = 2,
    ShutdownTimerActionRebootForced = 3,
    ShutdownTimerActionLogoff = 4,
    ShutdownTimerActionLogoffForced = 5,
    ShutdownTimerActionSleep = 6,
    ShutdownTimerActionSleepForced = 7,
    ShutdownTimerActionHibernate = 8,
    ShutdownTimerActionHibernateForced = 9,
};

// 0 or the Win32 error of enabling SeShutdownPrivilege in the process token.
DWORD EnableShutdownPrivilege();
// ExitWindowsEx with the flags (EWX_FORCE added when force), after enabling the shutdown privilege.
HRESULT ExitWindowsWithPrivilege(UINT flags, BOOL force);
HRESULT LogoffThisComputer(BOOL force);
// E_POWER_STATE_NOT_ALLOWED when the platform does not allow sleep (hibernation); nothing happens then.
HRESULT SuspendThisComputer(BOOL force);
HRESULT HibernateThisComputer(BOOL force);

// The operation of a shutdown timer action code; E_FAIL for an unknown code.
HRESULT PerformShutdownTimerAction(DWORD action);
// Forced actions run the linked actions first: the system will not ask the programs before it goes down.
bool IsForcedShutdownTimerAction(DWORD action);

// Away mode: while it is requested, a sleep request puts this computer into away mode (running, screen and sound
// off) instead of to sleep, so that the program can act before the computer really sleeps. Windows Vista or later.
BOOL IsAwayModePlatform();
void RequestAwayMode();
void DropAwayMode();
// After the program has acted on a sleep request caught in away mode: the real sleep, and away mode requested again
// for the next one (it runs once the computer has resumed).
void SuspendFromAwayMode();

// The reason the end of the session waits for a window, and its removal.
void CreateShutdownBlockReason(HWND window, const wchar_t* reason);
void DestroyShutdownBlockReason(HWND window);
