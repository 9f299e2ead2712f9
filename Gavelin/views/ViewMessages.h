#pragma once
#include <windows.h>

// The program's own window messages that the host list view and the action progress dialog send or handle.
constexpr UINT WM_SELECT_TREE_NODE = WM_APP + 1002;
constexpr UINT WM_RUN_STARTUP_POWER_ON = WM_APP + 1003;
constexpr UINT WM_RUN_LINKED_ACTIONS = WM_APP + 1004;
constexpr UINT WM_ACTION_EVENT = WM_APP + 1008;
constexpr UINT WM_FIT_LAST_COLUMN = WM_APP + 1009;
constexpr UINT WM_LINKED_ACTIONS_DONE = WM_APP + 1010;
constexpr UINT WM_SETTINGS_CHANGED = WM_APP + 1013;
