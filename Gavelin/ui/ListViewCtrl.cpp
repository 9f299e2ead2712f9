/*
 * Wraps a list-view handle in calls that send its messages: columns built from a fixed table, rows
 * written from texts with an image, group and owned data, selection, clipboard text and groups.
 * Nothing is kept beyond the handle, so every answer comes from the control at call time. Row data
 * travels as each row's lParam: InsertRow hands it over, GetRowData and the sort callback read it
 * back, and OnListMessage frees it when a delete message arrives. That works only if the hook runs
 * before the control handles the message. SetRedraw brackets the bulk changes in FitLastColumn,
 * DeleteAllRows and SelectAll.
 */
#include "ListViewCtrl.h"

#include "DpiInfo.h"
#include "ListViewText.h"

#include "base/Clipboard.h"
#include "base/ResourceString.h"

#include <uxtheme.h>

// Each spec yields one left-aligned column, its title loaded by string id and its width scaled
// from 96 dpi; a count of 0 gives no columns.
std::vector<ListViewColumn> ColumnsFromTable(const ListViewColumnSpec* specs, size_t count)
{
    std::vector<ListViewColumn> columns;
    for (size_t i = 0; i < count; ++i) {
        columns.push_back({LoadResourceString(specs[i].TitleId), ScaleByDpi(specs[i].Width96), LVCFMT_LEFT});
    }
    return columns;
}

// ---- Look

DWORD CListViewCtrl::GetViewType() const
{
    // Only the LVS_TYPEMASK bits of the style name the view; every other style bit is masked off.
    return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)) & LVS_TYPEMASK;
}

void CListViewCtrl::SetViewType(DWORD type)
{
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    // The old view bits are cleared before the new ones are added, so only one view type is set;
    // the other style bits stay as they were.
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>((style & ~static_cast<DWORD>(LVS_TYPEMASK)) | type));
    // SWP_FRAMECHANGED has the window take up the changed style, while the other flags keep its
    // place, size and z-order.
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void CListViewCtrl::SetExtendedStyle(DWORD styles)
{
    SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, styles);
}

void CListViewCtrl::SetExplorerTheme()
{
    SetWindowTheme(m_hWnd, L"Explorer", nullptr);
}

void CListViewCtrl::SetBkColor(COLORREF color)
{
    SendMessageW(m_hWnd, LVM_SETBKCOLOR, 0, color);
}

void CListViewCtrl::SetIconSpacing(int cx, int cy)
{
    SendMessageW(m_hWnd, LVM_SETICONSPACING, 0, MAKELPARAM(cx, cy));
}

void CListViewCtrl::SetImageList(ScopedImageList images, int which)
{
    // An empty image list changes nothing, and the list keeps what it had in that slot.
    if (!images) return;
    // Release hands the handle to the control, and the message answers the image list that was in
    // that slot before.
    LRESULT previous = SendMessageW(m_hWnd, LVM_SETIMAGELIST, which, reinterpret_cast<LPARAM>(images.Release()));
    // The replaced image list, now held here, is destroyed when this scope ends.
    ScopedImageList replaced(reinterpret_cast<HIMAGELIST>(previous));
}

void CListViewCtrl::SetRedraw(bool on)
{
    SendMessageW(m_hWnd, WM_SETREDRAW, on ? TRUE : FALSE, 0);
    // Turning redraw back on does not repaint what changed meanwhile, so the whole client area is
    // invalidated and erased.
    if (on) InvalidateRect(m_hWnd, nullptr, TRUE);
}

// ---- Columns

void CListViewCtrl::InsertColumns(const std::vector<ListViewColumn>& columns)
{
    // New columns take indexes after the existing ones: with two columns present, three inserted
    // get 2, 3 and 4.
    int at = GetColumnCount();
    for (const ListViewColumn& column : columns) {
        // The column's text pointer is non-const, so the title is copied into a local buffer that
        // lives through the send.
        std::wstring title = column.Title;
        LVCOLUMNW info = {};
        info.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        info.fmt = column.Format;
        info.cx = column.Width;
        info.pszText = title.data();
        info.iSubItem = at;
        SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, at, reinterpret_cast<LPARAM>(&info));
        ++at;
    }
}

