/*
 * Each helper opens a key by its path relative to HKEY_CURRENT_USER, does one job and closes the
 * key again. The readers return false or empty when the key cannot be opened, while the writers
 * check each call with gtest. ASSERT_EQ in these void helpers returns only from the helper, so a
 * failed open skips the rest of that helper but not the calling test.
 */
#pragma once
// Raw access to the (scratch) HKEY_CURRENT_USER for tests: looking at what product code wrote and damaging it on
// purpose, without going through the registry key class under test.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "base/Guid.h"

#include <gtest/gtest.h>

inline GUID NewId()
{
    GUID id;
    CreateGuid(id);
    return id;
}

inline bool KeyExists(const std::wstring& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The names of the direct subkeys; empty when the key is missing.
inline std::vector<std::wstring> SubKeys(const std::wstring& path)
{
    std::vector<std::wstring> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD chars = 256;
        // Enumeration ends at the first index that RegEnumKeyExW does not answer with
        // ERROR_SUCCESS. chars comes back as the name's length without its terminator, so the
        // string is built from exactly that many characters.
        if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, chars);
    }
    RegCloseKey(key);
    return names;
}

struct RawValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// The values of a key by name; empty when the key is missing.
inline std::vector<std::pair<std::wstring, RawValue>> Values(const std::wstring& path)
{
    std::vector<std::pair<std::wstring, RawValue>> values;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD chars = 256;
        BYTE data[4096];
        DWORD bytes = sizeof(data);
        DWORD type = 0;
        // The name and data buffers hold 256 characters and 4096 bytes. chars and bytes are reset
        // every round because RegEnumValueW overwrites them with the sizes it read. The first
        // index that fails ends the list.
        if (RegEnumValueW(key, i, name, &chars, nullptr, &type, data, &bytes) != ERROR_SUCCESS) break;
        values.push_back({std::wstring(name, chars), RawValue{type, std::vector<BYTE>(data, data + bytes)}});
    }
    RegCloseKey(key);
    return values;
}

inline void SetRaw(const std::wstring& path, const wchar_t* name, DWORD type, const void* data, DWORD bytes)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
    RegCloseKey(key);
}

inline void SetRawText(const std::wstring& path, const wchar_t* name, const std::wstring& text)
{
    // The size counts the terminating null: "ab" is written as 3 wide characters, which is 6
    // bytes.
    SetRaw(path, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

inline void SetRawDword(const std::wstring& path, const wchar_t* name, DWORD value)
{
    SetRaw(path, name, REG_DWORD, &value, sizeof(value));
}

inline void DeleteRawValue(const std::wstring& path, const wchar_t* name)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, name), ERROR_SUCCESS);
    RegCloseKey(key);
}

inline void DeleteRawKey(const std::wstring& path)
{
    // RegDeleteTreeW removes the key together with all its subkeys and values.
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()), ERROR_SUCCESS);
}
