/*
 * Exercises the CListViewCtrl wrapper on a report-mode list view that is a child of a plain parent
 * window. The HWND is created through HookedList so every message passes OnListMessage, and m_list
 * is attached to the same HWND. Each row carries a CountedRow whose static counter shows when its
 * data is freed: on LVM_DELETEITEM, on DeleteAllRows and on window destruction. The other tests
 * cover columns, selection and copying, sorting by data with header arrows, last-column fitting
 * and the view type.
 */
#include "ui/DpiInfo.h"
#include "ui/ListViewCtrl.h"
#include "ui/Window.h"
#include "support/ClipboardHolder.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const wchar_t kParentClass[] = L"GavelinListViewTestParent";

// Row data that counts how many of its kind are alive.
struct CountedRow : CListRowData {
    // The constructor increments and the destructor decrements the count, so s_alive equals the
    // number of CountedRow objects not yet destroyed.
    explicit CountedRow(int key) : Key(key) { ++s_alive; }
    ~CountedRow() override { --s_alive; }
    int Key;
    static int s_alive;
};
int CountedRow::s_alive = 0;

// A second data type, used to check that GetRowDataAs returns null for data of another type.
struct OtherRow : CListRowData {};

// A list taken over by a window object of ours, which hands every message of the list to the row-data hook.
class HookedList : public CWindow {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The hook sees each message before the default procedure handles it. The row-data test
        // relies on this when LVM_DELETEITEM is sent straight to the window.
        CListViewCtrl(m_hWnd).OnListMessage(message, wParam);
        return CWindow::WindowProc(message, wParam, lParam);
    }
};

class ListViewCtrlTest : public testing::Test {
protected:
    void SetUp() override
    {
        CWindow::RegisterClass(kParentClass, 0, LoadCursorW(nullptr, IDC_ARROW),
                               reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        RECT frame = {0, 0, 600, 300};
        ASSERT_TRUE(m_parent.Create(kParentClass, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, frame, nullptr, 0));
        RECT rect = {0, 0, 500, 250};
        ASSERT_TRUE(m_window.CreateControl(WC_LISTVIEWW, WS_CHILD | WS_VISIBLE | LVS_REPORT, rect, m_parent.m_hWnd, 5));
        // m_list wraps the same HWND that m_window created, so calls through either reach one
        // list.
        m_list.Attach(m_window.m_hWnd);
        m_list.InsertColumns({{L"名前", 120, LVCFMT_LEFT}, {L"値", 80, LVCFMT_LEFT}, {L"備考", 60, LVCFMT_LEFT}});
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        // Resetting the counter stops data that a failed test left alive from skewing the next
        // test's counts.
        CountedRow::s_alive = 0;
    }

    // Rows "r<key>" with a counted key each, in the order given.
    void AddRows(const std::vector<int>& keys)
    {
        for (int key : keys) {
            ListViewRow row;
            row.Texts = {L"r" + std::to_wstring(key), std::to_wstring(key * 10)};
            // The image is key % 3, so key 2 gets image 2, the value the first test reads back.
            row.Image = key % 3;
            // Inserting at the current row count appends, so rows keep the order of keys.
            m_list.InsertRow(m_list.GetRowCount(), row, std::make_unique<CountedRow>(key));
        }
    }
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> names;
        for (int row = 0; row < m_list.GetRowCount(); ++row) names.push_back(m_list.GetCellText(row, 0));
        return names;
    }

    CWindow m_parent;
    HookedList m_window;
    CListViewCtrl m_list;
};

}  // namespace

