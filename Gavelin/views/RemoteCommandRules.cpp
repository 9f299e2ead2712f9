/*
 * Checks and builds what the host list puts into external program command lines and menus.
 * ExpandHostTokens expands environment variables and then replaces the host tokens. It runs the
 * inserted host names and controller values through the safety checks and returns E_INVALIDARG on
 * the first value that fails. PrepareHostContextMenu fills the row menu with a host's programs,
 * and MergeRefreshedHost copies refreshed values into a stored host.
 */
#include "RemoteCommandRules.h"

#include "res/Resource.h"

#include "dialogs/RecordCaption.h"

#include "engine/ActionItem.h"

#include "base/AddressText.h"
#include "base/Text.h"

#include <cwctype>
#include <string_view>

namespace {

constexpr std::wstring_view kHostNameToken = L"<HOSTNAME>";
constexpr std::wstring_view kAddressToken = L"<IPADDRESS>";
constexpr std::wstring_view kVmcTokenStart = L"<VMC{";
constexpr std::wstring_view kVmcTokenEnd = L"}>";

bool StartsAt(const std::wstring& text, size_t at, std::wstring_view token)
{
    return text.compare(at, token.size(), token) == 0;
}

}  // namespace

bool IsSafeCommandLineValue(const std::wstring& value)
{
    for (wchar_t c : value) {
        // Both a range check and iswcntrl are applied, so C0 controls, DEL and any other character
        // the locale classes as a control are refused.
        if (c == L'"' || c == L'%' || c < 0x20 || c == 0x7F || std::iswcntrl(c)) return false;
    }
    return true;
}

bool IsSafeHostNameValue(const std::wstring& value)
{
    if (!IsSafeCommandLineValue(value)) return false;
    for (wchar_t c : value) {
        // Whitespace and the listed operators are refused on top of the general rules.
        if (std::iswspace(c) || std::wstring_view(L"&|<>^();").find(c) != std::wstring_view::npos) return false;
    }
    return true;
}

HRESULT ExpandHostTokens(const std::wstring& text, const CHost& host, const VmcValueLookup& vmcValue,
                         std::wstring& result)
{
    // Variables first: a value put in afterwards can never be read as one.
    std::wstring expanded = ExpandEnvironmentText(text.c_str());
    // An empty expansion of a non-empty text is taken as failure, and the template is then used as
    // written.
    if (expanded.empty() && !text.empty()) expanded = text;

    std::wstring out;
    for (size_t at = 0; at < expanded.size();) {
        if (StartsAt(expanded, at, kHostNameToken)) {
            if (!IsSafeHostNameValue(host.HostName)) return E_INVALIDARG;
            out += host.HostName;
            at += kHostNameToken.size();
            continue;
        }
        if (StartsAt(expanded, at, kAddressToken)) {
            out += FormatIPv4Address(host.IPAddress);
            at += kAddressToken.size();
            continue;
        }
        if (vmcValue && StartsAt(expanded, at, kVmcTokenStart)) {
            size_t nameStart = at + kVmcTokenStart.size();
            size_t end = expanded.find(kVmcTokenEnd, nameStart);
            // Without a closing "}>", the token is not replaced and its characters are copied one
            // by one below.
            if (end != std::wstring::npos) {
                std::wstring value = vmcValue(expanded.substr(nameStart, end - nameStart));
                if (!IsSafeCommandLineValue(value)) return E_INVALIDARG;
                out += value;
                at = end + kVmcTokenEnd.size();
                continue;
            }
        }
        // A character that begins no recognised token is copied as it is.
        out.push_back(expanded[at++]);
    }
    result = std::move(out);
    return S_OK;
}

std::wstring BuildMessageCaption(const std::wstring& format, const std::wstring& user, const std::wstring& time)
{
    return FillTextFormat(format, user, time);
}

void PrepareHostContextMenu(HMENU popup, const CHost* singleHost)
{
    // If the placeholder is missing, the programs are appended at the end of the menu.
    int position = GetMenuItemCount(popup);
    for (int i = 0, count = position; i < count; ++i) {
        if (GetMenuItemID(popup, i) == ID_EXTERNAL_PROGRAM_FIRST) {
            position = i;
            DeleteMenu(popup, i, MF_BYPOSITION);
            break;
        }
    }
    if (!singleHost) return;
    int inserted = 0;
    for (const CExternalProgramOrder& program : singleHost->ExternalProgramOrders) {
        if (inserted == kMaxMenuPrograms) break;
        InsertMenuW(popup, position + inserted, MF_BYPOSITION | MF_STRING, ID_EXTERNAL_PROGRAM_FIRST + inserted,
                    program.Title.c_str());
        ++inserted;
    }
    // The separator is inserted last, at the first program's position, so it pushes the programs
    // down and lands above them; with no programs, no separator is added.
    if (inserted > 0) InsertMenuW(popup, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

bool MergeRefreshedHost(CHost& stored, const CActionItem* statusItem, const CActionItem* assetItem)
{
    // A failed or missing status item leaves the stored addresses and power state as they were,
    // and does not affect the return value.
    if (statusItem && statusItem->State == ActionItemSucceeded) {
        stored.IPAddress = statusItem->Host.IPAddress;
        stored.BroadcastAddress = statusItem->Host.BroadcastAddress;
        stored.PowerStatus = statusItem->Host.PowerStatus;
    }
    if (!assetItem || assetItem->State != ActionItemSucceeded) return false;
    stored.AssetInfo.MergeProperties(assetItem->Host.AssetInfo);
    return true;
}