HWND CListViewCtrl::GetHeader() const
{
    return reinterpret_cast<HWND>(SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
}

int CListViewCtrl::GetColumnCount() const
{
    HWND header = GetHeader();
    return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

bool CListViewCtrl::GetColumnWidth(int column, int& width) const
{
    HDITEMW item = {};
    item.mask = HDI_WIDTH;
    // With a missing header or column index, HDM_GETITEMW fails and width is left untouched.
    if (!SendMessageW(GetHeader(), HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item))) return false;
    width = item.cxy;
    return true;
}

void CListViewCtrl::SetColumnWidth(int column, int width)
{
    SendMessageW(m_hWnd, LVM_SETCOLUMNWIDTH, column, width);
}

void CListViewCtrl::FitLastColumn()
{
    // Redraw stays off while widths are measured and set, so the list repaints once, at
    // SetRedraw(true).
    SetRedraw(false);
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    HWND header = GetHeader();
    int count = GetColumnCount();
    // With no columns there is nothing to fit, but redraw is still turned back on below.
    if (count > 0) {
        int used = 0;
        // Sums the header widths of every column but the last, skipping any column whose rectangle
        // cannot be read.
        for (int i = 0; i < count - 1; ++i) {
            RECT rect = {};
            if (SendMessageW(header, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rect))) used += rect.right - rect.left;
        }
        // Example: a client 500 wide with earlier columns of 150 and 200 gives 500 - 350 - 1 =
        // 149. When the others fill the width, last is 0 or less and the column is autosized
        // instead.
        int last = client.right - client.left - used - 1;
        SetColumnWidth(count - 1, last > 0 ? last : LVSCW_AUTOSIZE_USEHEADER);
    }
    SetRedraw(true);
}

void CListViewCtrl::SetSortArrow(int column, bool ascending)
{
    HWND header = GetHeader();
    int count = GetColumnCount();
    for (int i = 0; i < count; ++i) {
        HDITEMW item = {};
        item.mask = HDI_FORMAT;
        // The current format is read first so that alignment and the other header flags survive;
        // only the sort bits change.
        if (!SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item))) continue;
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        // A column outside 0..count-1, such as -1, leaves every arrow cleared.
        if (i == column) item.fmt |= ascending ? HDF_SORTUP : HDF_SORTDOWN;
        SendMessageW(header, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
}

// ---- Rows

