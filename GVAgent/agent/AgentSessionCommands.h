#pragma once
// Messages to the logged-on users and programs started on the agent's host.

#include <windows.h>

#include <string>

// The longest command line the process-creation call takes: 32,767 characters with its terminator.
constexpr size_t kMaxAgentCommandLine = 32766;

// A message box with that title and text in every active session (an OK box, closed by itself after 1000 s).
HRESULT AgentSendMessage(const std::wstring& caption, const std::wstring& message);
// Starts the command line as the user at the console, on that user's desktop and with that user's environment.
HRESULT AgentCreateProcess(const std::wstring& commandLine);
// Starts the command line in the service's own context with its window hidden.
HRESULT AgentCreateProcessHidden(const std::wstring& commandLine);
