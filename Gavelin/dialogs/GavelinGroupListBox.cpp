/*
 * Turns the store's groups into check-list items, each carrying its own group's bit as item data,
 * and translates between the list's checks and a host's group mask. FillGroups or FillItems load
 * the items first; SetGroupFlag and GetGroupFlag then work item by item through GetItemBit.
 */
#include "GavelinGroupListBox.h"

#include "RecordCaption.h"
#include "base/ResourceString.h"
#include "res/Resource.h"
#include "store/GavelinDB.h"
#include "ui/DpiInfo.h"

#include <algorithm>

namespace {

constexpr size_t MaxGroupItems = 26;

}  // namespace

std::vector<GroupListItem> GroupListItems(const std::vector<CGroup>& groups, const std::wstring& captionFormat)
{
    std::vector<GroupListItem> items;
    // Groups past the 26th are dropped: 30 groups give 26 items.
    size_t count = std::min(groups.size(), MaxGroupItems);
    for (size_t i = 0; i < count; ++i) {
        items.push_back({NamedRecordCaption(captionFormat, groups[i].GroupName, groups[i].Comment), groups[i].GroupFlag});
    }
    return items;
}

bool CGavelinGroupListBox::Attach(HWND listBox)
{
    return CCheckListBox::Attach(listBox, false, true, ScaleByDpiY(18));
}

BOOL CGavelinGroupListBox::FillGroups(CGavelinDB* store)
{
    // The list is emptied first, so a missing or failing store leaves no stale items behind.
    FillItems({});
    if (!store) return FALSE;
    std::vector<CGroup> groups;
    if (FAILED(store->GetGroups(groups))) return FALSE;
    FillItems(GroupListItems(groups, LoadResourceString(IDS_GROUP_CAPTION)));
    return TRUE;
}

void CGavelinGroupListBox::FillItems(const std::vector<GroupListItem>& items)
{
    SendMessageW(m_hWnd, LB_RESETCONTENT, 0, 0);
    for (const GroupListItem& item : items) {
        LRESULT index = SendMessageW(m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.label.c_str()));
        // LB_ADDSTRING answers a negative error code on failure, and the answered index, not the
        // loop's count, is where the item went, so the bit is set on the right item.
        if (index >= 0) SendMessageW(m_hWnd, LB_SETITEMDATA, index, static_cast<LPARAM>(item.bit));
    }
}

DWORD CGavelinGroupListBox::GetItemBit(int index) const
{
    LRESULT data = SendMessageW(m_hWnd, LB_GETITEMDATA, index, 0);
    return data == LB_ERR ? 0 : static_cast<DWORD>(data);
}

void CGavelinGroupListBox::SetGroupFlag(DWORD mask)
{
    int count = static_cast<int>(SendMessageW(m_hWnd, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        DWORD bit = GetItemBit(i);
        // An item is checked only when its whole bit is in the mask, and an item with bit 0 never
        // is: mask 5 over items with bits 1, 2 and 4 checks the first and the third.
        SetCheck(i, bit != 0 && (mask & bit) == bit ? 1 : 0);
    }
}

DWORD CGavelinGroupListBox::GetGroupFlag() const
{
    DWORD mask = 0;
    int count = static_cast<int>(SendMessageW(m_hWnd, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (GetCheck(i) == 1) mask |= GetItemBit(i);
    }
    return mask;
}
