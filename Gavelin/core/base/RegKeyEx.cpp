/*
 * Wraps one registry key handle with typed reads and writes, deletion and enumeration, each
 * returning a Win32 code. Every platform call is preceded by RegistryFaultInjector::Hit, which
 * counts the call and, once FailNthCall has armed it, can return a chosen error instead. The
 * injector's settings live in one locked FaultState shared by all threads, and an atomic flag lets
 * calls skip the lock while nothing is armed. Reads of variable size ask for the size first and
 * then fetch the data, and each query counts as its own call.
 */
#include "RegKeyEx.h"

#include "Guid.h"

#include <atomic>
#include <utility>

#include "CriticalSection.h"

namespace {

// The armed fault: which kinds count, which matching call fails, how many calls have matched so
// far, the error to return, and whether later matches fail too.
struct FaultState {
    CriticalSection lock;
    unsigned kinds = 0;
    unsigned target = 0;
    unsigned seen = 0;
    LONG error = 0;
    bool sticky = false;
};

// A function-local static, built on first use, so the lock exists before any caller reaches it.
FaultState& Faults()
{
    static FaultState state;
    return state;
}

// Counted on every Hit, armed or not, and read without the lock.
std::atomic<unsigned long long> g_totalCalls{0};
std::atomic<bool> g_armed{false};

// Longest value name the registry allows, plus its terminator.
constexpr DWORD kMaxValueNameChars = 16384;
// Longest key name the registry allows, plus its terminator.
constexpr DWORD kMaxKeyNameChars = 256;

} // namespace

void RegistryFaultInjector::FailNthCall(unsigned n, LONG error, unsigned kinds, bool sticky)
{
    FaultState& s = Faults();
    ScopedLock lock(s.lock);
    s.kinds = kinds;
    s.target = n;
    s.seen = 0;
    s.error = error;
    s.sticky = sticky;
    g_armed = true;
}

void RegistryFaultInjector::Clear()
{
    FaultState& s = Faults();
    ScopedLock lock(s.lock);
    s.kinds = 0;
    s.target = 0;
    s.seen = 0;
    s.error = 0;
    s.sticky = false;
    g_armed = false;
}

unsigned RegistryFaultInjector::CallsSeen()
{
    FaultState& s = Faults();
    ScopedLock lock(s.lock);
    return s.seen;
}

unsigned long long RegistryFaultInjector::TotalCalls()
{
    return g_totalCalls.load();
}

LONG RegistryFaultInjector::Hit(Kind kind)
{
    ++g_totalCalls;
    if (!g_armed) return ERROR_SUCCESS;
    FaultState& s = Faults();
    ScopedLock lock(s.lock);
    if (!(s.kinds & kind)) return ERROR_SUCCESS;
    ++s.seen;
    // With n = 3 and sticky false, only the third matching call fails; with sticky set, the third
    // and every later one fail. A target of 0 never equals seen after the increment, so nothing
    // fails without sticky, and every matching call fails with it.
    if (s.seen == s.target || (s.sticky && s.seen > s.target)) return s.error;
    return ERROR_SUCCESS;
}

CRegKeyEx::CRegKeyEx(CRegKeyEx&& other) noexcept : m_key(std::exchange(other.m_key, nullptr)) {}

CRegKeyEx& CRegKeyEx::operator=(CRegKeyEx&& other) noexcept
{
    if (this != &other) {
        // The held key is closed before the other's is taken. Self-assignment is skipped, so a
        // handle is never closed and then kept.
        Close();
        m_key = std::exchange(other.m_key, nullptr);
    }
    return *this;
}

LONG CRegKeyEx::Create(HKEY parent, const wchar_t* name, REGSAM access, SECURITY_ATTRIBUTES* security)
{
    LONG error = RegistryFaultInjector::Hit(RegistryFaultInjector::Open);
    if (error) return error;
    HKEY key = nullptr;
    DWORD disposition = 0;
    error = RegCreateKeyExW(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, access, security, &key, &disposition);
    if (error) return error;
    // The old key is closed only after the new one has opened, so a failed Create keeps the
    // current key.
    Close();
    m_key = key;
    return ERROR_SUCCESS;
}

