/*
 * Reads single registry values into settings, leaving the target unchanged whenever the read
 * fails.
 */
#include "ServiceSettings.h"

#include <cstring>
#include <vector>

void ReadSettingDWORD(const CRegKeyEx& key, const wchar_t* name, DWORD& value)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    // The value is copied only when it is exactly four bytes long, whatever its registry type.
    if (key.QueryValue(name, type, data) == ERROR_SUCCESS && data.size() == sizeof(DWORD)) {
        memcpy(&value, data.data(), sizeof(DWORD));
    }
}

void ReadSettingString(const CRegKeyEx& key, const wchar_t* name, std::wstring& value)
{
    std::wstring text;
    if (key.QueryString(name, text) == ERROR_SUCCESS) value = text;
}
