/*
 * Covers the group check list box and the group selection dialog. Each item carries its own group
 * bit, so the mask read back is the OR of the checked items' bits whatever their position. Labels
 * join the name and the comment through a pattern without treating user text as a format. The
 * dialog fills the list from a store, checks the bits of m_groupMask, and writes the checked bits
 * back on OK only. The helpers tie a letter index to both the name and the bit, and open the
 * dialog modeless.
 */
#include "testing/DialogDriver.h"
#include "dialogs/GavelinGroupListBox.h"
#include "dialogs/GavelinGroupSelectDlg.h"
#include "res/Resource.h"
#include "store/GavelinRegistryDB.h"
#include "support/ScratchRegistry.h"
#include "ui/DpiInfo.h"

#include "base/Guid.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DialogDriver;

namespace {

// The letter index gives both the name and the flag: letter 2 gives "C…" with flag 1u << 2 = 4.
// Each call makes a new GUID, and indices must stay below 32 for the shift.
CGroup Group(int letter, const std::wstring& comment = L"")
{
    CGroup group;
    CreateGuid(group.GroupId);
    group.GroupName = std::wstring(1, static_cast<wchar_t>(L'A' + letter)) + L"グループ";
    group.Comment = comment;
    group.GroupFlag = 1u << letter;
    return group;
}

// Same bit rule as Group, with the label being just the letter.
std::vector<GroupListItem> Items(std::initializer_list<int> letters)
{
    std::vector<GroupListItem> items;
    for (int letter : letters) items.push_back({std::wstring(1, static_cast<wchar_t>(L'A' + letter)), 1u << letter});
    return items;
}

// Collects the indices whose GetCheck is exactly 1.
std::vector<int> CheckedItems(const CGavelinGroupListBox& list)
{
    std::vector<int> checked;
    int count = static_cast<int>(SendMessageW(list.m_hWnd, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (list.GetCheck(i) == 1) checked.push_back(i);
    }
    return checked;
}

// Sends the button-down and button-up messages straight to the list at the item's vertical middle,
// 4 pixels inside its right edge.
void ClickItem(HWND list, int index)
{
    RECT rect = {};
    SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
    // Far from the check box: a click anywhere on the item toggles it.
    LPARAM point = MAKELPARAM(rect.right - 4, (rect.top + rect.bottom) / 2);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(list, WM_LBUTTONUP, 0, point);
}

// The group dialog opened modeless on a store, its list reached through the template.
struct OpenGroupDialog {
    // The mask is set before Create because the dialog checks items from it while initialising.
    // `created` keeps the result so the caller can assert on it.
    explicit OpenGroupDialog(CGavelinDB* store, DWORD mask) : dialog(store)
    {
        dialog.m_groupMask = mask;
        created = dialog.Create();
    }
    HWND List() const { return Item(dialog.m_hWnd, IDC_GROUP_LIST); }
    int Count() const { return static_cast<int>(SendMessageW(List(), LB_GETCOUNT, 0, 0)); }
    std::wstring ItemLabel(int index) const
    {
        std::wstring text(static_cast<size_t>(SendMessageW(List(), LB_GETTEXTLEN, index, 0)), L'\0');
        SendMessageW(List(), LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        return text;
    }
    // Returns -1 when the list handle has no CWindow object behind it.
    int Check(int index) const
    {
        auto* list = static_cast<CCheckListBox*>(CWindow::FromHandle(List()));
        return list ? list->GetCheck(index) : -1;
    }

    CGavelinGroupSelectDlg dialog;
    bool created = false;
};

// registry is declared before store, so the scratch key exists first and is released after the
// store.
class GroupStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, store.Initialize());
    }
    // ImportAll loads exactly these groups into the store, which sets the dialog's item order.
    void Import(const std::vector<CGroup>& groups)
    {
        CGavelinData data;
        data.Groups = groups;
        ASSERT_EQ(S_OK, store.ImportAll(data));
    }

    ScratchRegistry registry;
    CGavelinRegistryDB store{kStoreVersion2015, [](CGavelinData&) { return S_OK; }};
};

}  // namespace