LONG CRegKeyEx::Open(HKEY parent, const wchar_t* name, REGSAM access)
{
    LONG error = RegistryFaultInjector::Hit(RegistryFaultInjector::Open);
    if (error) return error;
    HKEY key = nullptr;
    error = RegOpenKeyExW(parent, name, 0, access, &key);
    if (error) return error;
    Close();
    m_key = key;
    return ERROR_SUCCESS;
}

LONG CRegKeyEx::Close()
{
    if (!m_key) return ERROR_SUCCESS;
    LONG error = RegCloseKey(m_key);
    // Cleared even when RegCloseKey fails, so the handle is never closed twice.
    m_key = nullptr;
    return error;
}

HKEY CRegKeyEx::Detach()
{
    return std::exchange(m_key, nullptr);
}

LONG CRegKeyEx::QueryDWORD(const wchar_t* name, DWORD& value) const
{
    LONG error = RegistryFaultInjector::Hit(RegistryFaultInjector::Read);
    if (error) return error;
    DWORD type = 0;
    DWORD data = 0;
    DWORD bytes = sizeof(data);
    error = RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &bytes);
    if (error) return error;
    // The type is checked after the read. A value of another type that fits in 4 bytes is read and
    // then refused; a longer one fails first with ERROR_MORE_DATA.
    if (type != REG_DWORD) return ERROR_INVALID_DATA;
    value = data;
    return ERROR_SUCCESS;
}

LONG CRegKeyEx::QueryString(const wchar_t* name, std::wstring& value) const
{
    LONG error = RegistryFaultInjector::Hit(RegistryFaultInjector::Read);
    if (error) return error;
    DWORD type = 0;
    DWORD bytes = 0;
    error = RegQueryValueExW(m_key, name, nullptr, &type, nullptr, &bytes);
    if (error) return error;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
    // Room for the data and one more character, so that data stored without its terminator still ends.
    std::vector<wchar_t> buffer((bytes + 1) / 2 + 1, L'\0');
    // For 7 bytes the buffer has (7 + 1) / 2 + 1 = 5 characters; at most 7 bytes may be written,
    // so the last character stays NUL.
    DWORD size = bytes;
    // The second query counts as a separate call for the injector, and the value may change in
    // between. A value that has grown fails with ERROR_MORE_DATA, since size caps the write.
    error = RegistryFaultInjector::Hit(RegistryFaultInjector::Read);
    if (error) return error;
    error = RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    if (error) return error;
    // Checked again, since the value may have been rewritten between the two queries.
    if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
    // Whole characters only: a dangling odd byte is no part of the text.
    buffer[size / 2] = L'\0';
    value.assign(buffer.data());
    return ERROR_SUCCESS;
}

LONG CRegKeyEx::QueryMultiString(const wchar_t* name, std::vector<std::wstring>& values) const
{
    LONG error = RegistryFaultInjector::Hit(RegistryFaultInjector::Read);
    if (error) return error;
    DWORD type = 0;
    DWORD bytes = 0;
    error = RegQueryValueExW(m_key, name, nullptr, &type, nullptr, &bytes);
    if (error) return error;
    if (type != REG_MULTI_SZ) return ERROR_INVALID_DATA;
    std::vector<wchar_t> buffer((bytes + 1) / 2 + 1, L'\0');
    DWORD size = bytes;
    error = RegistryFaultInjector::Hit(RegistryFaultInjector::Read);
    if (error) return error;
    error = RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    if (error) return error;
    if (type != REG_MULTI_SZ) return ERROR_INVALID_DATA;
    // A multi-string holds whole characters and ends in its terminators: one NUL for the empty list, else two.
    if (size % 2 != 0) return ERROR_INVALID_DATA;
    // For the list "a", "b" the data is a\0b\0\0: 5 characters, the last two NUL.
    const DWORD chars = size / 2;
    if (chars < 1 || buffer[chars - 1] != L'\0' || (chars >= 2 && buffer[chars - 2] != L'\0')) {
        return ERROR_INVALID_DATA;
    }
    std::vector<std::wstring> entries;
    // The walk stops at the end of the data or at the first empty entry, whichever comes first.
    for (const wchar_t* p = buffer.data(); p < buffer.data() + chars && *p; p += wcslen(p) + 1) {
        entries.emplace_back(p);
    }
    values = std::move(entries);
    return ERROR_SUCCESS;
}

