/*
 * Maps tree node kinds to captions, images and context submenus, picks the tree's picture strip
 * for a snapped DPI, and decides drag and drop: which effect a drag shows over a node and which
 * command a drop sends. Every function is a plain table or switch except the two clipboard
 * formats. Each of those is registered with the system on its first call and then kept in a
 * function-local static.
 */
#include "TreeRules.h"

#include "GavelinTreeItem.h"
#include "dialogs/RecordCaption.h"
#include "res/Resource.h"

#include <ole2.h>

UINT TopNodeCaptionId(DWORD kind)
{
    switch (kind) {
    case TreeNodeRoot: return IDS_PRODUCT_NAME;
    case TreeNodeAllHosts: return IDS_ALL_HOSTS;
    case TreeNodeFoldersRoot: return IDS_FOLDERS_ROOT;
    case TreeNodeNetworksRoot: return IDS_NETWORKS_ROOT;
    case TreeNodeGroupsRoot: return IDS_GROUPS_ROOT;
    case TreeNodeLogRoot: return IDS_LOG_ROOT;
    default: return 0;
    }
}

int TreeNodeImage(DWORD kind)
{
    switch (kind) {
    case TreeNodeRoot: return 0;
    case TreeNodeAllHosts:
    case TreeNodeHost: return 1;
    case TreeNodeGroupsRoot:
    case TreeNodeGroup: return 2;
    case TreeNodeFoldersRoot:
    case TreeNodeFolder: return 3;
    case TreeNodeNetworksRoot:
    case TreeNodeNetwork: return 5;
    case TreeNodeLogRoot: return 6;
    case TreeNodeLogEntry: return 7;
    default: return 0;
    }
}

std::wstring NamedNodeCaption(const std::wstring& format, const std::wstring& name, const std::wstring& comment)
{
    return NamedRecordCaption(format, name, comment);
}

int TreeContextSubmenu(DWORD kind)
{
    switch (kind) {
    case TreeNodeFoldersRoot:
    case TreeNodeFolder: return 1;
    case TreeNodeNetworksRoot:
    case TreeNodeNetwork: return 2;
    case TreeNodeGroupsRoot:
    case TreeNodeGroup: return 3;
    case TreeNodeLogEntry: return 4;
    // Every other kind, including kind 0 for no selection, gets submenu 0.
    default: return 0;
    }
}

UINT TreeBitmapForDpi(int snappedDpi)
{
    switch (snappedDpi) {
    case 96: return IDB_TREE_96;
    case 120: return IDB_TREE_120;
    case 144: return IDB_TREE_144;
    case 192: return IDB_TREE_192;
    case 240: return IDB_TREE_240;
    // A DPI between the listed steps falls back to the 96 strip, and any DPI above 240 falls back
    // to the 240 strip. For example, 168 gives IDB_TREE_96 and 288 gives IDB_TREE_240.
    default: return snappedDpi > 240 ? IDB_TREE_240 : IDB_TREE_96;
    }
}

namespace {

bool IsFolderKind(DWORD kind)
{
    return kind == TreeNodeFoldersRoot || kind == TreeNodeFolder;
}

}  // namespace

DWORD TreeDropEffect(TreeDragData data, DWORD draggedKind, const GUID& draggedId, DWORD targetKind,
                     const GUID& targetId)
{
    // Kind 0 means no node is under the point, so nothing can be dropped.
    if (targetKind == 0) return DROPEFFECT_NONE;
    // When a drag offers both formats, hosts take precedence. They may go onto the folders root or
    // any folder, whatever kind the dragged node is.
    if (data.hosts) return IsFolderKind(targetKind) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
    // A folder may move only onto another folder node or the folders root. The id comparison
    // refuses a drop of a folder onto itself.
    if (data.folder && IsFolderKind(draggedKind) && IsFolderKind(targetKind) && !IsEqualGUID(draggedId, targetId)) {
        return DROPEFFECT_MOVE;
    }
    return DROPEFFECT_NONE;
}

UINT TreeDropCommand(TreeDragData data, DWORD targetKind)
{
    // Takes the same folder targets as TreeDropEffect. The self-drop check exists only in
    // TreeDropEffect, not here.
    if (!IsFolderKind(targetKind)) return 0;
    if (data.hosts) return ID_DROP_HOSTS;
    if (data.folder) return ID_DROP_FOLDER;
    return 0;
}

CLIPFORMAT FolderClipboardFormat()
{
    // The same name registered again yields the same format, so the cached value matches every
    // other registration in the process.
    static const CLIPFORMAT format = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"CF_GAVELIN_FOLDER_ID"));
    return format;
}

CLIPFORMAT HostListClipboardFormat()
{
    static const CLIPFORMAT format = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"CF_GAVELIN_HOST_ID_LIST"));
    return format;
}
