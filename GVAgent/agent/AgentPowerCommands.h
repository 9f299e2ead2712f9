#pragma once
// The agent's power and session operations, on the agent platform table. Each returns as soon as the system has
// accepted the request; failures are HRESULT_FROM_WIN32 of the failing call's error.

#include <windows.h>

#include "base/ScopedHandle.h"

// Sleep or hibernation the system does not offer.
constexpr HRESULT AGENT_E_POWER_STATE_NOT_SUPPORTED = CO_E_NOT_SUPPORTED;
// Log off (or a program for the console user) with nobody logged on: HRESULT_FROM_WIN32(1365), the code clients
// have always received for it.
constexpr HRESULT AGENT_E_NOBODY_LOGGED_ON = static_cast<HRESULT>(0x80070555);

HRESULT AgentLogoff(bool force);
HRESULT AgentShutdown(bool force);
HRESULT AgentReboot(bool force);
HRESULT AgentPowerOff(bool force);
HRESULT AgentSuspend(bool force);
HRESULT AgentHibernate(bool force);

// The session at the physical console: AGENT_E_NOBODY_LOGGED_ON when there is none.
HRESULT AgentGetActiveConsoleSessionId(DWORD& sessionId);
// The token of the user logged on to a session; ERROR_NO_TOKEN's HRESULT when nobody is.
HRESULT AgentQueryUserToken(DWORD sessionId, ScopedHandle& token);
