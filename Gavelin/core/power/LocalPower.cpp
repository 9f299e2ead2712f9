/*
 * Carries out this computer's power actions through the global g_powerPlatform table. Logoff,
 * shutdown and reboot go through ExitWindowsEx, and sleep and hibernation through the power-state
 * calls, each after enabling the shutdown privilege on NT platforms. The shutdown timer's action
 * codes map onto these operations. The away-mode helpers set the thread's execution state so that
 * a sleep request can be caught and carried out later.
 */
#include "LocalPower.h"

#include "PowerPlatform.h"

#include "base/LastError.h"

DWORD EnableShutdownPrivilege() { return g_powerPlatform.EnableShutdownPrivilege(); }

HRESULT ExitWindowsWithPrivilege(UINT flags, BOOL force)
{
    // Only NT platforms have a privilege to enable; elsewhere ExitWindowsEx is called directly.
    if (g_powerPlatform.IsNtPlatform()) {
        DWORD error = EnableShutdownPrivilege();
        if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
    }
    if (force) flags |= EWX_FORCE;
    // The second argument of ExitWindowsEx, the shutdown reason, is always 0.
    if (!g_powerPlatform.ExitWindowsEx(flags, 0)) return HResultFromLastError();
    return S_OK;
}

HRESULT LogoffThisComputer(BOOL force)
{
    HRESULT hr = ExitWindowsWithPrivilege(EWX_LOGOFF, force);
    if (FAILED(hr)) return hr;
    return S_OK;
}

HRESULT SuspendThisComputer(BOOL force)
{
    // Checked before the privilege is touched, so a disallowed sleep changes nothing.
    if (!g_powerPlatform.IsSuspendAllowed()) return E_POWER_STATE_NOT_ALLOWED;
    if (!g_powerPlatform.IsNtPlatform()) {
        // Outside NT this calls SetSuspendState with hibernate FALSE, and force becomes its force
        // argument.
        if (!g_powerPlatform.SetSuspendState(FALSE, force ? TRUE : FALSE, FALSE)) return HResultFromLastError();
        return S_OK;
    }
    DWORD error = EnableShutdownPrivilege();
    if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
    // On NT, SetSystemPowerState with TRUE asks for a suspend rather than hibernation.
    if (!g_powerPlatform.SetSystemPowerState(TRUE, force)) return HResultFromLastError();
    return S_OK;
}

HRESULT HibernateThisComputer(BOOL force)
{
    if (!g_powerPlatform.IsHibernateAllowed()) return E_POWER_STATE_NOT_ALLOWED;
    // Hibernation needs the shutdown privilege just like sleep; without it the call fails for a normal process.
    if (g_powerPlatform.IsNtPlatform()) {
        DWORD error = EnableShutdownPrivilege();
        if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
    }
    if (!g_powerPlatform.SetSuspendState(TRUE, force ? TRUE : FALSE, FALSE)) return HResultFromLastError();
    return S_OK;
}

HRESULT PerformShutdownTimerAction(DWORD action)
{
    switch (action) {
    case ShutdownTimerActionShutdown: return ExitWindowsWithPrivilege(EWX_SHUTDOWN, FALSE);
    case ShutdownTimerActionShutdownForced: return ExitWindowsWithPrivilege(EWX_SHUTDOWN, TRUE);
    case ShutdownTimerActionReboot: return ExitWindowsWithPrivilege(EWX_REBOOT, FALSE);
    case ShutdownTimerActionRebootForced: return ExitWindowsWithPrivilege(EWX_REBOOT, TRUE);
    case ShutdownTimerActionLogoff: return LogoffThisComputer(FALSE);
    case ShutdownTimerActionLogoffForced: return LogoffThisComputer(TRUE);
    case ShutdownTimerActionSleep: return SuspendThisComputer(FALSE);
    case ShutdownTimerActionSleepForced: return SuspendThisComputer(TRUE);
    case ShutdownTimerActionHibernate: return HibernateThisComputer(FALSE);
    case ShutdownTimerActionHibernateForced: return HibernateThisComputer(TRUE);
    default: return E_FAIL;
    }
}

bool IsForcedShutdownTimerAction(DWORD action)
{
    // Odd codes up to 9 are forced: 7 (sleep forced) gives true, 6 gives false, and 11 gives false
    // although it is odd.
    return action <= ShutdownTimerActionHibernateForced && (action & 1) != 0;
}

BOOL IsAwayModePlatform() { return g_powerPlatform.IsVistaOrLater(); }

void RequestAwayMode()
{
    // ES_CONTINUOUS keeps this state until the next call; DropAwayMode's call with ES_CONTINUOUS
    // alone clears it.
    g_powerPlatform.SetThreadExecutionState(ES_CONTINUOUS | ES_AWAYMODE_REQUIRED | ES_SYSTEM_REQUIRED);
}

void DropAwayMode() { g_powerPlatform.SetThreadExecutionState(ES_CONTINUOUS); }

void SuspendFromAwayMode()
{
    // The system leaves away mode for a real sleep only once it has seen the user again: a Shift tap between pauses
    // that let the away-mode transition and the input settle.
    g_powerPlatform.Sleep(5000);
    g_powerPlatform.TapShiftKey();
    g_powerPlatform.Sleep(2000);
    // Away mode is dropped first so that the sleep request below is a real sleep; the result of
    // that request is ignored.
    DropAwayMode();
    SuspendThisComputer(FALSE);
    RequestAwayMode();
}

void CreateShutdownBlockReason(HWND window, const wchar_t* reason)
{
    g_powerPlatform.ShutdownBlockReasonCreate(window, reason);
}

void DestroyShutdownBlockReason(HWND window) { g_powerPlatform.ShutdownBlockReasonDestroy(window); }
