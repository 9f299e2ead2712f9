/*
 * Decides from a fixed table which commands are offered for the kind of the caret node. A command
 * not in the table has no rule.
 */
#include "TreeCommandRules.h"

#include "res/Resource.h"
#include "views/GavelinTreeItem.h"

#include <initializer_list>

namespace {

struct NodeRule {
    UINT Id;
    std::initializer_list<DWORD> Kinds;
};

// FindRule stops at the first entry with the matching Id, so any later entry for the same Id is
// ignored.
const NodeRule kNodeRules[] = {
    {ID_FOLDER_NEW, {TreeNodeFoldersRoot, TreeNodeFolder}},
    {ID_FOLDER_PROPERTIES, {TreeNodeFolder}},
    {ID_FOLDER_DELETE, {TreeNodeFolder}},
    {ID_FOLDER_MOVE, {TreeNodeFolder}},
    {ID_NETWORK_NEW, {TreeNodeNetworksRoot}},
    {ID_NETWORK_PROPERTIES, {TreeNodeNetwork}},
    {ID_NETWORK_DELETE, {TreeNodeNetwork}},
    {ID_GROUP_PROPERTIES, {TreeNodeGroup}},
};

const NodeRule* FindRule(UINT id)
{
    for (const NodeRule& rule : kNodeRules) {
        if (rule.Id == id) return &rule;
    }
    return nullptr;
}

}  // namespace

bool HasTreeNodeRule(UINT id)
{
    return FindRule(id) != nullptr;
}

bool IsTreeNodeCommandEnabled(UINT id, DWORD caretKind)
{
    const NodeRule* rule = FindRule(id);
    // With no rule the command is always enabled, whatever caretKind is, including 0.
    if (!rule) return true;
    for (DWORD kind : rule->Kinds) {
        if (kind == caretKind) return true;
    }
    return false;
}
