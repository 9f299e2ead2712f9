#pragma once
#include <windows.h>

// The decisions of the folder and host choice dialogs that need no window.

// The node masks of their trees: the folders root with its folders, and the same with each folder's hosts; neither
// shows context menus.
enum : DWORD {
    FolderSelectNodeMask = 0x2,
    HostSelectNodeMask = 0x10000002,
};

// Which node kinds a choice takes: a folder choice the folders root (its id GUID_NULL is the top level) and the
// folders, a host choice the hosts.
bool IsFolderChoiceKind(DWORD kind);
bool IsHostChoiceKind(DWORD kind);

// Where a choice dialog's tree and buttons go in its client area. The tree leaves 10 units on the left and right and
// 50 at the top and bottom; Cancel sits 10 units from the right and bottom edges, OK 5 units left of Cancel at the same
// height; the buttons keep their sizes. Units are pixels at 96 dpi, scaled by the screen's dpi (the tree's margins all
// by the vertical dpi).
struct TreeSelectLayout {
    RECT tree;
    RECT ok;
    RECT cancel;
};
TreeSelectLayout LayoutTreeSelect(SIZE client, SIZE okSize, SIZE cancelSize, int dpiX, int dpiY);

// The smallest size the user can give a choice dialog.
constexpr int kTreeSelectMinTrack = 300;
