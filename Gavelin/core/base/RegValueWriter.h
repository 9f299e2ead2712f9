#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "RegKeyEx.h"

// Writes the typed values of one key, one line per value. The first failure sticks: later writes are skipped and
// Error()/Result() report it, so that a caller checks once after the last value.
class CRegValueWriter {
public:
    explicit CRegValueWriter(CRegKeyEx& key) : m_key(key) {}

    void Dword(const wchar_t* name, DWORD value);
    // A signed number as its 32-bit pattern (-1 is FF FF FF FF).
    void Dword(const wchar_t* name, LONG value) { Dword(name, static_cast<DWORD>(value)); }
    void String(const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ);
    void MultiString(const wchar_t* name, const std::vector<std::wstring>& values);
    void Guid(const wchar_t* name, const GUID& value);
    void Binary(const wchar_t* name, const void* data, ULONG bytes);

    LONG Error() const { return m_error; }
    HRESULT Result() const;

private:
    CRegKeyEx& m_key;
    LONG m_error = ERROR_SUCCESS;
};
