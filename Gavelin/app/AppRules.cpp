#include "AppRules.h"

#include "res/Resource.h"
#include "views/GavelinTreeItem.h"

bool HasAutorunSwitch(const std::wstring& commandLine)
{
    return commandLine.find(L"/autorun") != std::wstring::npos;
}

std::wstring AutorunCommand(const std::wstring& programPath)
{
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
    default: return 0;
    }
}

WPARAM PackRunEvent(DWORD event, UINT serial)
{
    return static_cast<WPARAM>((event & 0xFF) | ((serial & 0xFFFFFF) << 8));
}

DWORD RunEventOf(WPARAM packed)
{
    return static_cast<DWORD>(packed & 0xFF);
}

bool IsEventOfRun(WPARAM packed, UINT serial)
{
    return ((packed >> 8) & 0xFFFFFF) == (serial & 0xFFFFFF);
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
        if (snappedDpi > 240) return disabled ? IDB_TOOLBAR_DISABLED_240 : IDB_TOOLBAR_240;
        return disabled ? IDB_TOOLBAR_DISABLED_96 : IDB_TOOLBAR_96;
    }
}
