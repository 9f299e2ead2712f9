#pragma once
#include <windows.h>

// Enables one privilege (e.g. SE_SHUTDOWN_NAME) in the process token: 0, or the Win32 error of the failing step.
DWORD EnablePrivilege(const wchar_t* privilegeName);
