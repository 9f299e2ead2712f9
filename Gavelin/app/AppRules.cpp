/*
 * Turns command lines, settings values, tree node kinds, DPIs and power or session messages into
 * plain decisions that need no window, so each can be checked as a table. Every function is
 * stateless and independent. Callers pass the raw message arguments or setting values and act on
 * the result.
 */
#include "AppRules.h"

#include "res/Resource.h"
#include "base/SystemInfo.h"
#include "base/Text.h"
#include "views/GavelinTreeItem.h"

#include <utility>

bool HasAutorunSwitch(const std::wstring& commandLine)
{
    // A plain substring search: "/AUTORUN" does not match, while "x/autorunning" does.
    return commandLine.find(L"/autorun") != std::wstring::npos;
}

std::wstring AutorunCommand(const std::wstring& programPath)
{
    // For example "C:\Program Files\G.exe" becomes "\"C:\Program Files\G.exe\" /autorun", while
    // "C:\G\G.exe" stays unquoted.
    const bool quote = programPath.find(L' ') != std::wstring::npos;
    return (quote ? L"\"" + programPath + L"\"" : programPath) + L" /autorun";
}

bool WantsAutorunEntry(DWORD logonPowerOnGroups, DWORD stayTasktray)
{
    return logonPowerOnGroups != 0 || stayTasktray != 0;
}

int ViewIndexForNodeKind(DWORD kind)
{
    switch (kind) {
    case TreeNodeRoot: return 1;
    case TreeNodeGroupsRoot:
    case TreeNodeNetworksRoot:
    case TreeNodeLogRoot: return 2;
    case TreeNodeLogEntry: return 3;
    // Any kind not listed, including unknown ones, shows the host list.
    default: return 0;
    }
}

UINT ToolbarBitmapForDpi(int snappedDpi, bool disabled)
{
    switch (snappedDpi) {
    case 96: return disabled ? IDB_TOOLBAR_DISABLED_96 : IDB_TOOLBAR_96;
    case 120: return disabled ? IDB_TOOLBAR_DISABLED_120 : IDB_TOOLBAR_120;
    case 144: return disabled ? IDB_TOOLBAR_DISABLED_144 : IDB_TOOLBAR_144;
    case 192: return disabled ? IDB_TOOLBAR_DISABLED_192 : IDB_TOOLBAR_192;
    case 240: return disabled ? IDB_TOOLBAR_DISABLED_240 : IDB_TOOLBAR_240;
    default:
        // DPIs between the listed steps fall to the 96 strips unless above 240: 168 gives the 96
        // strips, 288 gives the 240 strips.
        if (snappedDpi > 240) return disabled ? IDB_TOOLBAR_DISABLED_240 : IDB_TOOLBAR_240;
        return disabled ? IDB_TOOLBAR_DISABLED_96 : IDB_TOOLBAR_96;
    }
}

PowerBroadcastReaction ReactionToPowerBroadcast(WPARAM event, LPARAM data, bool linkedActionsBySuspend,
                                                bool awayModePlatform)
{
    switch (event) {
    case PBT_APMQUERYSUSPEND:
        return linkedActionsBySuspend ? PowerBroadcastReaction::RunLinkedActions : PowerBroadcastReaction::None;
    case PBT_APMRESUMESTANDBY:
    case PBT_APMRESUMESUSPEND:
        return PowerBroadcastReaction::PostStartupPowerOn;
    case PBT_APMRESUMEAUTOMATIC:
        return awayModePlatform && linkedActionsBySuspend ? PowerBroadcastReaction::RequestAwayMode
                                                          : PowerBroadcastReaction::None;
    case PBT_POWERSETTINGCHANGE: {
        // data holds a pointer only for this event; for the others it is never read.
        const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(data);
        // Only entering away mode counts; a record too short to hold its value is not read.
        if (!setting || !IsEqualGUID(setting->PowerSetting, kAwayModeSetting)) return PowerBroadcastReaction::None;
        if (setting->DataLength < sizeof(DWORD)) return PowerBroadcastReaction::None;
        DWORD value = 0;
        // The value is copied byte by byte out of the record's byte array rather than read through
        // a cast DWORD pointer.
        CopyMemory(&value, setting->Data, sizeof(value));
        // A value of 0 (leaving away mode) or any value other than 1 does nothing.
        if (value != 1 || !awayModePlatform || !linkedActionsBySuspend) return PowerBroadcastReaction::None;
        return PowerBroadcastReaction::RunLinkedActions;
    }
    default:
        return PowerBroadcastReaction::None;
    }
}

bool RunsLinkedActionsAtSessionEnd(DWORD stayTasktray, DWORD skipByLogoff, LPARAM flags)
{
    if (!stayTasktray) return false;
    // With stayTasktray 1 and skipByLogoff 1, a log-off gives false, while a shutdown (no
    // ENDSESSION_LOGOFF bit) gives true.
    const bool logoff = (static_cast<DWORD>(flags) & ENDSESSION_LOGOFF) != 0;
    return !(logoff && skipByLogoff);
}

std::wstring FormatNoticeText(const std::wstring& format, DWORD minutes)
{
    std::wstring text = format;
    // Only the first %d is replaced: "in %d minutes" with 5 gives "in 5 minutes". A format without
    // %d comes back unchanged.
    const size_t at = text.find(L"%d");
    if (at != std::wstring::npos) text.replace(at, 2, std::to_wstring(minutes));
    return text;
}
