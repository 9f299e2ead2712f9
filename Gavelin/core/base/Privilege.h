#pragma once
#include <windows.h>

// Enables one privilege (e.g. SE_SHUTDOWN_NAME) in the process token: 0, or the Win32 error of the failing step.
// A token that lacks the privilege is not detected: the adjustment succeeds without assigning it, and the call that
// needs the privilege fails on its own.
DWORD EnablePrivilege(const wchar_t* privilegeName);
