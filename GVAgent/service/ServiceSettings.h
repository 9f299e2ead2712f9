#pragma once
#include "base/RegKeyEx.h"

#include <string>

// Settings of the services are read value by value; whatever cannot be read keeps its default.

// Four bytes whatever the registry type says.
void ReadSettingDWORD(const CRegKeyEx& key, const wchar_t* name, DWORD& value);
// REG_SZ or REG_EXPAND_SZ (not expanded).
void ReadSettingString(const CRegKeyEx& key, const wchar_t* name, std::wstring& value);
