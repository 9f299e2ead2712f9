/*
 * Helpers for sender entries that need no window. They cover sorting and duplicate checks on the
 * entry list, the list's column texts, finding a loaded sender by id, and running a sender's setup
 * on option text. Each lookup asks the sender's QueryInfo again and skips any sender whose call
 * fails.
 */
#include "SenderEntryRules.h"

#include "base/AddressText.h"
#include "base/Guid.h"
#include "plugin/MagicPacketSender.h"

#include <algorithm>

void SortSenderEntries(std::vector<CMagicPacketSenderSetting>& entries)
{
    // Descending by the DWORD value, so 0 comes last. Entries with addresses 5, 0, 5 become 5, 5,
    // 0, with the two 5s in their old order.
    std::stable_sort(entries.begin(), entries.end(),
              [](const CMagicPacketSenderSetting& a, const CMagicPacketSenderSetting& b) {
                  return a.BroadcastAddress > b.BroadcastAddress;
              });
}

bool HasDuplicateBroadcastAddress(const std::vector<CMagicPacketSenderSetting>& sorted)
{
    // Only neighbours are compared, so a duplicate is found only in a sorted list.
    return std::adjacent_find(sorted.begin(), sorted.end(),
                              [](const CMagicPacketSenderSetting& a, const CMagicPacketSenderSetting& b) {
                                  return a.BroadcastAddress == b.BroadcastAddress;
                              }) != sorted.end();
}

std::wstring SenderEntryAddressText(DWORD broadcastAddress, const std::wstring& defaultText)
{
    return broadcastAddress == 0 ? defaultText : FormatIPv4Address(broadcastAddress);
}

CMagicPacketSender* FindSender(const GUID& senderId, const std::vector<CMagicPacketSender*>& senders)
{
    for (CMagicPacketSender* sender : senders) {
        PLUGININFOW info = {};
        if (FAILED(sender->QueryInfo(info))) continue;
        if (IsEqualGUID(info.PluginId, senderId)) return sender;
    }
    return nullptr;
}

std::wstring SenderEntrySenderText(const GUID& senderId, const std::vector<CMagicPacketSender*>& senders)
{
    for (CMagicPacketSender* sender : senders) {
        PLUGININFOW info = {};
        if (FAILED(sender->QueryInfo(info)) || !IsEqualGUID(info.PluginId, senderId)) continue;
        return PluginInfoText(info.DisplayName);
    }
    // When no loaded sender answers with this id, the id itself is the text.
    return GuidToString(senderId);
}

int RunSenderSetup(const CMagicPacketSender& sender, HWND owner, std::wstring& options)
{
    if (!sender.ShowSetupDlg) return -1;
    std::vector<wchar_t> buffer(kSenderSetupBufferSize, L'\0');
    // At most 4095 characters are copied; the zeroed rest of the buffer terminates them.
    options.copy(buffer.data(), std::min<size_t>(options.size(), kSenderSetupBufferSize - 1));
    const int result = sender.ShowSetupDlg(owner, buffer.data(), kSenderSetupBufferSize, 0);
    // A plug-in need not have terminated what it wrote.
    buffer[kSenderSetupBufferSize - 1] = L'\0';
    // Any other result leaves the caller's text untouched.
    if (result == 1) options = buffer.data();
    return result;
}

std::wstring SenderOptionFor(const GUID& chosen, const GUID& optionOwner, const std::wstring& options)
{
    // Owner A with chosen B gives an empty text; owner A with chosen A gives the edited text.
    return IsEqualGUID(chosen, optionOwner) ? options : std::wstring();
}
