#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "base/Guid.h"

// The direct-broadcast sender plug-in that the default sender entry names.
// {F42E9D52-2ABB-4940-9958-68B955423380}
constexpr GUID kDefaultMagicPacketSenderId = {0xF42E9D52, 0x2ABB, 0x4940,
                                              {0x99, 0x58, 0x68, 0xB9, 0x55, 0x42, 0x33, 0x80}};

// One sender entry: which sender plug-in wakes the hosts of one broadcast address, with which options.
class CMagicPacketSenderSetting {
public:
    GUID GetSenderId() const { return SenderId; }
    std::wstring GetSenderOption() const { return SenderOption; }
    std::wstring GetDisplayName() const { return DisplayName; }
    // A null pointer sets the empty text.
    void SetDisplayName(const wchar_t* text) { DisplayName = text ? text : L""; }
    void SetSenderOption(const wchar_t* text) { SenderOption = text ? text : L""; }

    GUID SenderId = GUID_NULL;
    std::wstring SenderOption;   // the plug-in's option string, kept unparsed
    DWORD BroadcastAddress = 0;  // host byte order; 0 (0.0.0.0) is the entry for every address without its own
    std::wstring DisplayName;

    bool operator==(const CMagicPacketSenderSetting&) const = default;
};

// The sender entries of the settings. A new list holds the default entry: the direct-broadcast sender for every
// broadcast address.
class CMagicPacketSenderSettingList : public std::vector<CMagicPacketSenderSetting> {
public:
    CMagicPacketSenderSettingList();
};

// The sender entries in the registry: one subkey of "<settingsKey>\MagicPacketSenders" per entry, named by a GUID made
// new at every save. settingsKey is relative to HKEY_CURRENT_USER.

std::wstring GetMagicPacketSendersKeyPath(const wchar_t* settingsKey);
// Replaces the list by the stored entries. A missing "MagicPacketSenders" key fails and keeps the list; an entry
// that cannot be read is left out (S_FALSE), the others are kept.
HRESULT LoadMagicPacketSenderSettings(std::vector<CMagicPacketSenderSetting>& list, const wchar_t* settingsKey);
// Replaces the stored entries by the list: the new entries are written first and the old ones deleted after, so a
// failing save leaves the stored entries as they were.
HRESULT SaveMagicPacketSenderSettings(const std::vector<CMagicPacketSenderSetting>& list, const wchar_t* settingsKey);
// Reads one entry; the setting changes only when all four values were read.
HRESULT LoadMagicPacketSenderSetting(const wchar_t* settingsKey, const GUID& subkeyId,
                                     CMagicPacketSenderSetting& setting);
// Deletes every entry; the "MagicPacketSenders" key itself stays (a missing key gives 0x80070002).
HRESULT DeleteMagicPacketSenderSettings(const wchar_t* settingsKey);
