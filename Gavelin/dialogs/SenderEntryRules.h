#pragma once
#include <windows.h>

#include "config/MagicPacketSenderSetting.h"

#include <string>
#include <vector>

class CMagicPacketSender;

// The sender entries page's and the sender entry dialog's rules that need no window.

// Highest broadcast address first, so the default entry (0.0.0.0) comes last; equal addresses keep their order, so
// that the rows of a list filled from the entries stay on their entries.
void SortSenderEntries(std::vector<CMagicPacketSenderSetting>& entries);
// Whether two entries of a sorted list share a broadcast address.
bool HasDuplicateBroadcastAddress(const std::vector<CMagicPacketSenderSetting>& sorted);
// The address column: the dotted address, or defaultText for 0.0.0.0.
std::wstring SenderEntryAddressText(DWORD broadcastAddress, const std::wstring& defaultText);
// The sender column: the display name of the loaded sender with the entry's id, or the id as braced text when none is
// loaded or its information export fails.
std::wstring SenderEntrySenderText(const GUID& senderId, const std::vector<CMagicPacketSender*>& senders);
// The loaded sender with that id whose information export answers; null when there is none.
CMagicPacketSender* FindSender(const GUID& senderId, const std::vector<CMagicPacketSender*>& senders);

// Buffer of a sender's setup dialog, in characters.
constexpr DWORD kSenderSetupBufferSize = 4096;
// Runs the sender's setup dialog on the option text and answers its result; only 1 (the user confirmed) replaces the
// text with what the dialog left in the buffer, read no further than the buffer. A sender without the export
// answers -1.
int RunSenderSetup(const CMagicPacketSender& sender, HWND owner, std::wstring& options);
// The option text an entry keeps for the chosen sender: the edited text when it belongs to that sender, else none (a
// change of sender drops the old sender's options).
std::wstring SenderOptionFor(const GUID& chosen, const GUID& optionOwner, const std::wstring& options);
