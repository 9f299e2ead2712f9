/*
 * Tests CCheckListBox inside the IDD_CHECKLIST_TEST dialog. OpenList creates the dialog, attaches
 * the list with its three-state, click-on-text and item-height options, and fills it. The tests
 * then send synthetic mouse and key messages straight to the list. CheckListDialog counts the
 * CLBN_CHKCHANGE notifications reaching the parent, so each case checks both the new state and how
 * many changes were reported.
 */
#include "ui/CheckListBox.h"
#include "ui/Dialog.h"
#include "UiTestResource.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

class CheckListDialog : public CDialog {
public:
    CheckListDialog() : CDialog(IDD_CHECKLIST_TEST) {}
    CCheckListBox list;
    int changes = 0;

protected:
    bool OnCommand(UINT id, UINT code, HWND control) override
    {
        if (id == IDC_CHECKLIST && code == CLBN_CHKCHANGE) {
            ++changes;
            // Returning true marks the notification handled, so the base class never sees it.
            return true;
        }
        return CDialog::OnCommand(id, code, control);
    }
};

POINT ItemPoint(HWND list, int index, int x)
{
    RECT rect = {};
    SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
    // x is an offset from the item's left edge and y is the item's middle. The tests use x 5 or 6
    // for the check box and 80 for the text.
    return {rect.left + x, (rect.top + rect.bottom) / 2};
}

// Opens the dialog with its list attached and filled; null when either fails.
HWND OpenList(CheckListDialog& dialog, bool threeState, bool toggleOnItemClick, int height,
              std::initializer_list<const wchar_t*> items)
{
    if (!dialog.Create()) return nullptr;
    HWND list = GetDlgItem(dialog.m_hWnd, IDC_CHECKLIST);
    // Attach needs the control that Create made. Either failure gives null, which ASSERT_NE turns
    // into a stopped test.
    if (!dialog.list.Attach(list, threeState, toggleOnItemClick, height)) return nullptr;
    for (const wchar_t* item : items) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    return list;
}

void ClickAt(HWND list, POINT point)
{
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    // SendMessageW is synchronous, so the effect is visible as soon as this returns, without a
    // message loop.
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
}

}  // namespace

TEST(CheckListBox, AClickOnAnItemTogglesItAndTellsTheParent)
{
    CheckListDialog dialog;
    HWND list = OpenList(dialog, false, true, 18, {L"Aグループ", L"Bグループ", L"Cグループ"});
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(18, SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    dialog.list.SetCheck(2, 1);
    EXPECT_EQ(0, dialog.list.GetCheck(0));
    EXPECT_EQ(1, dialog.list.GetCheck(2));
    // Index 3 lies past the three items, which gives -1.
    EXPECT_EQ(-1, dialog.list.GetCheck(3));

    ClickAt(list, ItemPoint(list, 1, 80));  // on the text: the whole item counts
    EXPECT_EQ(1, dialog.list.GetCheck(1));
    EXPECT_EQ(1, dialog.changes);
    SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(ItemPoint(list, 1, 80).x, ItemPoint(list, 1, 80).y));
    EXPECT_EQ(0, dialog.list.GetCheck(1));  // a double click is one more toggle
    EXPECT_EQ(2, dialog.changes);

    dialog.list.Enable(0, false);
    // A disabled item ignores the click: its check stays 0 and no notification is counted.
    ClickAt(list, ItemPoint(list, 0, 5));
    EXPECT_EQ(0, dialog.list.GetCheck(0));
    EXPECT_EQ(2, dialog.changes);

    // Items keep their checks when others are inserted or deleted before them.
    SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(L"新"));
    // Inserting at 0 moves the checked item from 2 to 3.
    EXPECT_EQ(1, dialog.list.GetCheck(3));
    SendMessageW(list, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(1, dialog.list.GetCheck(2));
}

TEST(CheckListBox, ThreeStateCyclesAndOnlyTheBoxTogglesWhenAsked)
{
    CheckListDialog dialog;
    HWND list = OpenList(dialog, true, false, 16, {L"一"});
    ASSERT_NE(nullptr, list);
    ClickAt(list, ItemPoint(list, 0, 80));
    EXPECT_EQ(0, dialog.list.GetCheck(0));  // the text alone does nothing here
    // In three-state mode, each click on the box steps 0, 1, 2 and back to 0.
    for (int expected : {1, 2, 0}) {
        ClickAt(list, ItemPoint(list, 0, 6));
        EXPECT_EQ(expected, dialog.list.GetCheck(0));
    }
    SendMessageW(list, LB_SETCARETINDEX, 0, 0);
    // Space toggles the caret item from 0 to 1. That makes four changes: three box clicks plus the
    // key, since the text click counted none.
    SendMessageW(list, WM_CHAR, L' ', 0);
    EXPECT_EQ(1, dialog.list.GetCheck(0));
    EXPECT_EQ(4, dialog.changes);
}

TEST(CheckListBox, DrawsItsItemsThroughReflection)
{
    CheckListDialog dialog;
    HWND list = OpenList(dialog, false, true, 18, {L"一"});
    ASSERT_NE(nullptr, list);
    HDC dc = GetDC(list);
    // Asks to draw item 0 in a 100 by 18 rectangle. The request goes to the dialog, which must
    // reflect it to the list and answer TRUE.
    DRAWITEMSTRUCT item = {ODT_LISTBOX, IDC_CHECKLIST, 0, ODA_DRAWENTIRE, 0, list, dc, {0, 0, 100, 18}, 0};
    MEASUREITEMSTRUCT measure = {ODT_LISTBOX, IDC_CHECKLIST, 0, 0, 0, 0};
    EXPECT_EQ(TRUE, SendMessageW(dialog.m_hWnd, WM_DRAWITEM, IDC_CHECKLIST, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(TRUE, SendMessageW(dialog.m_hWnd, WM_MEASUREITEM, IDC_CHECKLIST, reinterpret_cast<LPARAM>(&measure)));
    // The measured height is the 18 given to Attach.
    EXPECT_EQ(18u, measure.itemHeight);
    ReleaseDC(list, dc);
}
