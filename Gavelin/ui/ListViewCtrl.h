#pragma once
#include <windows.h>

#include <commctrl.h>

#include "ScopedGdi.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

// What a row of a list keeps besides its texts (a host's id, an asset key). The list owns it from InsertRow on and
// deletes it with the row.
class CListRowData {
public:
    virtual ~CListRowData() = default;
};

// One column as it is inserted: its title, its width in pixels at the screen's DPI and its alignment.
struct ListViewColumn {
    std::wstring Title;
    int Width = 0;
    int Format = LVCFMT_LEFT;
};

// One column of a fixed table: the title's string id and the width at 96 dpi.
struct ListViewColumnSpec {
    UINT TitleId;
    int Width96;
};
// The columns of a fixed table, titles loaded and widths scaled to the screen's DPI.
std::vector<ListViewColumn> ColumnsFromTable(const ListViewColumnSpec* specs, size_t count);
template <size_t N>
std::vector<ListViewColumn> ColumnsFromTable(const ListViewColumnSpec (&specs)[N])
{
    return ColumnsFromTable(specs, N);
}

// A row as it is written: the cell texts by column, the image and the list-view group.
struct ListViewRow {
    static constexpr int kNoImage = -1;
    static constexpr int kNoGroup = INT_MIN;   // the row's group is not set
    std::vector<std::wstring> Texts;
    int Image = kNoImage;
    int GroupId = kNoGroup;
};

// A list view control by its handle, the way the program's lists use it: columns from a table, rows from texts, an
// image and data, the selected rows in the list's order, select all, copying rows, sorting by the rows' data, the
// sort arrows of the header, list-view groups. It holds nothing but the handle, so a view that took a list over, a
// dialog's list and an owner-data list (whose rows are its owner's records) all use the same one.
//
// Row data: the window object that took the list over passes every message of the list to OnListMessage before the
// control sees it; the data of the rows that a message deletes is then freed, however the rows go (one, all of them,
// or with the window). Rows of a list that no window object of ours hooks this way carry no data.
class CListViewCtrl {
public:
    CListViewCtrl() = default;
    explicit CListViewCtrl(HWND list) : m_hWnd(list) {}
    void Attach(HWND list) { m_hWnd = list; }
    HWND GetHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // ---- Look
    DWORD GetViewType() const;   // LVS_ICON, LVS_REPORT, LVS_SMALLICON, LVS_LIST
    void SetViewType(DWORD type);
    void SetExtendedStyle(DWORD styles);   // every other extended style cleared
    void SetExplorerTheme();
    void SetBkColor(COLORREF color);
    void SetIconSpacing(int cx, int cy);
    // The list takes the image list over and destroys it with itself; one it replaces is destroyed here.
    void SetImageList(ScopedImageList images, int which);
    // Redraw off while many rows change; on again repaints the whole list.
    void SetRedraw(bool on);

    // ---- Columns
    // Appends the columns after those the list has.
    void InsertColumns(const std::vector<ListViewColumn>& columns);
    int GetColumnCount() const;
    HWND GetHeader() const;
    // The width of a column as its header item has it now; FALSE when there is no such item.
    bool GetColumnWidth(int column, int& width) const;
    void SetColumnWidth(int column, int width);   // also LVSCW_AUTOSIZE and LVSCW_AUTOSIZE_USEHEADER
    // The last column takes the client width the others leave (one pixel less); when none is left, it is fitted to
    // its header and contents.
    void FitLastColumn();
    // The header's sort arrow on one column (up when ascending), none on the others.
    void SetSortArrow(int column, bool ascending);

    // ---- Rows
    int GetRowCount() const;
    // Room for that many rows; for an owner-data list, its number of rows.
    void SetItemCount(int count, DWORD flags = 0);
    // Inserts the row at that index (at the end when past it) with its texts, image, group and data; the list owns
    // the data from now on, also when the row cannot be inserted. Answers the row's index, -1 on failure.
    int InsertRow(int at, const ListViewRow& row, std::unique_ptr<CListRowData> data = nullptr);
    // Rewrites the image, the group (when it has one) and the texts of a row; texts of columns past the row's are
    // left alone.
    void SetRow(int row, const ListViewRow& values);
    void SetCellText(int row, int column, const std::wstring& text);
    std::wstring GetCellText(int row, int column) const;
    int GetRowImage(int row) const;
    // Deletes one row and its data; the rows below it move up.
    void DeleteRow(int row);
    // Deletes every row (and its data) at once: the list would redraw and rearrange after each single deletion.
    void DeleteAllRows();

    // The data of a row, or null for a row without data of that type.
    CListRowData* GetRowData(int row) const;
    template <class T>
    T* GetRowDataAs(int row) const
    {
        return dynamic_cast<T*>(GetRowData(row));
    }
    // Sorts the rows by their data: compare(first, second) answers less than, equal to or more than 0. Rows without
    // data of type T compare equal to every row.
    template <class T, class Compare>
    void SortRowsByData(Compare& compare) const
    {
        SendMessageW(m_hWnd, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&compare),
                     reinterpret_cast<LPARAM>(&CompareRowData<T, Compare>));
    }

    // ---- Selection
    int GetSelectedCount() const;
    bool IsRowSelected(int row) const;
    void SelectRow(int row, bool selected);
    // The selected rows in the list's order, top to bottom as a report shows them (index order).
    std::vector<int> GetSelectedRows() const;
    void SelectAll();
    // Each row's selection turned over.
    void InvertSelection();
    // The cells of the rows, tab-separated, each row ended by "\n": what the lists' copy commands put on the clipboard.
    std::wstring RowsText(const std::vector<int>& rows) const;
    // The selected rows' text on the clipboard, in place of whatever it held (CopyTextToClipboard, base/Clipboard.h).
    HRESULT CopySelectedRows(HWND owner) const;

    // ---- List-view groups
    bool InsertGroup(int id, const std::wstring& header);
    void RemoveAllGroups();
    void EnableGroupView(bool on);
    void SortGroups(PFNLVGROUPCOMPARE compare, void* context);

    // The row-data hook: call with every message of the list before the control handles it.
    void OnListMessage(UINT message, WPARAM wParam) const;

private:
    template <class T, class Compare>
    static int CALLBACK CompareRowData(LPARAM first, LPARAM second, LPARAM compare)
    {
        // A callback of the list: nothing may unwind through it.
        try {
            auto* a = dynamic_cast<const T*>(reinterpret_cast<const CListRowData*>(first));
            auto* b = dynamic_cast<const T*>(reinterpret_cast<const CListRowData*>(second));
            if (!a || !b) return 0;
            return (*reinterpret_cast<Compare*>(compare))(*a, *b);
        } catch (...) {
            return 0;
        }
    }
    void FreeRowData(int row) const;

    HWND m_hWnd = nullptr;
};
