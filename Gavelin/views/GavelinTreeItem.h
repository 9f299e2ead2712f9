#pragma once
#include "base/Guid.h"

#include <windows.h>

// What a node of the navigation tree stands for.
enum TreeNodeKind : DWORD {
    TreeNodeRoot = 1,
    TreeNodeAllHosts = 2,
    TreeNodeFoldersRoot = 3,
    TreeNodeFolder = 4,
    TreeNodeNetworksRoot = 5,
    TreeNodeNetwork = 6,
    TreeNodeGroupsRoot = 7,
    TreeNodeGroup = 8,
    TreeNodeHost = 9,
    TreeNodeLogRoot = 10,
    TreeNodeLogEntry = 11,
};

// The record behind one node, owned by the tree and deleted with its node.
class CGavelinTreeItem {
public:
    CGavelinTreeItem() = default;
    CGavelinTreeItem(const GUID& id, TreeNodeKind kind) : Id(id), Kind(kind) {}
    virtual ~CGavelinTreeItem() = default;

    GUID Id = GUID_NULL;      // the record the node stands for; GUID_NULL for the root and the top nodes
    DWORD Kind = TreeNodeRoot;
    GUID Key = GUID_NULL;     // the record's base object id, copied by the node updates; read by nobody
};
