/*
 * Wraps a dialog's report list so that each row holds a GUID in its row data. WindowProc hands
 * every message to the list helper before the default handling, which is where that data is
 * released along with its rows.
 */
#include "GuidItemListCtrl.h"

#include "base/Guid.h"

namespace {

struct GuidRow : CListRowData {
    explicit GuidRow(const GUID& id) : Id(id) {}
    GUID Id;
};

}  // namespace

bool CGuidItemListCtrl::SubclassList(HWND list)
{
    return list && SubclassControl(list);
}

int CGuidItemListCtrl::AddItem(const std::vector<std::wstring>& texts, const GUID& id)
{
    ListViewRow row;
    row.Texts = texts;
    CListViewCtrl list = List();
    // Rows are appended at the current row count, so they keep the order of the AddItem calls.
    return list.InsertRow(list.GetRowCount(), row, std::make_unique<GuidRow>(id));
}

GUID CGuidItemListCtrl::GetItemId(int row) const
{
    // A negative row answers GUID_NULL without asking the list.
    const GuidRow* data = row >= 0 ? List().GetRowDataAs<GuidRow>(row) : nullptr;
    return data ? data->Id : GUID_NULL;
}

int CGuidItemListCtrl::GetSelectedRow() const
{
    // Searching from -1 starts at the first row.
    return static_cast<int>(SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void CGuidItemListCtrl::DeleteItem(int row)
{
    SendMessageW(m_hWnd, LVM_DELETEITEM, row, 0);
}

void CGuidItemListCtrl::DeleteAllItems()
{
    List().DeleteAllRows();
}

LRESULT CGuidItemListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every deletion of rows passes here first, so that their ids are freed with them.
    CListViewCtrl(m_hWnd).OnListMessage(message, wParam);
    return CWindow::WindowProc(message, wParam, lParam);
}
