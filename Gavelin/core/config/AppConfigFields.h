#pragma once
#include <windows.h>

#include <span>
#include <string>
#include <vector>

#include "AppConfig.h"

// The one table of the settings: where each is stored in the registry and in the settings file, and how it is read.
// The registry load and save, the settings file and the tests all walk it; a new setting is one line here.

enum class SettingKind {
    Number,      // DWORD: REG_DWORD; in the file an unsigned decimal
    Flag,        // DWORD: REG_DWORD as it is; in the file "1" for anything but 0
    Signed,      // LONG: its 32-bit pattern in both (-8 is 4294967288 in the file)
    Text,        // REG_SZ
    ExpandText,  // REG_EXPAND_SZ, kept unexpanded
    Texts,       // REG_MULTI_SZ (under CAppConfig's lock); not in the file
};

// How the registry load takes a number.
enum class RegistryRead {
    Typed,  // a REG_DWORD only
    Raw,    // four bytes of any type: a REG_BINARY of four bytes counts too
};

// A rule of one setting on top of its kind.
enum class SettingRule {
    None,
    DatabaseType,   // the registry knows 0 and 1 only: anything but 1 is read and written as 0
    AutoRefresh,    // 0 to 60 stored are minutes, larger numbers milliseconds (registry and file)
    ActionThreads,  // the registry load keeps 0 and values above the variant's most to that most
};

struct AppConfigField {
    const wchar_t* registryName;
    // The element in the settings file: null when it is the registry name, empty when the file does not carry it.
    const wchar_t* fileName;
    SettingKind kind;
    RegistryRead read;
    SettingRule rule;
    DWORD AppConfigValues::*number = nullptr;
    LONG AppConfigValues::*signedNumber = nullptr;
    std::wstring AppConfigValues::*text = nullptr;
    std::vector<std::wstring> AppConfigValues::*texts = nullptr;

    const wchar_t* FileName() const { return fileName ? fileName : registryName; }
    bool InFile() const { return !fileName || *fileName; }
    // The value as text, for messages.
    std::wstring Describe(const AppConfigValues& values) const;
    bool Equal(const AppConfigValues& a, const AppConfigValues& b) const;
};

// In the order of the settings file's "Configurations" element; the registry is written in the same order.
std::span<const AppConfigField> AppConfigFields();

// The registry names of the settings in the table that differ, each with both values ("Name: a | b"), for messages.
std::vector<std::wstring> DescribeAppConfigDifferences(const AppConfigValues& a, const AppConfigValues& b);
