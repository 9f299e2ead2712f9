/*
 * Shared helpers for the sender-entry registry tests. They give the Settings and
 * MagicPacketSenders key paths, a factory that makes entries with fresh ids, and a function that
 * turns an entry list into sorted text. Describe makes lists loaded back in registry order
 * comparable with the lists that were saved.
 */
#pragma once
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Guid.h"
#include "base/RegKeyEx.h"
#include "config/AppConfig.h"
#include "config/AppConfigFields.h"

#include "support/RawRegistry.h"
#include "support/ScratchRegistry.h"

#include <gtest/gtest.h>

namespace configtest {

inline const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
inline const std::wstring kSettings = L"SOFTWARE\\Tanwick\\Gavelin 2015\\Settings";
inline const std::wstring kSenders = kSettings + L"\\MagicPacketSenders";

// Each call draws a new SenderId, so two entries made with the same name still differ. The option
// string embeds the name: "relay" gives Host=relay&Port=8109.
inline CMagicPacketSenderSetting Sender(const wchar_t* name, DWORD broadcast)
{
    CMagicPacketSenderSetting setting;
    setting.SenderId = NewId();
    setting.SetDisplayName(name);
    setting.SetSenderOption((std::wstring(L"Host=") + name + L"&Port=8109").c_str());
    setting.BroadcastAddress = broadcast;
    return setting;
}

// Sender entries come back in the registry's order, not the saved one: compare them by broadcast address.
inline std::vector<std::wstring> Describe(std::vector<CMagicPacketSenderSetting> list)
{
    std::vector<std::wstring> lines;
    for (const auto& s : list) {
        wchar_t address[16];
        // Eight upper-case hex digits with leading zeros make the address a fixed-width first sort
        // key. For example, 0x0A0000FF becomes 0A0000FF and sorts before C0A801FF. The id string
        // breaks ties between equal addresses.
        swprintf(address, 16, L"%08lX", s.BroadcastAddress);
        lines.push_back(std::wstring(address) + L"|" + GuidToString(s.SenderId) + L"|" + s.DisplayName + L"|" +
                        s.SenderOption);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace configtest
