/*
 * Copies the values of one key (name, type and bytes) with one of the two Reads, then answers
 * typed queries from those copies without calling the registry again. Both Reads fill a local list
 * and move it into m_values only after the whole pass succeeds, and they clear m_values first, so
 * a failed Read leaves the snapshot empty. Each query first finds its entry through Find, which
 * matches names ordinally and ignores case. It then checks size and type in the same order as the
 * key's reads, and only after that converts the stored bytes.
 */
#include "RegValueSnapshot.h"

#include "Guid.h"
#include "RegKeyEx.h"

#include <algorithm>
#include <cstring>

namespace {

// Longest value name the registry allows, plus its terminator.
constexpr DWORD kMaxValueNameChars = 16384;
// Most values of the store are short: numbers, GUID texts, names.
constexpr DWORD kInitialDataBytes = 512;
// Beyond any value the store writes; a larger one is reported instead of read.
constexpr size_t kMaxDataBytes = 64u << 20;

// The buffer sizes of CRegKeyEx's typed reads: data longer than these is ERROR_MORE_DATA there, whatever its type.
constexpr size_t kDwordBytes = sizeof(DWORD);
constexpr size_t kGuidTextBytes = 64 * sizeof(wchar_t);

} // namespace

LONG CRegValueSnapshot::Read(const CRegKeyEx& key)
{
    m_values.clear();
    std::vector<Value> values;
    std::vector<wchar_t> name(kMaxValueNameChars);
    std::vector<BYTE> data(kInitialDataBytes);
    for (DWORD index = 0;;) {
        // Checked before each registry call; a nonzero return ends the Read just as a registry
        // error would.
        LONG error = RegistryFaultInjector::Hit(RegistryFaultInjector::Read);
        if (error) return error;
        DWORD chars = kMaxValueNameChars;
        DWORD type = REG_NONE;
        DWORD bytes = static_cast<DWORD>(data.size());
        error = RegEnumValueW(key.Get(), index, name.data(), &chars, nullptr, &type, data.data(), &bytes);
        if (error == ERROR_NO_MORE_ITEMS) break;
        // Example: with a 512-byte buffer, a 2000-byte value reports 2000, and the buffer grows to
        // max(2000, 1024) = 2000. If no size is reported, the buffer doubles. Once the buffer has
        // reached the 64 MiB cap, ERROR_MORE_DATA falls through to the error return.
        if (error == ERROR_MORE_DATA && data.size() < kMaxDataBytes) {
            // The same value again with room for it (the size it needs, or twice the room when that is not told).
            data.resize(std::min<size_t>(kMaxDataBytes, std::max<size_t>(bytes, data.size() * 2)));
            // The index has not advanced, so the retry enumerates the same value.
            continue;
        }
        if (error) return error;
        values.push_back({std::wstring(name.data(), chars), type, std::vector<BYTE>(data.begin(), data.begin() + bytes)});
        ++index;
    }
    m_values = std::move(values);
    return ERROR_SUCCESS;
}

LONG CRegValueSnapshot::Read(const CRegKeyEx& key, std::span<const wchar_t* const> names)
{
    m_values.clear();
    std::vector<Value> values;
    std::vector<BYTE> data(kInitialDataBytes);
    for (const wchar_t* name : names) {
        for (;;) {
            LONG error = RegistryFaultInjector::Hit(RegistryFaultInjector::Read);
            if (error) return error;
            DWORD type = REG_NONE;
            DWORD bytes = static_cast<DWORD>(data.size());
            error = RegQueryValueExW(key.Get(), name, nullptr, &type, data.data(), &bytes);
            // A name the key lacks adds no entry, which matches a full Read of a key without it.
            if (error == ERROR_FILE_NOT_FOUND) break;
            if (error == ERROR_MORE_DATA && data.size() < kMaxDataBytes) {
                data.resize(std::min<size_t>(kMaxDataBytes, std::max<size_t>(bytes, data.size() * 2)));
                continue;
            }
            if (error) return error;
            // Stored under the caller's spelling; Find ignores case, so lookups still match.
            values.push_back({name, type, std::vector<BYTE>(data.begin(), data.begin() + bytes)});
            break;
        }
    }
    m_values = std::move(values);
    return ERROR_SUCCESS;
}

const CRegValueSnapshot::Value* CRegValueSnapshot::Find(const wchar_t* name) const
{
    // A null name looks up the value whose name is empty.
    const wchar_t* wanted = name ? name : L"";
    const int length = static_cast<int>(wcslen(wanted));
    for (const Value& value : m_values) {
        if (CompareStringOrdinal(value.Name.c_str(), static_cast<int>(value.Name.size()), wanted, length, TRUE) ==
            CSTR_EQUAL) {
            return &value;
        }
    }
    return nullptr;
}

