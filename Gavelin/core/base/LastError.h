#pragma once
#include <windows.h>

// HRESULT of the calling thread's last error; E_FAIL when a failing call left no error behind, so that a failure is
// never turned into S_OK.
inline HRESULT HResultFromLastError()
{
    DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

// A registry or Win32 result code as HRESULT: 0 is S_OK, e becomes 0x80070000 | (e & 0xFFFF).
inline HRESULT HResultFromWin32(LONG error)
{
    return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(error));
}