// Each check stands for its own item's group, whatever position the item has: a list that lacks groups or holds
// them out of order must not shift the bits.
TEST(GavelinGroupListBox, EachItemCarriesItsOwnGroupBit)
{
    struct Case {
        const char* what;
        std::vector<GroupListItem> items;
        DWORD mask;
        std::vector<int> checked;
        DWORD readBack;
    };
    // z is bit 25, the 26th letter; a to d are bits 0 to 3.
    const DWORD a = 1, b = 2, c = 4, d = 8, z = 1u << 25;
    // Worked case: items A, B, D with mask d = 8 check index 2, the D item, and read back 8. Items
    // A, B with mask a|c check only index 0, so c is dropped from the read-back.
    const Case cases[] = {
        {"A to Z in order", Items({0, 1, 2, 3, 25}), a | c | z, {0, 2, 4}, a | c | z},
        {"C missing: D is the third item", Items({0, 1, 3}), d, {2}, d},
        {"out of order: A is the second item", Items({2, 0, 1}), a, {1}, a},
        {"out of order, several", Items({25, 3, 0}), z | a, {0, 2}, z | a},
        {"a bit no item shows is lost", Items({0, 1}), a | c, {0}, a},
        {"no mask", Items({0, 1, 2}), 0, {}, 0},
        {"empty list", {}, a | b, {}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Each case starts from a dialog with no store and mask 0, so only FillItems puts items
        // into the list.
        OpenGroupDialog open(nullptr, 0);
        ASSERT_TRUE(open.created);
        auto* list = static_cast<CGavelinGroupListBox*>(CWindow::FromHandle(open.List()));
        ASSERT_NE(nullptr, list);
        list->FillItems(test.items);
        list->SetGroupFlag(test.mask);
        EXPECT_EQ(test.checked, CheckedItems(*list));
        EXPECT_EQ(test.readBack, list->GetGroupFlag());
    }
}

// Items carry bits 4, 1 and 7. Clicking positions 0 and 2 sets bits 4 and 7, and clicking 0 again
// clears bit 4. The item height is 18 scaled by the DPI, for example 27 at 144 DPI.
TEST(GavelinGroupListBox, ClicksSetTheBitsOfTheClickedGroups)
{
    OpenGroupDialog open(nullptr, 0);
    ASSERT_TRUE(open.created);
    auto* list = static_cast<CGavelinGroupListBox*>(CWindow::FromHandle(open.List()));
    ASSERT_NE(nullptr, list);
    list->FillItems(Items({4, 1, 7}));
    ClickItem(open.List(), 0);
    ClickItem(open.List(), 2);
    EXPECT_EQ((1u << 4) | (1u << 7), list->GetGroupFlag());
    ClickItem(open.List(), 0);
    EXPECT_EQ(1u << 7, list->GetGroupFlag());
    EXPECT_EQ(MulDiv(GetDpiInfo().DpiY, 18, 96), SendMessageW(open.List(), LB_GETITEMHEIGHT, 0, 0));
}

// The comment goes through the pattern only when it is non-empty, and each flag comes straight
// from GroupFlag.
TEST(GavelinGroupListBox, ItemTextsAreTheGroupNamesWithTheirComments)
{
    const std::vector<CGroup> groups = {Group(0), Group(1, L"営業部"), Group(2)};
    const std::vector<GroupListItem> expected = {{L"Aグループ", 1}, {L"Bグループ (営業部)", 2}, {L"Cグループ", 4}};
    EXPECT_EQ(expected, GroupListItems(groups, L"%s (%s)"));
    // A user's text is never read as a format.
    CGroup percent = Group(3, L"%s%d");
    EXPECT_EQ(L"Dグループ (%s%d)", GroupListItems({percent}, L"%s (%s)")[0].label);
}

// Groups 26 to 29 carry bits past Z; only the first 26 groups in the store become items.
TEST_F(GroupStore, AStoreOfThirtyGroupsShowsTwentySix)
{
    std::vector<CGroup> groups;
    for (int i = 0; i < 26; ++i) groups.push_back(Group(i, i == 1 ? L"営業部" : L""));
    // Four more with bits above Z: the list shows the first 26 in the store's order.
    for (int i = 26; i < 30; ++i) groups.push_back(Group(i));
    Import(groups);
    OpenGroupDialog open(&store, 0);
    ASSERT_TRUE(open.created);
    ASSERT_EQ(26, open.Count());
    EXPECT_EQ(L"Aグループ", open.ItemLabel(0));
    EXPECT_EQ(L"Bグループ (営業部)", open.ItemLabel(1));
    EXPECT_EQ(L"Zグループ", open.ItemLabel(25));
}

// Without B, mask 0x4|0x8 checks items 1 (C) and 2 (D). Clicking 0 adds A and clicking 2 removes
// D, so OK gives 0x1|0x4 = 0x5.
TEST_F(GroupStore, TheDialogChecksTheCallersGroupsAndOkReturnsTheChecked)
{
    // The store lacks group B: C is the second item.
    Import({Group(0), Group(2), Group(3)});
    OpenGroupDialog open(&store, 0x4 | 0x8);
    ASSERT_TRUE(open.created);
    ASSERT_EQ(3, open.Count());
    EXPECT_EQ(L"Cグループ", open.ItemLabel(1));
    EXPECT_EQ(0, open.Check(0));
    EXPECT_EQ(1, open.Check(1));
    EXPECT_EQ(1, open.Check(2));
    ClickItem(open.List(), 0);
    ClickItem(open.List(), 2);
    Click(open.dialog.m_hWnd, IDOK);
    EXPECT_EQ(IDOK, open.dialog.GetResult());
    EXPECT_EQ(0x1u | 0x4u, open.dialog.m_groupMask);
}

// The click changes the list, but Cancel leaves m_groupMask at the caller's 0x2.
TEST_F(GroupStore, CancelKeepsTheCallersMask)
{
    Import({Group(0), Group(1)});
    CGavelinGroupSelectDlg dialog(&store);
    dialog.m_groupMask = 0x2;
    INT_PTR result = RunModal(dialog, [](HWND hwnd) {
        ClickItem(Item(hwnd, IDC_GROUP_LIST), 0);
        Click(hwnd, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(0x2u, dialog.m_groupMask);
}

// FillGroups returns false for a null store. The dialog's list stays empty, so OK turns the
// caller's 0x3 into 0.
TEST_F(GroupStore, WithoutAStoreTheListIsEmptyAndOkGivesNoGroups)
{
    CGavelinGroupListBox list;
    EXPECT_FALSE(list.FillGroups(nullptr));
    CGavelinGroupSelectDlg dialog(nullptr);
    dialog.m_groupMask = 0x3;
    INT_PTR result = RunModal(dialog, [](HWND hwnd) {
        EXPECT_EQ(0, SendMessageW(Item(hwnd, IDC_GROUP_LIST), LB_GETCOUNT, 0, 0));
        Click(hwnd, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(0u, dialog.m_groupMask);
}
