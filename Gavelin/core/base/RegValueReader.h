#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "RegKeyEx.h"
#include "RegValueSnapshot.h"

// Reads the typed values of one key, one line per value, in one of the two conventions of our stored data:
// - a record (the store, the sender entries, the services' settings) is read whole or not at all: the first failure
//   sticks, later reads are skipped and Result() reports it;
// - a setting is read where it can be: a missing or malformed value leaves its field as it was and fails nothing
//   (the ...IfValid reads, which say whether they took the value).
// Fields change only when their own value was read.
class CRegValueReader {
public:
    explicit CRegValueReader(const CRegKeyEx& key) : m_key(&key) {}
    // The same reads from the values of a key read in one pass: the same answers, no registry call per value.
    explicit CRegValueReader(const CRegValueSnapshot& snapshot) : m_snapshot(&snapshot) {}

    // Record reads.
    void Dword(const wchar_t* name, DWORD& field);
    void String(const wchar_t* name, std::wstring& field);
    void MultiString(const wchar_t* name, std::vector<std::wstring>& field);
    void Guid(const wchar_t* name, GUID& field);
    // Six bytes of REG_BINARY; more is ERROR_MORE_DATA, fewer leave the rest zero.
    void Mac(const wchar_t* name, BYTE (&field)[6]);
    // Values that records written by older editions lack: a missing value reads as the field's zero.
    void OptionalDword(const wchar_t* name, DWORD& field);
    void OptionalGuid(const wchar_t* name, GUID& field);

    LONG Error() const { return m_error; }
    HRESULT Result() const;

    // Setting reads. A REG_DWORD only:
    bool DwordIfValid(const wchar_t* name, DWORD& field) const;
    bool DwordIfValid(const wchar_t* name, LONG& field) const;
    // Four bytes of any type (a REG_BINARY of four bytes counts as well as a REG_DWORD); another size is no 32-bit
    // number.
    bool RawDwordIfValid(const wchar_t* name, DWORD& field) const;
    bool RawDwordIfValid(const wchar_t* name, LONG& field) const;
    // REG_SZ or REG_EXPAND_SZ, not expanded.
    bool StringIfValid(const wchar_t* name, std::wstring& field) const;
    bool MultiStringIfValid(const wchar_t* name, std::vector<std::wstring>& field) const;

private:
    LONG QueryDWORD(const wchar_t* name, DWORD& value) const;
    LONG QueryString(const wchar_t* name, std::wstring& value) const;
    LONG QueryMultiString(const wchar_t* name, std::vector<std::wstring>& values) const;
    LONG QueryGUID(const wchar_t* name, GUID& value) const;
    LONG QueryBinary(const wchar_t* name, void* data, ULONG* bytes) const;
    LONG QueryValue(const wchar_t* name, DWORD& type, std::vector<BYTE>& data) const;

    const CRegKeyEx* m_key = nullptr;
    const CRegValueSnapshot* m_snapshot = nullptr;
    LONG m_error = ERROR_SUCCESS;
};
