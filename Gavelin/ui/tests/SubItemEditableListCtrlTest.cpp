/*
 * Tests a report-mode list control that can edit any cell through its own edit window, not only
 * the first column. The fixture creates a parent that records and answers the begin and end
 * label-edit notifications, and a list of two columns and four rows. An edit starts from a double
 * click on a cell or from EditSubItem. Text is typed by setting the edit's text, and the edit ends
 * when focus moves or Escape is pressed. The parent's answers decide whether an edit opens and
 * whether its text is written to the cell.
 */
#include "ui/ListViewText.h"
#include "ui/SubItemEditableListCtrl.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

namespace {

// The parent checks that each notification carries this id as both wParam and idFrom.
constexpr UINT kListId = 77;

// The list's parent: answers the edit notifications as told and keeps them.
class EditParent : public CWindow {
public:
    struct Notice {
        UINT code;
        int row;
        int column;
        std::wstring text;
    };
    std::vector<Notice> notices;
    // A nonzero begin answer lets the edit open and 0 refuses it. An end answer of 1 takes the
    // typed text and 0 keeps the old text, as the tests show.
    LRESULT beginAnswer = 1;
    LRESULT endAnswer = 1;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const auto* info = reinterpret_cast<const NMLVDISPINFOW*>(lParam);
            if (info->hdr.code == LVN_BEGINLABELEDITW || info->hdr.code == LVN_ENDLABELEDITW) {
                EXPECT_EQ(wParam, kListId);
                EXPECT_EQ(info->hdr.idFrom, kListId);
                // Row, column and text come from the notification's item, so a sub-item edit
                // reports its column in iSubItem.
                notices.push_back({info->hdr.code, info->item.iItem, info->item.iSubItem, info->item.pszText});
                return info->hdr.code == LVN_BEGINLABELEDITW ? beginAnswer : endAnswer;
            }
        }
        return CWindow::WindowProc(message, wParam, lParam);
    }
};

