#pragma once
#include "base/Guid.h"

#include <windows.h>

#include <string>

// One line of the action log, parsed.
class CActionLogRecord {
public:
    DWORD Type = 0;
    std::wstring DisplayName;
    std::wstring HostName;
    GUID HostId = GUID_NULL;
    __int64 StartTime = 0;  // seconds since 1970-01-01 UTC
    __int64 EndTime = 0;
    DWORD State = 0;
    GUID PluginId = GUID_NULL;
    DWORD Result = 0;       // the HRESULT
    std::wstring Message;
    std::wstring UserName;
    std::wstring ProgramName;
    DWORD ProcessId = 0;
    DWORD ThreadId = 0;
};
