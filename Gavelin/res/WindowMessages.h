#pragma once
#include <windows.h>

// The program's own window messages, WM_APP + n, in one table for the main window, its views and the dialogs.
// WM_APP + 1006 is WM_SHUTDOWN_TIMER, defined beside the shutdown timer that posts it (power/ShutdownTimer.h).

// Hex box -> MAC address control: focus the previous or the next box (lParam the sender's id).
constexpr UINT WM_HEXEDIT_PREV = WM_APP + 101;
constexpr UINT WM_HEXEDIT_NEXT = WM_APP + 102;
// Shell -> frame: the tray icon's callback (wParam the icon id, lParam the mouse message).
constexpr UINT WM_TRAY_NOTIFY = WM_APP + 1000;
// Frame's listener -> frame, posted: an event of the background status run (wParam the event, lParam the item).
constexpr UINT WM_FRAME_ACTION_EVENT = WM_APP + 1001;
// Any -> frame, posted: select the top tree node of the kind in wParam.
constexpr UINT WM_SELECT_TREE_NODE = WM_APP + 1002;
// Frame -> host list view, posted after a resume: run the start-up power-on.
constexpr UINT WM_RUN_STARTUP_POWER_ON = WM_APP + 1003;
// Frame -> host list view, sent: run the power-off, sleep and hibernate linked actions; lParam 1 for a suspend query
// or entry into away mode, 0 for the end of the session or a forced shutdown-timer action.
constexpr UINT WM_RUN_LINKED_ACTIONS = WM_APP + 1004;
// Import engine -> progress page of the host import.
constexpr UINT WM_IMPORT_PROGRESS = WM_APP + 1005;
// Domain enumeration -> import page: the enumeration has ended.
constexpr UINT WM_IMPORT_DOMAINS_READY = WM_APP + 1007;
// Progress dialog's listener -> the dialog itself: an event of a visible run.
constexpr UINT WM_ACTION_EVENT = WM_APP + 1008;
// Host list view -> itself: widen the last column.
constexpr UINT WM_FIT_LAST_COLUMN = WM_APP + 1009;
// Host list view -> its frame, posted: the linked actions have ended (lParam that of WM_RUN_LINKED_ACTIONS).
constexpr UINT WM_LINKED_ACTIONS_DONE = WM_APP + 1010;
// Frame -> active view, sent: fill the std::wstring at wParam with the view's status text; non-zero when filled.
constexpr UINT WM_GET_ITEM_COUNT_TEXT = WM_APP + 1011;
// Any -> frame, posted: select the action log node.
constexpr UINT WM_SELECT_ACTION_LOG_NODE = WM_APP + 1012;
// Frame -> host list view, sent: the settings have changed.
constexpr UINT WM_SETTINGS_CHANGED = WM_APP + 1013;
