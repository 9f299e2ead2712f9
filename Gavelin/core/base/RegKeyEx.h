#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The one registry key class of the programs and the services. Every operation returns a Win32 error code (0 for
// success) and changes its output only on success.
class CRegKeyEx {
public:
    CRegKeyEx() = default;
    explicit CRegKeyEx(HKEY key) : m_key(key) {}
    virtual ~CRegKeyEx() { Close(); }
    CRegKeyEx(CRegKeyEx&& other) noexcept;
    CRegKeyEx& operator=(CRegKeyEx&& other) noexcept;
    CRegKeyEx(const CRegKeyEx&) = delete;
    CRegKeyEx& operator=(const CRegKeyEx&) = delete;

    // RegCreateKeyExW: creates a missing key or opens an existing one.
    LONG Create(HKEY parent, const wchar_t* name, REGSAM access = KEY_READ | KEY_WRITE,
                SECURITY_ATTRIBUTES* security = nullptr);
    LONG Open(HKEY parent, const wchar_t* name, REGSAM access = KEY_READ);
    LONG Close();
    HKEY Get() const { return m_key; }
    bool IsOpen() const { return m_key != nullptr; }
    HKEY Detach();

    // REG_DWORD only (ERROR_INVALID_DATA otherwise); reads at most 4 bytes.
    LONG QueryDWORD(const wchar_t* name, DWORD& value) const;
    // REG_SZ or REG_EXPAND_SZ (not expanded); the text up to its first NUL.
    LONG QueryString(const wchar_t* name, std::wstring& value) const;
    // REG_MULTI_SZ: the entries in stored order up to the first empty one.
    LONG QueryMultiString(const wchar_t* name, std::vector<std::wstring>& values) const;
    // A braced GUID text (REG_SZ or REG_EXPAND_SZ) of at most 63 characters; longer gives ERROR_MORE_DATA, every
    // other fault ERROR_INVALID_DATA.
    LONG QueryGUID(const wchar_t* name, GUID& value) const;
    // REG_BINARY only; *bytes is the buffer size in and the data size out (ERROR_MORE_DATA when it does not fit).
    LONG QueryBinary(const wchar_t* name, void* data, ULONG* bytes) const;
    // Any type: the raw data and its type.
    LONG QueryValue(const wchar_t* name, DWORD& type, std::vector<BYTE>& data) const;

    LONG SetDWORD(const wchar_t* name, DWORD value);
    LONG SetString(const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ);
    LONG SetGUID(const wchar_t* name, const GUID& value);
    LONG SetBinary(const wchar_t* name, const void* data, ULONG bytes);
    // REG_MULTI_SZ. Empty entries are left out: a reader stops at the first empty string, so one would hide the rest.
    LONG SetMultiString(const wchar_t* name, const std::vector<std::wstring>& values);
    LONG SetValue(const wchar_t* name, DWORD type, const void* data, ULONG bytes);
    LONG DeleteValue(const wchar_t* name);

    // Deletes a subkey that has no subkeys of its own.
    LONG DeleteSubKey(const wchar_t* name);
    // Deletes a subkey with everything below it.
    LONG RecurseDeleteKey(const wchar_t* name);
    // Deletes every subkey with everything below it; the key and its values stay. A subkey gone since the listing is
    // no failure; the first other failure ends the deletion.
    LONG DeleteSubKeys();

    // Appends the names of the direct subkeys; ERROR_NO_MORE_ITEMS ends the walk with 0, any other error is returned
    // at once with the names so far appended.
    LONG EnumSubKeyNames(std::vector<std::wstring>& names) const;
    // The name of the direct subkey at that index of the enumeration; ERROR_NO_MORE_ITEMS past the last.
    LONG EnumSubKeyName(DWORD index, std::wstring& name) const;
    // Appends the names of the REG_SZ values (other types are passed over).
    LONG EnumValueNames(std::vector<std::wstring>& names) const;

private:
    HKEY m_key = nullptr;
};

// Lets tests make one chosen registry call of CRegKeyEx fail, since Wine does not enforce registry access rights.
// Every platform call made by CRegKeyEx counts as one call of its kind.
class RegistryFaultInjector {
public:
    enum Kind : unsigned {
        Open = 1,    // create and open
        Read = 2,    // value queries
        Write = 4,   // value writes and deletions of values
        Delete = 8,  // key deletions
        Enum = 16,   // enumeration steps
        Any = 31,
    };

    // The n-th call (1-based, counted from now) whose kind is in `kinds` fails with `error` without reaching the
    // registry; with `sticky` every later call of those kinds fails too.
    static void FailNthCall(unsigned n, LONG error, unsigned kinds = Any, bool sticky = false);
    static void Clear();
    // Calls of the armed kinds seen since FailNthCall (or of any kind since Clear).
    static unsigned CallsSeen();

    // Every registry call made through CRegKeyEx since the process started (for benchmarks).
    static unsigned long long TotalCalls();

    // Called by CRegKeyEx before each platform call: 0, or the error to return instead.
    static LONG Hit(Kind kind);
};