LONG CRegValueSnapshot::QueryDWORD(const wchar_t* name, DWORD& value) const
{
    const Value* found = Find(name);
    if (!found) return ERROR_FILE_NOT_FOUND;
    // Size is checked before type, so an eight-byte value gives ERROR_MORE_DATA whatever its type.
    // Shorter REG_DWORD data fills only the low bytes: the two bytes 34 12 read as 0x1234.
    if (found->Data.size() > kDwordBytes) return ERROR_MORE_DATA;
    if (found->Type != REG_DWORD) return ERROR_INVALID_DATA;
    DWORD data = 0;
    memcpy(&data, found->Data.data(), found->Data.size());
    value = data;
    return ERROR_SUCCESS;
}

LONG CRegValueSnapshot::QueryString(const wchar_t* name, std::wstring& value) const
{
    const Value* found = Find(name);
    if (!found) return ERROR_FILE_NOT_FOUND;
    if (found->Type != REG_SZ && found->Type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
    // Whole characters only, up to the first NUL; data stored without a terminator still ends.
    std::wstring text(found->Data.size() / sizeof(wchar_t), L'\0');
    // Example: 7 bytes give 3 characters; the odd last byte is dropped.
    memcpy(text.data(), found->Data.data(), text.size() * sizeof(wchar_t));
    value.assign(text.c_str());
    return ERROR_SUCCESS;
}

LONG CRegValueSnapshot::QueryMultiString(const wchar_t* name, std::vector<std::wstring>& values) const
{
    const Value* found = Find(name);
    if (!found) return ERROR_FILE_NOT_FOUND;
    if (found->Type != REG_MULTI_SZ) return ERROR_INVALID_DATA;
    // Whole characters that end in their terminators: one NUL for the empty list, else two.
    if (found->Data.size() % 2 != 0) return ERROR_INVALID_DATA;
    const size_t chars = found->Data.size() / 2;
    std::vector<wchar_t> buffer(chars + 1, L'\0');
    memcpy(buffer.data(), found->Data.data(), found->Data.size());
    // Example: "a\0\0" is 6 bytes, 3 characters, and ends in two NULs, so it is accepted. The
    // empty list is 2 bytes, a single NUL, which passes the one-character check.
    if (chars < 1 || buffer[chars - 1] != L'\0' || (chars >= 2 && buffer[chars - 2] != L'\0')) {
        return ERROR_INVALID_DATA;
    }
    std::vector<std::wstring> entries;
    // The extra NUL at buffer[chars] bounds every wcslen. The walk ends at the first empty entry,
    // so anything after an inner double NUL is not returned.
    for (const wchar_t* p = buffer.data(); p < buffer.data() + chars && *p; p += wcslen(p) + 1) entries.emplace_back(p);
    values = std::move(entries);
    return ERROR_SUCCESS;
}

LONG CRegValueSnapshot::QueryValue(const wchar_t* name, DWORD& type, std::vector<BYTE>& data) const
{
    const Value* found = Find(name);
    if (!found) return ERROR_FILE_NOT_FOUND;
    type = found->Type;
    data = found->Data;
    return ERROR_SUCCESS;
}

LONG CRegValueSnapshot::QueryGUID(const wchar_t* name, GUID& value) const
{
    const Value* found = Find(name);
    if (!found) return ERROR_FILE_NOT_FOUND;
    // The 65-character buffer holds the largest data accepted here, 64 characters, plus one
    // terminating NUL.
    if (found->Data.size() > kGuidTextBytes) return ERROR_MORE_DATA;
    if (found->Type != REG_SZ && found->Type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
    wchar_t buffer[65] = {};
    memcpy(buffer, found->Data.data(), found->Data.size());
    if (buffer[0] != L'{') return ERROR_INVALID_DATA;
    GUID parsed;
    if (FAILED(GuidFromString(buffer, &parsed))) return ERROR_INVALID_DATA;
    value = parsed;
    return ERROR_SUCCESS;
}

LONG CRegValueSnapshot::QueryBinary(const wchar_t* name, void* data, ULONG* bytes) const
{
    const Value* found = Find(name);
    if (!found) return ERROR_FILE_NOT_FOUND;
    const ULONG size = static_cast<ULONG>(found->Data.size());
    const ULONG room = *bytes;
    *bytes = size;
    if (size > room) return ERROR_MORE_DATA;
    memcpy(data, found->Data.data(), size);
    if (found->Type != REG_BINARY) return ERROR_INVALID_DATA;
    return ERROR_SUCCESS;
}

std::vector<std::wstring> CRegValueSnapshot::StringValueNames() const
{
    std::vector<std::wstring> names;
    for (const Value& value : m_values) {
        // REG_EXPAND_SZ and all other types are left out.
        if (value.Type == REG_SZ) names.push_back(value.Name);
    }
    return names;
}
