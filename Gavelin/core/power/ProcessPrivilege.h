#pragma once
#include <windows.h>

// Enables one privilege (e.g. SE_SHUTDOWN_NAME) in the process token: 0 or the Win32 error code.
// A token that lacks the privilege is not detected: the adjustment succeeds without assigning it.
DWORD EnableProcessPrivilege(const wchar_t* name);
