#pragma once
#include <windows.h>

// The program's own window messages, WM_APP + n, in one table for the main window, its views and the dialogs, with
// the ranges that windows keep for messages of their own.
// WM_APP + 1006 is WM_SHUTDOWN_TIMER, defined beside the shutdown timer that posts it (power/ShutdownTimer.h).
// WM_APP + 1004, 1011 and 1013, which the frame once sent to its views, are calls of IHostList and CView now; their
// values are not used again.

// Hex box -> MAC address control: focus the previous or the next box (lParam the sender's id).
constexpr UINT WM_HEXEDIT_PREV = WM_APP + 101;
constexpr UINT WM_HEXEDIT_NEXT = WM_APP + 102;
// Shell -> frame: the tray icon's callback (wParam the icon id, lParam the mouse message).
constexpr UINT WM_TRAY_NOTIFY = WM_APP + 1000;
// The background status run's threads -> frame, posted: events are waiting in the frame's queue (wParam the run's
// serial number).
constexpr UINT WM_FRAME_ACTION_EVENT = WM_APP + 1001;
// Any -> frame, posted: select the top tree node of the kind in wParam.
constexpr UINT WM_SELECT_TREE_NODE = WM_APP + 1002;
// Frame -> itself, posted after a resume, so that the system has its answer first: the host list's start-up power-on.
constexpr UINT WM_RUN_STARTUP_POWER_ON = WM_APP + 1003;
// Import engine -> progress page of the host import.
constexpr UINT WM_IMPORT_PROGRESS = WM_APP + 1005;
// Domain enumeration -> import page: the enumeration has ended.
constexpr UINT WM_IMPORT_DOMAINS_READY = WM_APP + 1007;
// A visible run's threads -> its progress dialog, posted: events are waiting in the dialog's queue (wParam the run's
// serial number).
constexpr UINT WM_ACTION_EVENT = WM_APP + 1008;
// Host list view -> itself, posted after a resize: widen the last column.
constexpr UINT WM_FIT_LAST_COLUMN = WM_APP + 1009;
// Host list's site -> frame, posted: the linked actions have ended (lParam their trigger: 1 a sleep request, 0 the end
// of the session or a forced shutdown-timer action). Posted so that the frame has answered the system before it
// suspends the computer.
constexpr UINT WM_LINKED_ACTIONS_DONE = WM_APP + 1010;
// Any -> frame, posted: select the action log node.
constexpr UINT WM_SELECT_ACTION_LOG_NODE = WM_APP + 1012;
// MAC lookup thread -> host general page, posted: its answer is waiting (wParam the lookup's serial number).
constexpr UINT WM_MAC_LOOKUP_DONE = WM_APP + 1014;

// Ranges kept for messages a window posts to itself, defined beside it.
constexpr UINT WM_FRAME_PRIVATE_FIRST = WM_APP + 1100;        // to + 1119: the main frame
constexpr UINT WM_HOST_LIST_PRIVATE_FIRST = WM_APP + 1120;    // to + 1139: the host list view
constexpr UINT WM_ACTION_DLG_PRIVATE_FIRST = WM_APP + 1140;   // to + 1159: the action progress dialog
// WM_APP + 0x3E00 to 0x3FFF: the window layer's tests and test drivers (DialogDriver), which cannot see this table.