class SubItemEditableListCtrlTest : public testing::Test {
protected:
    void SetUp() override
    {
        CWindow::RegisterClass(L"GavelinEditListTest", 0, LoadCursorW(nullptr, IDC_ARROW),
                               reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        RECT frame = {0, 0, 500, 300};
        ASSERT_TRUE(m_parent.Create(L"GavelinEditListTest", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, frame, nullptr, 0));
        RECT rect = {0, 0, 480, 260};
        // LVS_EDITLABELS is passed here so that the first test can check that the control removes
        // it.
        ASSERT_TRUE(m_list.CreateList(WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, rect, m_parent.m_hWnd, kListId));
        for (int column = 0; column < 2; ++column) {
            LVCOLUMNW info = {};
            info.mask = LVCF_WIDTH | LVCF_SUBITEM;
            info.cx = 150;
            info.iSubItem = column;
            // Two columns of 150 pixels, so column 1 covers about x 150 to 300 and x 400 lies
            // right of both.
            SendMessageW(m_list.m_hWnd, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&info));
        }
        for (int row = 0; row < 4; ++row) {
            std::wstring name = L"item" + std::to_wstring(row), value = L"value" + std::to_wstring(row);
            LVITEMW item = {};
            item.mask = LVIF_TEXT;
            item.iItem = row;
            item.pszText = name.data();
            // Row r gets "item" r in column 0 and "value" r in column 1. The tests compare against
            // these texts to see which cell changed.
            SendMessageW(m_list.m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            item.iSubItem = 1;
            item.pszText = value.data();
            SendMessageW(m_list.m_hWnd, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        }
        SetFocus(m_list.m_hWnd);
    }
    void TearDown() override { m_parent.DestroyWindow(); }

    void DoubleClickCell(int row, int column)
    {
        RECT rect = {};
        // For LVM_GETSUBITEMRECT, the sub-item goes in top and the rectangle kind goes in left
        // before the call.
        rect.top = column;
        rect.left = LVIR_LABEL;
        SendMessageW(m_list.m_hWnd, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
        // The double click lands at the cell's centre and is sent straight to the list rather than
        // through real input.
        DoubleClickAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
    void DoubleClickAt(int x, int y) { SendMessageW(m_list.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y)); }
    void Type(const std::wstring& text)
    {
        HWND edit = m_list.GetEdit()->m_hWnd;
        // Sets the text directly instead of sending keystrokes. An edit must be open, because
        // GetEdit is dereferenced.
        SetWindowTextW(edit, text.c_str());
    }
    std::wstring Cell(int row, int column) { return GetListViewItemText(m_list.m_hWnd, row, column); }

    EditParent m_parent;
    CSubItemEditableListCtrl m_list;
};

TEST_F(SubItemEditableListCtrlTest, TheListNeverKeepsItsOwnLabelEditing)
{
    // The style requested in SetUp is no longer on the window.
    EXPECT_EQ(GetWindowLongPtrW(m_list.m_hWnd, GWL_STYLE) & LVS_EDITLABELS, 0);
}

TEST_F(SubItemEditableListCtrlTest, ADoubleClickedCellIsEditedAndTheAcceptedTextStays)
{
    DoubleClickCell(2, 1);
    ASSERT_NE(m_list.GetEdit(), nullptr);
    HWND edit = m_list.GetEdit()->m_hWnd;
    EXPECT_TRUE(IsWindowVisible(edit));
    // The edit takes focus as it opens; later tests end it by moving focus back to the list.
    EXPECT_EQ(GetFocus(), edit);
    ASSERT_EQ(m_parent.notices.size(), 1u);
    EXPECT_EQ(m_parent.notices[0].code, static_cast<UINT>(LVN_BEGINLABELEDITW));
    EXPECT_EQ(m_parent.notices[0].row, 2);
    EXPECT_EQ(m_parent.notices[0].column, 1);
    EXPECT_EQ(m_parent.notices[0].text, L"value2");

    // A second double click or request while the edit is open starts no second edit, and the open edit keeps its
    // cell.
    DoubleClickCell(1, 1);
    // While an edit is open, EditSubItem returns null and sends no second begin notification.
    EXPECT_EQ(m_list.EditSubItem(0, 1), nullptr);
    EXPECT_EQ(m_list.GetEdit()->m_hWnd, edit);
    EXPECT_EQ(m_parent.notices.size(), 1u);
    EXPECT_EQ(m_list.GetEditRow(), 2);

    // Esc ends the edit with the text as typed.
    Type(L"typed");
    SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(m_list.GetEdit(), nullptr);
    EXPECT_FALSE(IsWindow(edit));
    ASSERT_EQ(m_parent.notices.size(), 2u);
    EXPECT_EQ(m_parent.notices[1].code, static_cast<UINT>(LVN_ENDLABELEDITW));
    EXPECT_EQ(m_parent.notices[1].text, L"typed");
    EXPECT_EQ(m_parent.notices[1].row, 2);
    // The parent's end answer is 1, so the cell takes the typed text. Row 1 was not touched by the
    // ignored double click.
    EXPECT_EQ(Cell(2, 1), L"typed");
    EXPECT_EQ(Cell(1, 1), L"value1");
}

TEST_F(SubItemEditableListCtrlTest, TheParentDecidesWhetherTheEditShowsAndWhetherItsTextIsTaken)
{
    struct Case {
        LRESULT beginAnswer;
        LRESULT endAnswer;
        const wchar_t* cellAfter;
    };
    // Both cases let the edit open. An end answer of 0 keeps the old text, and 1 takes the typed
    // text.
    const Case cases[] = {{1, 0, L"value0"}, {1, 1, L"changed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endAnswer);
        m_parent.notices.clear();
        m_parent.beginAnswer = c.beginAnswer;
        m_parent.endAnswer = c.endAnswer;
        LVITEMW reset = {};
        reset.iSubItem = 1;
        reset.pszText = const_cast<wchar_t*>(L"value0");
        SendMessageW(m_list.m_hWnd, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&reset));

        CSubItemEditableListCtrl::CLabelEdit* returned = m_list.EditSubItem(0, 1);
        ASSERT_NE(returned, nullptr);
        ASSERT_EQ(m_list.GetEdit(), returned);
        HWND edit = m_list.GetEdit()->m_hWnd;
        EXPECT_TRUE(IsWindowVisible(edit));
        Type(L"changed");
        // Moving focus back to the list ends the edit at once and sends the end notification.
        SetFocus(m_list.m_hWnd);
        EXPECT_EQ(m_list.GetEdit(), nullptr);
        EXPECT_EQ(Cell(0, 1), c.cellAfter);
        EXPECT_EQ(m_parent.notices.size(), 2u);
    }
}

TEST_F(SubItemEditableListCtrlTest, ARefusedEditIsGoneAtOnceAndTakesNothingTyped)
{
    // A begin answer of 0 refuses every edit in this loop.
    m_parent.beginAnswer = 0;
    for (bool byDoubleClick : {false, true}) {
        SCOPED_TRACE(byDoubleClick);
        m_parent.notices.clear();
        SetFocus(m_list.m_hWnd);
        if (byDoubleClick) {
            DoubleClickCell(1, 1);
        } else {
            EXPECT_EQ(m_list.EditSubItem(1, 1), nullptr);
        }
        // No edit, hidden or minimized, is left behind holding the focus; the list keeps it.
        EXPECT_EQ(m_list.GetEdit(), nullptr);
        EXPECT_EQ(GetFocus(), m_list.m_hWnd);
        // No child with the edit id is left under the list, so the refused edit window was
        // destroyed, not just hidden.
        EXPECT_EQ(GetDlgItem(m_list.m_hWnd, CSubItemEditableListCtrl::kEditId), nullptr);
        // A typed character and a focus round trip would reach an edit left behind. The notice
        // count below shows none did.
        SendMessageW(m_list.m_hWnd, WM_CHAR, L'x', 0);
        SetFocus(m_parent.m_hWnd);
        SetFocus(m_list.m_hWnd);
        // The parent heard the question only: the edit never began, so it never ends.
        ASSERT_EQ(m_parent.notices.size(), 1u);
        EXPECT_EQ(m_parent.notices[0].code, static_cast<UINT>(LVN_BEGINLABELEDITW));
        EXPECT_EQ(Cell(1, 1), L"value1");
    }
    // The accepted twin of the same cell right afterwards: nothing of the refused one blocks it.
    m_parent.beginAnswer = 1;
    // Right after the refusals, the same cell opens normally.
    ASSERT_NE(m_list.EditSubItem(1, 1), nullptr);
    EXPECT_EQ(GetFocus(), m_list.GetEdit()->m_hWnd);
    SetFocus(m_list.m_hWnd);
}

TEST_F(SubItemEditableListCtrlTest, EditSubItemEditsTheCellItIsAskedFor)
{
    const struct {
        int row;
        int column;
        const wchar_t* text;
    } cases[] = {{3, 0, L"item3"}, {3, 1, L"value3"}, {0, 1, L"value0"}, {2, 0, L"item2"}};
    for (const auto& c : cases) {
        // The trace packs row and column, so row 3, column 1 shows as 31.
        SCOPED_TRACE(c.row * 10 + c.column);
        m_parent.notices.clear();
        ASSERT_NE(m_list.EditSubItem(c.row, c.column), nullptr);
        EXPECT_EQ(m_list.GetEditRow(), c.row);
        EXPECT_EQ(m_list.GetEditColumn(), c.column);
        ASSERT_FALSE(m_parent.notices.empty());
        EXPECT_EQ(m_parent.notices[0].column, c.column);
        EXPECT_EQ(m_parent.notices[0].text, c.text);
        // The edit lies over that cell.
        RECT cell = {};
        cell.top = c.column;
        cell.left = LVIR_LABEL;
        // Column 0 is measured with LVM_GETITEMRECT and LVIR_LABEL, because LVM_GETSUBITEMRECT for
        // sub-item 0 gives the bounds of the whole row.
        SendMessageW(m_list.m_hWnd, c.column == 0 ? LVM_GETITEMRECT : LVM_GETSUBITEMRECT, c.row,
                     reinterpret_cast<LPARAM>(&cell));
        RECT edit = {};
        GetWindowRect(m_list.GetEdit()->m_hWnd, &edit);
        // Converts the edit's screen rectangle into list client coordinates, passing two points
        // for the two corners.
        MapWindowPoints(nullptr, m_list.m_hWnd, reinterpret_cast<POINT*>(&edit), 2);
        EXPECT_EQ(edit.left, cell.left);
        EXPECT_EQ(edit.top, cell.top);
        // The typed text lands in that cell and nowhere else.
        Type(L"new");
        SetFocus(m_list.m_hWnd);
        EXPECT_EQ(Cell(c.row, c.column), L"new");
        // The other column keeps its SetUp text: "value" r when column 0 was edited, and "item" r
        // when column 1 was.
        EXPECT_EQ(Cell(c.row, 1 - c.column), c.column == 0 ? L"value" + std::to_wstring(c.row)
                                                             : L"item" + std::to_wstring(c.row));
        LVITEMW reset = {};
        reset.iSubItem = c.column;
        std::wstring text = c.text;
        reset.pszText = text.data();
        // Restores the cell so that later cases and their expected texts still hold.
        SendMessageW(m_list.m_hWnd, LVM_SETITEMTEXTW, c.row, reinterpret_cast<LPARAM>(&reset));
    }
}

TEST_F(SubItemEditableListCtrlTest, ADoubleClickOutsideEveryCellStartsNoEdit)
{
    RECT last = {};
    last.left = LVIR_BOUNDS;
    // Takes row 3's bounds. A point 30 pixels below its bottom, and a point at x 400 to the right
    // of both 150-pixel columns, each miss every cell.
    SendMessageW(m_list.m_hWnd, LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&last));
    DoubleClickAt(20, last.bottom + 30);   // below the last row
    DoubleClickAt(400, (last.top + last.bottom) / 2);  // right of the last column
    EXPECT_EQ(m_list.GetEdit(), nullptr);
    EXPECT_TRUE(m_parent.notices.empty());
}

}  // namespace
