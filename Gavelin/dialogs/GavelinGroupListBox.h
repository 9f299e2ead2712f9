#pragma once
#include "ui/CheckListBox.h"
#include "model/Group.h"

#include <string>
#include <vector>

class CGavelinDB;

// One item of the group check list: its text and the bit of the group it stands for.
struct GroupListItem {
    std::wstring label;
    DWORD bit = 0;

    bool operator==(const GroupListItem&) const = default;
};

// The items for the store's groups, in the store's order and at most 26: the name, or the format (string 2082) with
// the name and the comment. Each item carries its own group's bit, so a store that lacks a group or holds them out of
// order still maps every check to the right group.
std::vector<GroupListItem> GroupListItems(const std::vector<CGroup>& groups, const std::wstring& captionFormat);

// The check list of the 26 groups on an owner-drawn list box of a dialog template: a click anywhere on an item toggles
// it. The host group page, the group choice and the import wizard read and set a host's GroupFlag through it.
class CGavelinGroupListBox : public CCheckListBox {
public:
    bool Attach(HWND listBox);

    // One item per group of the store; false (and an empty list) when there is no store or it fails.
    BOOL FillGroups(CGavelinDB* store);
    void FillItems(const std::vector<GroupListItem>& items);

    // Checks each item whose group's bit is in the mask and clears the others.
    void SetGroupFlag(DWORD mask);
    // The bits of the checked items' groups; bits of groups the list does not show are not in it.
    DWORD GetGroupFlag() const;
    DWORD GetItemBit(int index) const;
};
