#pragma once
#include <windows.h>

#include <span>
#include <string>
#include <vector>

class CRegKeyEx;

// Every value of one key, read in a single pass over the key: one registry call per value (one more when a value is
// larger than anything read before, and one for the end of the walk), instead of one or two calls per typed read. The
// typed reads below answer exactly what CRegKeyEx's reads of the same names answer on the same stored data, damaged
// data included, so that a reader can switch to the snapshot without changing a single result.
class CRegValueSnapshot {
public:
    CRegValueSnapshot() = default;
    CRegValueSnapshot(CRegValueSnapshot&&) = default;
    CRegValueSnapshot& operator=(CRegValueSnapshot&&) = default;
    CRegValueSnapshot(const CRegValueSnapshot&) = delete;
    CRegValueSnapshot& operator=(const CRegValueSnapshot&) = delete;

    // Replaces the snapshot by the key's values; on failure the snapshot is empty and the error is returned.
    LONG Read(const CRegKeyEx& key);
    // The same for the named values alone, one registry call each (a value larger than anything read before costs
    // one more); a name the key lacks is missing from the snapshot as from a whole one.
    LONG Read(const CRegKeyEx& key, std::span<const wchar_t* const> names);

    // As the CRegKeyEx reads of the same names; a name the key lacks gives ERROR_FILE_NOT_FOUND. Names compare
    // without regard to case, as the registry compares them.
    LONG QueryDWORD(const wchar_t* name, DWORD& value) const;
    LONG QueryString(const wchar_t* name, std::wstring& value) const;
    LONG QueryMultiString(const wchar_t* name, std::vector<std::wstring>& values) const;
    LONG QueryValue(const wchar_t* name, DWORD& type, std::vector<BYTE>& data) const;
    LONG QueryGUID(const wchar_t* name, GUID& value) const;
    LONG QueryBinary(const wchar_t* name, void* data, ULONG* bytes) const;

    // The names of the REG_SZ values in enumeration order, as CRegKeyEx::EnumValueNames appends them.
    std::vector<std::wstring> StringValueNames() const;

private:
    struct Value {
        std::wstring Name;
        DWORD Type = REG_NONE;
        std::vector<BYTE> Data;
    };
    const Value* Find(const wchar_t* name) const;

    std::vector<Value> m_values;
};