TEST_F(ListViewCtrlTest, ColumnsComeFromATableAndRowsFromTextsImageAndData)
{
    EXPECT_EQ(3, m_list.GetColumnCount());
    int width = 0;
    ASSERT_TRUE(m_list.GetColumnWidth(1, width));
    EXPECT_EQ(80, width);
    EXPECT_FALSE(m_list.GetColumnWidth(3, width));
    // A fixed table's widths are for 96 dpi.
    const ListViewColumnSpec specs[] = {{57344, 100}, {57344, 30}};
    std::vector<ListViewColumn> scaled = ColumnsFromTable(specs);
    ASSERT_EQ(2u, scaled.size());
    EXPECT_EQ(L"Gavelin", scaled[0].Title);
    EXPECT_EQ(ScaleByDpi(100), scaled[0].Width);
    EXPECT_EQ(ScaleByDpi(30), scaled[1].Width);

    AddRows({1, 2});
    ASSERT_EQ(2, m_list.GetRowCount());
    EXPECT_EQ(L"r2", m_list.GetCellText(1, 0));
    EXPECT_EQ(L"20", m_list.GetCellText(1, 1));
    // Only two texts were given, so the third column stays empty.
    EXPECT_EQ(L"", m_list.GetCellText(1, 2));
    EXPECT_EQ(2, m_list.GetRowImage(1));
    ASSERT_NE(nullptr, m_list.GetRowDataAs<CountedRow>(1));
    EXPECT_EQ(2, m_list.GetRowDataAs<CountedRow>(1)->Key);
    EXPECT_EQ(nullptr, m_list.GetRowDataAs<OtherRow>(1)) << "data of another type";

    // A row inserted before the others, without data; then rewritten: texts, image, and a column left as it was.
    ListViewRow first;
    first.Texts = {L"top"};
    // Inserting at 0 shifts the earlier rows down: r1 becomes row 1 and r2 becomes row 2.
    EXPECT_EQ(0, m_list.InsertRow(0, first));
    EXPECT_EQ(nullptr, m_list.GetRowData(0));
    ListViewRow values;
    values.Texts = {L"changed", L"99"};
    values.Image = 1;
    m_list.SetCellText(2, 2, L"kept");
    // SetRow is given two texts and replaces only those columns, so column 2 keeps "kept".
    m_list.SetRow(2, values);
    EXPECT_EQ((std::vector<std::wstring>{L"top", L"r1", L"changed"}), Names());
    EXPECT_EQ(L"99", m_list.GetCellText(2, 1));
    EXPECT_EQ(L"kept", m_list.GetCellText(2, 2));
    EXPECT_EQ(1, m_list.GetRowImage(2));
    EXPECT_EQ(2, m_list.GetRowDataAs<CountedRow>(2)->Key) << "rewriting a row keeps its data";
}

TEST_F(ListViewCtrlTest, RowDataGoesWithItsRowHoweverTheRowGoes)
{
    AddRows({1, 2, 3, 4});
    EXPECT_EQ(4, CountedRow::s_alive);
    // One row by the list's own message, as any code may send it.
    SendMessageW(m_list, LVM_DELETEITEM, 1, 0);
    EXPECT_EQ(3, CountedRow::s_alive);
    EXPECT_EQ((std::vector<std::wstring>{L"r1", L"r3", L"r4"}), Names());
    EXPECT_EQ(3, m_list.GetRowDataAs<CountedRow>(1)->Key);
    // Every row at once.
    m_list.DeleteAllRows();
    EXPECT_EQ(0, CountedRow::s_alive);
    EXPECT_EQ(0, m_list.GetRowCount());
    // With the window.
    AddRows({5, 6});
    EXPECT_EQ(2, CountedRow::s_alive);
    // Destroying the parent destroys the child list, which frees the data of both rows. TearDown's
    // second DestroyWindow then finds nothing more to free.
    m_parent.DestroyWindow();
    EXPECT_EQ(0, CountedRow::s_alive);
}

