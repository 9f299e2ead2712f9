#pragma once
#include "WmiWin32Base.h"

struct ProcessorInfo {
    std::wstring Name;
    DWORD MaxClockSpeed = 0;
    DWORD NumberOfLogicalProcessors = 0;
    WORD DataWidth = 0;
    std::wstring Version;
};

// Win32_Processor.
class CWmiWin32Processor : public CWmiWin32Base {
public:
    CWmiWin32Processor();

    // The first processor: S_OK when every property was read; S_FALSE when there is none, or when a property is
    // missing on this system (WBEM_E_NOT_FOUND); any other failure as it came.
    HRESULT GetProcessorInfo(ProcessorInfo& info);
};
