#pragma once
#include <windows.h>

#include "model/Host.h"

#include <functional>
#include <string>

class CActionItem;

// The rules of the host list's remote commands and external programs, as plain functions.

// The value that a host's virtual-machine controller gives for one name of the host's controller options. Null when
// the host has no loaded controller: its "<VMC{name}>" tokens then stay as written.
using VmcValueLookup = std::function<std::wstring(const std::wstring& name)>;

// A value that may go into a command line: no quote (it would end a quoted argument), no percent sign (it would name
// an environment variable) and no control character.
bool IsSafeCommandLineValue(const std::wstring& value);
// A host name as it goes into a command line: a safe value without blanks and without the command processor's
// operators & | < > ^ ( ) ;, so that it stays one argument and runs nothing of its own.
bool IsSafeHostNameValue(const std::wstring& value);

// An external program's command line or working folder for one host. The environment variables of the template are
// expanded first (the template as written when that fails); then, in one pass from left to right, "<HOSTNAME>" becomes
// the host's HostName, "<IPADDRESS>" its address in dotted form and "<VMC{name}>" the controller's value for that name
// (tokens in exact case; a value put in is never read for tokens or variables again). E_INVALIDARG, and the result
// untouched, when a value that would be put in is not safe (see above).
HRESULT ExpandHostTokens(const std::wstring& text, const CHost& host, const VmcValueLookup& vmcValue,
                         std::wstring& result);

// The caption of a message to the hosts' users: the format (string 2036, "%s からのメッセージ %s") with the sender's
// user name for its first "%s" and the time for its second; both are put in as text, never read as a format.
std::wstring BuildMessageCaption(const std::wstring& format, const std::wstring& user, const std::wstring& time);

// The most external programs the row menu offers.
constexpr int kMaxMenuPrograms = 10;
// The row menu (submenu 0 of menu 129) as it opens: the placeholder item ID_EXTERNAL_PROGRAM_FIRST removed, and in
// its place, for a single host, the titles of its first ten programs (ids ID_EXTERNAL_PROGRAM_FIRST + i) after a
// separator. singleHost is null unless exactly one row is selected and its host was read.
void PrepareHostContextMenu(HMENU popup, const CHost* singleHost);

// Refresh host information, for one host read again after the run: the addresses and the power state of its status
// item when that succeeded, and the asset values of its asset item when that succeeded (merged into the stored ones).
// Either item may be null. Answers whether the asset values were taken (the host's asset record must be written too).
bool MergeRefreshedHost(CHost& stored, const CActionItem* statusItem, const CActionItem* assetItem);