TEST_F(ListViewCtrlTest, SelectionIsReadInTheListsOrderAndCanBeTurnedOver)
{
    AddRows({1, 2, 3, 4, 5});
    m_list.SelectRow(3, true);
    m_list.SelectRow(1, true);
    EXPECT_EQ(2, m_list.GetSelectedCount());
    EXPECT_EQ((std::vector<int>{1, 3}), m_list.GetSelectedRows());
    // Cells are joined by tabs and each row ends with a newline; the empty third column leaves a
    // trailing tab.
    EXPECT_EQ(L"r2\t20\t\nr4\t40\t\n", m_list.RowsText(m_list.GetSelectedRows()));
    m_list.InvertSelection();
    EXPECT_EQ((std::vector<int>{0, 2, 4}), m_list.GetSelectedRows());
    m_list.SelectAll();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), m_list.GetSelectedRows());
    m_list.SelectRow(0, false);
    EXPECT_FALSE(m_list.IsRowSelected(0));
    EXPECT_TRUE(m_list.IsRowSelected(1));

    // The copy puts the rows' text on the clipboard, also as Unicode text.
    ClipboardTurn turn;
    ASSERT_TRUE(turn.IsTaken());
    ASSERT_TRUE(OpenClipboard(m_parent.m_hWnd));
    // The clipboard is emptied first so that stale Unicode text cannot satisfy the check.
    EmptyClipboard();
    CloseClipboard();
    m_list.SelectAll();
    m_list.SelectRow(0, false);
    m_list.SelectRow(2, false);
    // After these steps rows 1 and 4 stay selected, so the copy should hold r2 and r5.
    m_list.SelectRow(3, false);
    ASSERT_EQ(S_OK, m_list.CopySelectedRows(m_parent.m_hWnd));
    ASSERT_TRUE(OpenClipboard(m_parent.m_hWnd));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    std::wstring text = data ? static_cast<const wchar_t*>(GlobalLock(data)) : L"";
    if (data) GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ(L"r2\t20\t\nr5\t50\t\n", text);
}

TEST_F(ListViewCtrlTest, RowsSortByTheirDataAndTheHeaderShowsTheSortColumn)
{
    AddRows({3, 1, 4, 2});
    // The comparator returns b.Key - a.Key, which is negative when a has the larger key. For keys
    // 3 and 1 it gives 1 - 3 = -2, so 3 sorts before 1.
    auto descending = [](const CountedRow& a, const CountedRow& b) { return b.Key - a.Key; };
    m_list.SortRowsByData<CountedRow>(descending);
    EXPECT_EQ((std::vector<std::wstring>{L"r4", L"r3", L"r2", L"r1"}), Names());
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(L"r" + std::to_wstring(m_list.GetRowDataAs<CountedRow>(row)->Key), m_list.GetCellText(row, 0));
    }

    for (bool ascending : {true, false}) {
        m_list.SetSortArrow(1, ascending);
        for (int column = 0; column < 3; ++column) {
            HDITEMW item = {};
            item.mask = HDI_FORMAT;
            ASSERT_TRUE(SendMessageW(m_list.GetHeader(), HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item)));
            // Only column 1 should carry an arrow. On the second pass the up flag must be cleared
            // when the down flag is set.
            const int expected = column != 1 ? 0 : ascending ? HDF_SORTUP : HDF_SORTDOWN;
            EXPECT_EQ(expected, item.fmt & (HDF_SORTUP | HDF_SORTDOWN)) << column << " " << ascending;
        }
    }
}

TEST_F(ListViewCtrlTest, TheLastColumnTakesTheWidthTheOthersLeave)
{
    m_list.FitLastColumn();
    RECT client = {};
    GetClientRect(m_list, &client);
    int first = 0, second = 0, last = 0;
    ASSERT_TRUE(m_list.GetColumnWidth(0, first));
    ASSERT_TRUE(m_list.GetColumnWidth(1, second));
    ASSERT_TRUE(m_list.GetColumnWidth(2, last));
    // With a client width of 480 and widths of 120 and 80, the last column is expected to be 480 -
    // 120 - 80 - 1 = 279.
    EXPECT_EQ(client.right - first - second - 1, last);
    // No room left: the last column fits its header and contents instead of going to nothing.
    m_list.SetColumnWidth(0, client.right + 50);
    m_list.FitLastColumn();
    ASSERT_TRUE(m_list.GetColumnWidth(2, last));
    EXPECT_GT(last, 0);
}

TEST_F(ListViewCtrlTest, TheViewTypeChangesInPlace)
{
    EXPECT_EQ(static_cast<DWORD>(LVS_REPORT), m_list.GetViewType());
    m_list.SetViewType(LVS_ICON);
    EXPECT_EQ(static_cast<DWORD>(LVS_ICON), m_list.GetViewType());
    // Changing the view style must not hide or recreate the window.
    EXPECT_TRUE(IsWindowVisible(m_list));
}