LONG CRegKeyEx::QueryGUID(const wchar_t* name, GUID& value) const
{
    LONG error = RegistryFaultInjector::Hit(RegistryFaultInjector::Read);
    if (error) return error;
    DWORD type = 0;
    // Texts of up to 63 characters and their terminator; one spare character keeps unterminated data ending.
    wchar_t buffer[65] = {};
    // Only 64 characters may be written, which leaves buffer[64] NUL even for data stored without
    // a terminator.
    DWORD bytes = 64 * sizeof(wchar_t);
    error = RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    if (error) return error;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
    if (buffer[0] != L'{') return ERROR_INVALID_DATA;
    GUID parsed;
    // GuidFromString demands exactly 38 characters, so the stored text must be the bare braced
    // form with nothing after it.
    if (FAILED(GuidFromString(buffer, &parsed))) return ERROR_INVALID_DATA;
    value = parsed;
    return ERROR_SUCCESS;
}

LONG CRegKeyEx::QueryBinary(const wchar_t* name, void* data, ULONG* bytes) const
{
    LONG error = RegistryFaultInjector::Hit(RegistryFaultInjector::Read);
    if (error) return error;
    DWORD type = 0;
    DWORD size = *bytes;
    error = RegQueryValueExW(m_key, name, nullptr, &type, static_cast<BYTE*>(data), &size);
    // The size is passed back on ERROR_MORE_DATA too, so the caller learns how large a buffer it
    // needs.
    if (error == ERROR_SUCCESS || error == ERROR_MORE_DATA) *bytes = size;
    if (error) return error;
    if (type != REG_BINARY) return ERROR_INVALID_DATA;
    return ERROR_SUCCESS;
}

LONG CRegKeyEx::QueryValue(const wchar_t* name, DWORD& type, std::vector<BYTE>& data) const
{
    LONG error = RegistryFaultInjector::Hit(RegistryFaultInjector::Read);
    if (error) return error;
    DWORD valueType = 0;
    DWORD bytes = 0;
    error = RegQueryValueExW(m_key, name, nullptr, &valueType, nullptr, &bytes);
    if (error) return error;
    // Sized by the first query. The second query reports how many bytes it wrote, and the buffer
    // is cut to that.
    std::vector<BYTE> buffer(bytes);
    error = RegistryFaultInjector::Hit(RegistryFaultInjector::Read);
    if (error) return error;
    error = RegQueryValueExW(m_key, name, nullptr, &valueType, buffer.data(), &bytes);
    if (error) return error;
    buffer.resize(bytes);
    type = valueType;
    data = std::move(buffer);
    return ERROR_SUCCESS;
}

LONG CRegKeyEx::SetValue(const wchar_t* name, DWORD type, const void* data, ULONG bytes)
{
    LONG error = RegistryFaultInjector::Hit(RegistryFaultInjector::Write);
    if (error) return error;
    return RegSetValueExW(m_key, name, 0, type, static_cast<const BYTE*>(data), bytes);
}

LONG CRegKeyEx::SetDWORD(const wchar_t* name, DWORD value)
{
    return SetValue(name, REG_DWORD, &value, sizeof(value));
}

LONG CRegKeyEx::SetString(const wchar_t* name, const std::wstring& value, DWORD type)
{
    // Stored up to the first NUL, with its terminator counted in the size.
    const size_t chars = wcslen(value.c_str()) + 1;
    // For "abc" the size is 4 characters, 8 bytes.
    return SetValue(name, type, value.c_str(), static_cast<ULONG>(chars * sizeof(wchar_t)));
}

LONG CRegKeyEx::SetGUID(const wchar_t* name, const GUID& value)
{
    std::wstring text;
    if (FAILED(FormatGuid(value, text))) return ERROR_INVALID_PARAMETER;
    return SetString(name, text);
}

