#pragma once
#include "WmiWin32Base.h"

struct OsInfo {
    std::wstring BuildNumber;
    std::wstring Caption;
    std::wstring CSDVersion;
    std::wstring SerialNumber;
    std::wstring Version;
    std::wstring OSArchitecture;   // empty where the system lacks the property
    ULONGLONG TotalPhysicalMemory = 0;
};

// Win32_OperatingSystem, with the memory of Win32_ComputerSystem.
class CWmiWin32OpSys : public CWmiWin32Base {
public:
    CWmiWin32OpSys();

    // The primary operating system and the first computer system's TotalPhysicalMemory: S_OK; S_FALSE when there
    // is no operating system instance (the record stays as it was); any other failure as it came.
    HRESULT GetOsInfo(OsInfo& info);
    // Only the Version of the primary operating system ("6.3.9600"): S_FALSE when there is none.
    HRESULT GetVersion(std::wstring& version);
};
