/*
 * Enables one named privilege in the current process token, returning the Win32 error of whichever
 * step fails.
 */
#include "Privilege.h"

#include "ScopedHandle.h"

DWORD EnablePrivilege(const wchar_t* privilegeName)
{
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) return GetLastError();
    ScopedHandle token(raw);
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, privilegeName, &privileges.Privileges[0].Luid)) return GetLastError();
    // The previous state is neither wanted nor returned, so both buffer arguments are null and the
    // length is 0.
    if (!AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr)) return GetLastError();
    return ERROR_SUCCESS;
}