LONG CRegKeyEx::SetBinary(const wchar_t* name, const void* data, ULONG bytes)
{
    return SetValue(name, REG_BINARY, data, bytes);
}

LONG CRegKeyEx::SetMultiString(const wchar_t* name, const std::vector<std::wstring>& values)
{
    std::wstring data;
    for (const auto& value : values) {
        std::wstring entry(value.c_str());  // an entry ends at its first NUL
        if (entry.empty()) continue;
        data += entry;
        data.push_back(L'\0');
    }
    // The final NUL ends the list: "a", "", "b" gives a\0b\0\0, and an empty list gives a single
    // NUL.
    data.push_back(L'\0');
    return SetValue(name, REG_MULTI_SZ, data.data(), static_cast<ULONG>(data.size() * sizeof(wchar_t)));
}

LONG CRegKeyEx::DeleteValue(const wchar_t* name)
{
    LONG error = RegistryFaultInjector::Hit(RegistryFaultInjector::Write);
    if (error) return error;
    return RegDeleteValueW(m_key, name);
}

LONG CRegKeyEx::DeleteSubKey(const wchar_t* name)
{
    LONG error = RegistryFaultInjector::Hit(RegistryFaultInjector::Delete);
    if (error) return error;
    return RegDeleteKeyW(m_key, name);
}

LONG CRegKeyEx::RecurseDeleteKey(const wchar_t* name)
{
    LONG error = RegistryFaultInjector::Hit(RegistryFaultInjector::Delete);
    if (error) return error;
    // With a subkey name, RegDeleteTreeW removes that key itself along with everything below it.
    return RegDeleteTreeW(m_key, name);
}

LONG CRegKeyEx::DeleteSubKeys()
{
    std::vector<std::wstring> names;
    // All names are listed before anything is deleted, since deleting while enumerating would
    // shift the indexes.
    LONG error = EnumSubKeyNames(names);
    if (error) return error;
    for (const auto& name : names) {
        error = RecurseDeleteKey(name.c_str());
        // ERROR_FILE_NOT_FOUND means the subkey was removed by someone else after the listing.
        if (error && error != ERROR_FILE_NOT_FOUND) return error;
    }
    return ERROR_SUCCESS;
}

LONG CRegKeyEx::EnumSubKeyNames(std::vector<std::wstring>& names) const
{
    // Indexes run from 0 until the registry answers ERROR_NO_MORE_ITEMS, and each step is one Enum
    // call for the injector.
    for (DWORD index = 0;; ++index) {
        std::wstring name;
        const LONG error = EnumSubKeyName(index, name);
        if (error == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
        if (error) return error;
        names.push_back(std::move(name));
    }
}

LONG CRegKeyEx::EnumSubKeyName(DWORD index, std::wstring& name) const
{
    LONG error = RegistryFaultInjector::Hit(RegistryFaultInjector::Enum);
    if (error) return error;
    // 256 characters hold the longest key name with its terminator; chars comes back without the
    // terminator.
    wchar_t text[kMaxKeyNameChars];
    DWORD chars = kMaxKeyNameChars;
    error = RegEnumKeyExW(m_key, index, text, &chars, nullptr, nullptr, nullptr, nullptr);
    if (error) return error;
    name.assign(text, chars);
    return ERROR_SUCCESS;
}

LONG CRegKeyEx::EnumValueNames(std::vector<std::wstring>& names) const
{
    // One buffer sized for the longest value name serves every step. chars is reset each time
    // because the call overwrites it with the name's length.
    std::vector<wchar_t> name(kMaxValueNameChars);
    for (DWORD index = 0;; ++index) {
        LONG error = RegistryFaultInjector::Hit(RegistryFaultInjector::Enum);
        if (error) return error;
        DWORD chars = kMaxValueNameChars;
        DWORD type = 0;
        error = RegEnumValueW(m_key, index, name.data(), &chars, nullptr, &type, nullptr, nullptr);
        if (error == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
        if (error) return error;
        // Only REG_SZ names are kept, but the index still advances past values of other types.
        if (type == REG_SZ) names.emplace_back(name.data(), chars);
    }
}
