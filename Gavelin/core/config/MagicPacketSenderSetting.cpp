/*
 * Stores the sender entries in the registry under HKEY_CURRENT_USER, with one subkey per entry
 * below the path that GetMagicPacketSendersKeyPath builds. Loading enumerates the subkey names,
 * parses each as a GUID and reads that subkey's four values through LoadMagicPacketSenderSetting.
 * Saving writes every entry under a freshly made GUID before it removes the subkeys that existed
 * at the start, and it deletes what it wrote when any step fails. The list's constructor seeds one
 * entry that names the default sender.
 */
#include "MagicPacketSenderSetting.h"

#include "base/LastError.h"
#include "base/RegKeyEx.h"
#include "base/RegValueReader.h"
#include "base/RegValueWriter.h"
#include "base/Text.h"

// BroadcastAddress stays 0, so FindMagicPacketSenderSetting falls back to this entry for any
// address that has no entry of its own.
CMagicPacketSenderSettingList::CMagicPacketSenderSettingList()
{
    CMagicPacketSenderSetting entry;
    entry.SenderId = kDefaultMagicPacketSenderId;
    push_back(entry);
}

std::wstring GetMagicPacketSendersKeyPath(const wchar_t* settingsKey)
{
    // A null settingsKey gives a path that begins with the backslash; for example, L"A" gives
    // L"A\MagicPacketSenders".
    return Format(L"%ls\\%ls", settingsKey ? settingsKey : L"", L"MagicPacketSenders");
}

HRESULT LoadMagicPacketSenderSetting(const wchar_t* settingsKey, const GUID& subkeyId,
                                     CMagicPacketSenderSetting& setting)
{
    // The subkey name is the GUID's text form, the same form SaveMagicPacketSenderSettings gives
    // each subkey it makes.
    const std::wstring path = GetMagicPacketSendersKeyPath(settingsKey) + L"\\" + GuidToString(subkeyId);
    CRegKeyEx key;
    LONG error = key.Open(HKEY_CURRENT_USER, path.c_str(), KEY_READ | KEY_WRITE);
    if (error) return HResultFromWin32(error);
    CMagicPacketSenderSetting read;
    CRegValueReader values(key);
    values.Guid(L"SenderId", read.SenderId);
    values.String(L"DisplayName", read.DisplayName);
    values.String(L"SenderOption", read.SenderOption);
    values.Dword(L"BroadcastAddress", read.BroadcastAddress);
    if (values.Error()) return values.Result();
    // The move happens only after the error check, which is how a read that fails part way leaves
    // the caller's object as it was.
    setting = std::move(read);
    return S_OK;
}

HRESULT LoadMagicPacketSenderSettings(std::vector<CMagicPacketSenderSetting>& list, const wchar_t* settingsKey)
{
    CRegKeyEx key;
    // A failed open returns before list is touched, so a new CMagicPacketSenderSettingList keeps
    // its default entry.
    LONG error = key.Open(HKEY_CURRENT_USER, GetMagicPacketSendersKeyPath(settingsKey).c_str(), KEY_READ);
    if (error) return HResultFromWin32(error);
    std::vector<std::wstring> names;
    error = key.EnumSubKeyNames(names);
    // Unlike a failed open, a failed enumeration empties the caller's list.
    if (error) {
        list.clear();
        return HResultFromWin32(error);
    }
    std::vector<CMagicPacketSenderSetting> entries;
    bool skipped = false;
    for (const auto& name : names) {
        // One damaged entry must not cost the entries after it: the next save would delete them for good.
        GUID id;
        // A subkey whose name is not a GUID is skipped.
        if (FAILED(GuidFromString(name.c_str(), &id))) {
            skipped = true;
            continue;
        }
        CMagicPacketSenderSetting setting;
        if (FAILED(LoadMagicPacketSenderSetting(settingsKey, id, setting))) {
            skipped = true;
            continue;
        }
        entries.push_back(std::move(setting));
    }
    // If every subkey is skipped, the list ends empty with S_FALSE. If there are no subkeys at
    // all, it ends empty with S_OK.
    list = std::move(entries);
    return skipped ? S_FALSE : S_OK;
}

HRESULT DeleteMagicPacketSenderSettings(const wchar_t* settingsKey)
{
    CRegKeyEx key;
    LONG error = key.Open(HKEY_CURRENT_USER, GetMagicPacketSendersKeyPath(settingsKey).c_str(), KEY_READ | KEY_WRITE);
    if (error) return HResultFromWin32(error);
    return HResultFromWin32(key.DeleteSubKeys());
}

HRESULT SaveMagicPacketSenderSettings(const std::vector<CMagicPacketSenderSetting>& list, const wchar_t* settingsKey)
{
    CRegKeyEx senders;
    // Create rather than Open lets the first save succeed when the key does not exist yet.
    LONG error =
        senders.Create(HKEY_CURRENT_USER, GetMagicPacketSendersKeyPath(settingsKey).c_str(), KEY_READ | KEY_WRITE);
    if (error) return HResultFromWin32(error);
    std::vector<std::wstring> oldNames;
    // The names are taken before any new subkey is made, so the deletion loop below removes only
    // what was there before this save.
    error = senders.EnumSubKeyNames(oldNames);
    if (error) return HResultFromWin32(error);

    // The new entries go in beside the old ones and the old ones leave only when every new one is stored, so a
    // failing save never leaves the user without sender entries.
    std::vector<std::wstring> written;
    // This removes only the subkeys made by this call. Its own errors are ignored, so the caller
    // sees the error that caused the rollback.
    auto takeBack = [&] {
        for (const auto& name : written) senders.RecurseDeleteKey(name.c_str());
    };
    for (const auto& entry : list) {
        GUID id;
        // Each entry gets a new GUID as its subkey name, so it is written beside the old subkeys
        // and not over them.
        HRESULT hr = CreateGuid(id);
        if (FAILED(hr)) {
            takeBack();
            return hr;
        }
        const std::wstring name = GuidToString(id);
        CRegKeyEx key;
        error = key.Create(senders.Get(), name.c_str(), KEY_READ | KEY_WRITE);
        if (!error) {
            // The name is recorded before the values are written, so a subkey left half-written is
            // also removed by takeBack.
            written.push_back(name);
            CRegValueWriter values(key);
            values.Guid(L"SenderId", entry.SenderId);
            values.String(L"DisplayName", entry.DisplayName);
            values.String(L"SenderOption", entry.SenderOption);
            values.Dword(L"BroadcastAddress", entry.BroadcastAddress);
            error = values.Error();
        }
        if (error) {
            // The handle is closed first, so this function holds no handle to a subkey that
            // takeBack deletes.
            key.Close();
            takeBack();
            return HResultFromWin32(error);
        }
    }
    for (const auto& name : oldNames) {
        error = senders.RecurseDeleteKey(name.c_str());
        // A subkey that is already gone counts as deleted. Any other error stops the loop with the
        // new entries stored and the remaining old subkeys still beside them.
        if (error && error != ERROR_FILE_NOT_FOUND) return HResultFromWin32(error);
    }
    return S_OK;
}