int CListViewCtrl::GetRowCount() const
{
    return static_cast<int>(SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
}

void CListViewCtrl::SetItemCount(int count, DWORD flags)
{
    SendMessageW(m_hWnd, LVM_SETITEMCOUNT, count, flags);
}

namespace {

// The first column's text, the image and the group of a row, as far as the row gives them.
LVITEMW FirstCell(int index, const ListViewRow& row, std::wstring& first)
{
    LVITEMW item = {};
    item.iItem = index;
    // The mask gets only the fields the row gives, so it stays 0 when none is given. first holds
    // the text so that pszText stays valid after the return.
    if (!row.Texts.empty()) {
        first = row.Texts[0];
        item.mask |= LVIF_TEXT;
        item.pszText = first.data();
    }
    // kNoImage and kNoGroup keep their fields out of the mask.
    if (row.Image != ListViewRow::kNoImage) {
        item.mask |= LVIF_IMAGE;
        item.iImage = row.Image;
    }
    if (row.GroupId != ListViewRow::kNoGroup) {
        item.mask |= LVIF_GROUPID;
        item.iGroupId = row.GroupId;
    }
    return item;
}

}  // namespace

int CListViewCtrl::InsertRow(int at, const ListViewRow& row, std::unique_ptr<CListRowData> data)
{
    std::wstring first;
    LVITEMW item = FirstCell(at, row, first);
    // A row without texts is still inserted with LVIF_TEXT and an empty first cell.
    if (!(item.mask & LVIF_TEXT)) {
        item.mask |= LVIF_TEXT;
        item.pszText = first.data();
    }
    if (data) {
        item.mask |= LVIF_PARAM;
        // The pointer rides in the row's lParam, where GetRowData and the sort callback read it
        // back.
        item.lParam = reinterpret_cast<LPARAM>(data.get());
    }
    // The control may place the row somewhere other than at, for example at the end when at is
    // past it, so the answered index is used from here on.
    int index = static_cast<int>(SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (index < 0) return -1;
    // Ownership passes only after insertion succeeded; on the failure return above, the unique_ptr
    // still deletes the data.
    data.release();  // the row owns it now
    // Columns 1 and up are set as subitems of the row's actual index; column 0 went in with the
    // item.
    for (size_t column = 1; column < row.Texts.size(); ++column) {
        SetCellText(index, static_cast<int>(column), row.Texts[column]);
    }
    return index;
}

void CListViewCtrl::SetRow(int row, const ListViewRow& values)
{
    std::wstring first;
    LVITEMW item = FirstCell(row, values, first);
    // With no text, image or group given, the mask is 0 and the item message is skipped.
    if (item.mask) SendMessageW(m_hWnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (size_t column = 1; column < values.Texts.size(); ++column) {
        SetCellText(row, static_cast<int>(column), values.Texts[column]);
    }
}

void CListViewCtrl::SetCellText(int row, int column, const std::wstring& text)
{
    // The copy is needed because pszText is non-const.
    std::wstring buffer = text;
    LVITEMW cell = {};
    cell.iSubItem = column;
    cell.pszText = buffer.data();
    SendMessageW(m_hWnd, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
}

std::wstring CListViewCtrl::GetCellText(int row, int column) const
{
    return GetListViewItemText(m_hWnd, row, column);
}

int CListViewCtrl::GetRowImage(int row) const
{
    LVITEMW item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    // A row that cannot be read answers kNoImage.
    if (!SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return ListViewRow::kNoImage;
    return item.iImage;
}

void CListViewCtrl::DeleteRow(int row)
{
    // When a window object hooks the list, this message reaches OnListMessage first, and the row's
    // data is freed there.
    SendMessageW(m_hWnd, LVM_DELETEITEM, row, 0);
}

void CListViewCtrl::DeleteAllRows()
{
    SetRedraw(false);
    // All rows go in one message, with redraw off so that the list repaints once afterwards.
    SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0);
    SetRedraw(true);
}

CListRowData* CListViewCtrl::GetRowData(int row) const
{
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // A row that cannot be read answers null.
    if (!SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
    return reinterpret_cast<CListRowData*>(item.lParam);
}

void CListViewCtrl::FreeRowData(int row) const
{
    // Only the rows put in with data carry a pointer: owner-data lists and rows without data answer 0.
    delete GetRowData(row);
}

void CListViewCtrl::OnListMessage(UINT message, WPARAM wParam) const
{
    // An owner-data list's rows are its owner's records: they carry no data of ours.
    if (GetWindowLongPtrW(m_hWnd, GWL_STYLE) & LVS_OWNERDATA) return;
    // This runs before the control handles the message, so the rows about to be deleted can still
    // be read for their data.
    switch (message) {
    case LVM_DELETEITEM:
        FreeRowData(static_cast<int>(wParam));
        break;
    case LVM_DELETEALLITEMS:
        // Every row's data is freed before the control deletes the rows themselves.
        for (int row = GetRowCount() - 1; row >= 0; --row) FreeRowData(row);
        break;
    // Sent to the window, this LVM_DELETEALLITEMS comes back through the same hook, and the case
    // above frees each row's data.
    case WM_DESTROY:
        // The rows go with the window, after the last message that could reach us: they go now, with their data.
        SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0);
        break;
    default:
        break;
    }
}

// ---- Selection

int CListViewCtrl::GetSelectedCount() const
{
    return static_cast<int>(SendMessageW(m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0));
}

bool CListViewCtrl::IsRowSelected(int row) const
{
    // The state is masked with LVIS_SELECTED, so no other state bit counts.
    return (SendMessageW(m_hWnd, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

void CListViewCtrl::SelectRow(int row, bool selected)
{
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED;
    state.state = selected ? LVIS_SELECTED : 0;
    // stateMask limits the change to the selected bit; a row of -1 applies it to every row.
    SendMessageW(m_hWnd, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
}

std::vector<int> CListViewCtrl::GetSelectedRows() const
{
    std::vector<int> rows;
    // A search from -1 finds the first selected row, each later call searches after the last one
    // found, and -1 ends the walk; with rows 2 and 7 selected the result is {2, 7}.
    for (int row = static_cast<int>(SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
         row >= 0; row = static_cast<int>(SendMessageW(m_hWnd, LVM_GETNEXTITEM, row, LVNI_SELECTED))) {
        rows.push_back(row);
    }
    return rows;
}

void CListViewCtrl::SelectAll()
{
    // The control sets each row's state in turn and, while it redraws, invalidates each row's rectangle with a call
    // to the window system: for a hundred thousand rows that took seconds. One repaint at the end instead.
    SetRedraw(false);
    // Index -1 selects every row in one message.
    SelectRow(-1, true);
    SetRedraw(true);
}

void CListViewCtrl::InvertSelection()
{
    // The count is taken once, and every row costs two messages, so the time grows with the list's
    // length.
    for (int row = 0, count = GetRowCount(); row < count; ++row) SelectRow(row, !IsRowSelected(row));
}

std::wstring CListViewCtrl::RowsText(const std::vector<int>& rows) const
{
    std::wstring text;
    int columns = GetColumnCount();
    for (int row : rows) {
        for (int column = 0; column < columns; ++column) {
            text += GetCellText(row, column);
            // Example: two columns and rows holding a,b and c,d give "a\tb\nc\td\n"; no rows, or
            // no columns, give an empty string.
            text += column + 1 < columns ? L'\t' : L'\n';
        }
    }
    return text;
}

HRESULT CListViewCtrl::CopySelectedRows(HWND owner) const
{
    // The text is built from GetSelectedRows, so rows come in index order; an empty selection
    // copies an empty string.
    return CopyTextToClipboard(owner, RowsText(GetSelectedRows()));
}

// ---- List-view groups

bool CListViewCtrl::InsertGroup(int id, const std::wstring& header)
{
    std::wstring text = header;
    LVGROUP info = {};
    info.cbSize = sizeof(info);
    info.mask = LVGF_HEADER | LVGF_ALIGN | LVGF_GROUPID;
    info.pszHeader = text.data();
    info.uAlign = LVGA_HEADER_LEFT;
    info.iGroupId = id;
    // LVM_INSERTGROUP answers -1 on failure, which gives false.
    return SendMessageW(m_hWnd, LVM_INSERTGROUP, id, reinterpret_cast<LPARAM>(&info)) >= 0;
}

void CListViewCtrl::RemoveAllGroups()
{
    SendMessageW(m_hWnd, LVM_REMOVEALLGROUPS, 0, 0);
}

void CListViewCtrl::EnableGroupView(bool on)
{
    SendMessageW(m_hWnd, LVM_ENABLEGROUPVIEW, on ? TRUE : FALSE, 0);
}

void CListViewCtrl::SortGroups(PFNLVGROUPCOMPARE compare, void* context)
{
    // The control calls compare with pairs of group ids and this context.
    SendMessageW(m_hWnd, LVM_SORTGROUPS, reinterpret_cast<WPARAM>(compare), reinterpret_cast<LPARAM>(context));
}
