#pragma once
#include <windows.h>

// The main window's commands that act on the navigation tree's caret node, decided without a window.

// Whether the command is offered with the caret node of that kind (0: no caret node, or one without a record):
// new folder on the folders root or a folder; folder properties, delete and move on a folder; new network on the
// networks root; network properties and delete on a network; group properties on a group. Commands without a node
// rule are always offered.
bool IsTreeNodeCommandEnabled(UINT id, DWORD caretKind);
// Whether the command has a node rule at all.
bool HasTreeNodeRule(UINT id);
