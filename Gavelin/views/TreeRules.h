#pragma once
#include <windows.h>

#include <ole2.h>

#include <string>

// The decisions of the navigation tree that need no window, so that they can be tested as tables.

// Node masks of CGavelinTreeCtrl.
enum : DWORD {
    TreeMaskAllHosts = 0x1,
    TreeMaskFolders = 0x2,
    TreeMaskGroups = 0x4,
    TreeMaskNetworks = 0x8,
    TreeMaskLogs = 0x10,
    TreeMaskContextMenu = 0x00010000,
    TreeMaskHosts = 0x10000000,
    TreeMaskMainWindow = 0x0001001F,
};

// The caption of a top node kind (string id), 0 for the kinds that take their record's name.
UINT TopNodeCaptionId(DWORD kind);
// The tree picture of a node kind.
int TreeNodeImage(DWORD kind);
// A network or group node: the name, or the format (two "%s") with the name and the comment when there is one.
std::wstring NamedNodeCaption(const std::wstring& format, const std::wstring& name, const std::wstring& comment);
// The submenu of the tree menu for the selected node's kind (0 when nothing is selected).
int TreeContextSubmenu(DWORD kind);
// The tree's picture strip for a snapped DPI.
UINT TreeBitmapForDpi(int snappedDpi);

// What a drag offers.
struct TreeDragData {
    bool folder = false;  // "CF_GAVELIN_FOLDER_ID"
    bool hosts = false;   // "CF_GAVELIN_HOST_ID_LIST"
};
// The drop effect over a target node (kind 0: no node under the point), the dragged node being the selected one.
DWORD TreeDropEffect(TreeDragData data, DWORD draggedKind, const GUID& draggedId, DWORD targetKind,
                     const GUID& targetId);
// The command a drop sends to the main window, 0 when the drop is not taken.
UINT TreeDropCommand(TreeDragData data, DWORD targetKind);

// The clipboard formats of a dragged folder and of dragged hosts, registered once.
CLIPFORMAT FolderClipboardFormat();
CLIPFORMAT HostListClipboardFormat();
