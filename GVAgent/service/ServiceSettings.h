#pragma once
#include "base/RegValueReader.h"

#include <string>

// Settings of the services are read value by value; whatever cannot be read keeps its default.

// Four bytes whatever the registry type says.
inline void ReadSettingDWORD(const CRegKeyEx& key, const wchar_t* name, DWORD& value)
{
    CRegValueReader(key).RawDwordIfValid(name, value);
}
// REG_SZ or REG_EXPAND_SZ (not expanded).
inline void ReadSettingString(const CRegKeyEx& key, const wchar_t* name, std::wstring& value)
{
    CRegValueReader(key).StringIfValid(name, value);
}
