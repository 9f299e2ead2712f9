#pragma once
#include <windows.h>

#include "dialogs/ShutdownTimerRules.h"  // FormatRemainingTime, shared with the timer dialog
#include "views/CheckResultRules.h"  // AddressesRead, CheckResultOfItem: the status run's writes

#include <string>

// Decisions of the GUI program's start-up and main window that need no window, tested as tables.

// The single-instance mutex and the main window's property.
constexpr const wchar_t* kSingleInstanceName = L"{34908F30-5C15-4079-9EB5-B35180F32D8C}";
// The user's Run key and the value that starts the program at logon.
constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kAutorunValueName = L"Gavelin 2015";

// TRUE when "/autorun" occurs anywhere in the command line, with case.
bool HasAutorunSwitch(const std::wstring& commandLine);
// The Run value for the program at that path: quoted when it holds a blank, then " /autorun".
std::wstring AutorunCommand(const std::wstring& programPath);
// Whether the Run value is wanted: a start-up power-on group is configured or the resident option is on.
bool WantsAutorunEntry(DWORD logonPowerOnGroups, DWORD stayTasktray);

// The view for a node kind of the navigation tree: 0 host list, 1 start page, 2 empty view, 3 action log.
int ViewIndexForNodeKind(DWORD kind);

// One event of the main window's background status run on its way from the run's threads to the window: an
// ActionEvent of the run's manager with its item, or RunEventHostsRead when the hosts of the run have been read.
// RunStopped, with ItemFinished: the user had stopped the run when the item finished on its worker, so the stop may
// have cut its check short. An item that finished before the stop is written as it ended, however late its write.
struct RunEvent {
    DWORD Event = 0;
    UINT Index = 0;
    bool RunStopped = false;
};
constexpr DWORD RunEventHostsRead = 0x100;

// The toolbar's picture strips for a snapped DPI (normal, greyed).
UINT ToolbarBitmapForDpi(int snappedDpi, bool disabled);

// What the main window does on a power broadcast.
enum class PowerBroadcastReaction {
    None,
    RunLinkedActions,      // before a suspend or on entering away mode (lParam 1)
    PostStartupPowerOn,    // after a resume; the host list looks at its own setting
    RequestAwayMode,       // after an automatic resume, so that the next sleep request enters away mode again
};
// event and data as WM_POWERBROADCAST carries them (data a POWERBROADCAST_SETTING for a power-setting change).
PowerBroadcastReaction ReactionToPowerBroadcast(WPARAM event, LPARAM data, bool linkedActionsBySuspend,
                                                bool awayModePlatform);
// Whether the end of the session runs the linked actions: only for a program that stays in the tray, and not at a
// log-off the user chose to leave out (flags of WM_ENDSESSION).
bool RunsLinkedActionsAtSessionEnd(DWORD stayTasktray, DWORD skipByLogoff, LPARAM flags);

// A notice's text: the number put in for the format's %d (the timer's minutes, the action log lines not written).
std::wstring FormatNoticeText(const std::wstring& format, DWORD minutes);
