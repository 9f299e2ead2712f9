#pragma once
#include <windows.h>

#include "base/CriticalSection.h"

#include <string>

// The services' optional text log. One object per process serializes the writes of all threads.
class CLogFile {
public:
    static CLogFile& Instance();

    // Appends "yyyy/mm/dd hh:mm:ss," (local time), the line and a line break in the ANSI code page. The line is
    // written as it is, never used as a format. E_FAIL when the file cannot be opened; nothing is written then.
    HRESULT Write(const std::wstring& path, const std::wstring& line);

private:
    CLogFile() = default;
    CriticalSection m_lock;
};
