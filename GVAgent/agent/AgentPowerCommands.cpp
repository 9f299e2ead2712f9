#include "AgentPowerCommands.h"

#include "AgentPlatform.h"

#include "base/LastError.h"

namespace {

HRESULT EnableShutdownPrivilegeOnNt()
{
    if (!g_agentPlatform.GetSystemVersion().nt) return S_OK;
    DWORD error = g_agentPlatform.EnableShutdownPrivilege();
    return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error);
}

HRESULT RequestExitWindows(UINT flags, bool force)
{
    HRESULT hr = EnableShutdownPrivilegeOnNt();
    if (FAILED(hr)) return hr;
    if (force) flags |= EWX_FORCE;
    if (!g_agentPlatform.ExitWindowsEx(flags, 0)) return HResultFromLastError();
    return S_OK;
}

// Whether a user is logged on, the way the system generation allows asking.
HRESULT CheckSomebodyLoggedOn(const AgentSystemVersion& version)
{
    if (!version.xpOrLater) {
        return g_agentPlatform.GetWindowStationUserSidLength() == 0 ? AGENT_E_NOBODY_LOGGED_ON : S_OK;
    }
    DWORD session = 0;
    HRESULT hr = AgentGetActiveConsoleSessionId(session);
    if (FAILED(hr)) return hr;
    ScopedHandle token;
    hr = AgentQueryUserToken(session, token);
    if (hr == HRESULT_FROM_WIN32(ERROR_NO_TOKEN)) return AGENT_E_NOBODY_LOGGED_ON;
    return hr;
}

} // namespace

HRESULT AgentGetActiveConsoleSessionId(DWORD& sessionId)
{
    DWORD id = g_agentPlatform.WTSGetActiveConsoleSessionId();
    if (id == 0xFFFFFFFF) {
        DWORD error = GetLastError();
        return error == ERROR_SUCCESS ? AGENT_E_NOBODY_LOGGED_ON : HRESULT_FROM_WIN32(error);
    }
    sessionId = id;
    return S_OK;
}

HRESULT AgentQueryUserToken(DWORD sessionId, ScopedHandle& token)
{
    HANDLE raw = nullptr;
    if (!g_agentPlatform.WTSQueryUserToken(sessionId, &raw)) return HResultFromLastError();
    token.Reset(raw);
    return S_OK;
}

HRESULT AgentLogoff(bool force)
{
    AgentSystemVersion version = g_agentPlatform.GetSystemVersion();
    if (!version.nt) {
        // Outside the NT family the force flag replaces the log-off flag (the value is EWX_FORCE alone).
        if (!g_agentPlatform.ExitWindowsEx(force ? EWX_FORCE : EWX_LOGOFF, 0)) return HResultFromLastError();
        return S_OK;
    }
    HRESULT hr = CheckSomebodyLoggedOn(version);
    if (FAILED(hr)) return hr;
    if (!version.xpOrLater) return RequestExitWindows(EWX_LOGOFF, force);
    // The session is logged off whatever the force flag says: the session call has no gentle form.
    DWORD session = 0;
    hr = AgentGetActiveConsoleSessionId(session);
    if (FAILED(hr)) return hr;
    if (!g_agentPlatform.WTSLogoffSession(WTS_CURRENT_SERVER_HANDLE, session, TRUE)) return HResultFromLastError();
    return S_OK;
}

HRESULT AgentShutdown(bool force) { return RequestExitWindows(EWX_SHUTDOWN, force); }

HRESULT AgentReboot(bool force) { return RequestExitWindows(EWX_REBOOT, force); }

HRESULT AgentPowerOff(bool force) { return RequestExitWindows(EWX_POWEROFF, force); }

HRESULT AgentSuspend(bool force)
{
    if (!g_agentPlatform.IsSuspendAllowed()) return AGENT_E_POWER_STATE_NOT_SUPPORTED;
    if (!g_agentPlatform.GetSystemVersion().nt) {
        if (!g_agentPlatform.SetSuspendState(FALSE, force, FALSE)) return HResultFromLastError();
        return S_OK;
    }
    HRESULT hr = EnableShutdownPrivilegeOnNt();
    if (FAILED(hr)) return hr;
    if (!g_agentPlatform.SetSystemPowerState(TRUE, force)) return HResultFromLastError();
    return S_OK;
}

HRESULT AgentHibernate(bool force)
{
    if (!g_agentPlatform.IsHibernateAllowed()) return AGENT_E_POWER_STATE_NOT_SUPPORTED;
    // Hibernation needs the shutdown privilege just like sleep; without it the request fails for a service too.
    HRESULT hr = EnableShutdownPrivilegeOnNt();
    if (FAILED(hr)) return hr;
    if (!g_agentPlatform.SetSuspendState(TRUE, force, FALSE)) return HResultFromLastError();
    return S_OK;
}
