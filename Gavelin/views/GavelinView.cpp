#include "GavelinView.h"

#include "ActionDlg.h"
#include "HostListRules.h"
#include "res/WindowMessages.h"
#include "res/Resource.h"

#include "dialogs/ErrorMessageBox.h"
#include "dialogs/GroupingItemSelectDlg.h"

#include "ui/DpiInfo.h"
#include "ui/GuiApp.h"
#include "ui/ListViewText.h"

#include "engine/ActionManager.h"
#include "store/GavelinDB.h"
#include "config/AppConfig.h"
#include "model/ResultCodes.h"

#include "base/ResourceString.h"
#include "base/ScopedGdi.h"

#include <commctrl.h>
#include <windowsx.h>

namespace {

constexpr UINT kReadFailureMessage = 13021;
// Shows a failure of the linked actions once the frame's power or session handler has its answer.
constexpr UINT WM_SHOW_LINKED_ACTION_ERROR = WM_APP + 1100;

struct SortCommand {
    UINT command;
    DWORD columnId;
};
constexpr SortCommand kSortCommands[] = {
    {ID_SORT_BY_NAME, HostColumnDisplayName},       {ID_SORT_BY_HOST_NAME, HostColumnHostName},
    {ID_SORT_BY_IP_ADDRESS, HostColumnIPAddress},   {ID_SORT_BY_BROADCAST_ADDRESS, HostColumnBroadcastAddress},
    {ID_SORT_BY_MAC_ADDRESS, HostColumnMacAddress}, {ID_SORT_BY_STATE, HostColumnPowerStatus},
    {ID_SORT_BY_GROUP, HostColumnGroups},           {ID_SORT_BY_COMMENT, HostColumnComment},
};

const SortCommand* FindSortCommand(UINT id)
{
    for (const SortCommand& command : kSortCommands) {
        if (command.command == id) return &command;
    }
    return nullptr;
}

UINT BitmapForDpi(int snappedDpi, const UINT (&ids)[5])
{
    switch (snappedDpi) {
    case 96: return ids[0];
    case 120: return ids[1];
    case 144: return ids[2];
    case 192: return ids[3];
    case 240: return ids[4];
    default: return snappedDpi > 240 ? ids[4] : ids[0];
    }
}

HIMAGELIST LoadHostImages(const UINT (&ids)[5], int size)
{
    const DpiInfo& dpi = GetDpiInfo();
    return ImageList_LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(BitmapForDpi(dpi.SnappedDpiX, ids)),
                                MulDiv(size, dpi.SnappedDpiX, 96), 0, CLR_NONE, IMAGE_BITMAP, LR_CREATEDIBSECTION);
}

}  // namespace

std::wstring CGavelinView::CHeaderItem::GetTitle() const
{
    return LoadResourceString(IDS_HOST_COLUMN_FIRST + Id);
}

int CGavelinView::CHeaderItem::GetFormat() const
{
    return HostColumnFormat(Id);
}

CGavelinView::CGavelinView(CGavelinViewSite& site) : m_site(site) {}

CGavelinView::~CGavelinView()
{
    // Destroyed while this is still the host list, so that its destroy handling frees the rows and saves the layout.
    DestroyWindow();
}

DWORD CGavelinView::PreCreateWindow(DWORD style)
{
    // Icons until the settings say otherwise.
    return style & ~static_cast<DWORD>(LVS_TYPEMASK);
}

// ---- Initial update and settings

void CGavelinView::OnInitialUpdate()
{
    if (m_initialized) {
        DeleteAllItems();
        return;
    }
    CBaseListView::OnInitialUpdate();
    SendMessageW(m_hWnd, LVM_SETBKCOLOR, 0, RGB(255, 255, 255));
    LoadColumns();
    InsertColumns();
    SetImageLists();
    const DpiInfo& dpi = GetDpiInfo();
    SendMessageW(m_hWnd, LVM_SETICONSPACING, 0, MAKELPARAM(MulDiv(100, dpi.DpiX, 96), MulDiv(75, dpi.DpiY, 96)));
    SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT);
    m_initialized = true;
    ApplySettings();

    HWND main = GetAncestor(m_hWnd, GA_ROOT);
    if (m_site.IsAutorun()) {
        RunStartupPowerOn();
        if (!m_site.GetConfig().StayTasktray) {
            PostMessageW(main, WM_CLOSE, 0, 0);
            return;
        }
    }
    // The tree is rebuilt, a status check of every host starts and the all-hosts node is selected and listed.
    PostMessageW(main, WM_COMMAND, ID_TREE_REFRESH, 0);
    PostMessageW(main, WM_COMMAND, ID_REFRESH_ALL_HOSTS, 0);
    PostMessageW(main, WM_SELECT_TREE_NODE, HostListNodeAllHosts, 0);
    PostMessageW(main, WM_COMMAND, ID_VIEW_REFRESH, 0);
}

void CGavelinView::LoadColumns()
{
    m_columns.clear();
    const CAppConfig& config = m_site.GetConfig();
    if (config.SaveWindowPosition) {
        std::vector<HostColumnLayout> layout = ParseHostListLayout(config.HostListViewHeaderItems);
        if (layout.size() == kHostColumnCount) {
            for (const HostColumnLayout& column : layout) m_columns.emplace_back(column.Id, column.Width);
            return;
        }
    }
    for (DWORD id = 0; id < kHostColumnCount; ++id) {
        m_columns.emplace_back(id, static_cast<DWORD>(ScaleByDpi(static_cast<int>(DefaultHostColumnWidth(id)))));
    }
}

void CGavelinView::InsertColumns()
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        std::wstring title = m_columns[i].GetTitle();
        LVCOLUMNW column = {};
        column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = static_cast<int>(m_columns[i].Width);
        column.pszText = title.data();
        column.iSubItem = static_cast<int>(i);
        SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

void CGavelinView::SetImageLists()
{
    static const UINT large[5] = {IDB_HOST_LARGE_96, IDB_HOST_LARGE_120, IDB_HOST_LARGE_144, IDB_HOST_LARGE_192,
                                  IDB_HOST_LARGE_240};
    static const UINT small[5] = {IDB_HOST_SMALL_96, IDB_HOST_SMALL_120, IDB_HOST_SMALL_144, IDB_HOST_SMALL_192,
                                  IDB_HOST_SMALL_240};
    // The list destroys its image lists with itself.
    if (HIMAGELIST images = LoadHostImages(large, 32)) {
        SendMessageW(m_hWnd, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    }
    if (HIMAGELIST images = LoadHostImages(small, 16)) {
        SendMessageW(m_hWnd, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    }
}

void CGavelinView::ApplySettings()
{
    const CAppConfig& config = m_site.GetConfig();
    if (!config.SaveWindowPosition) return;
    SetListType(config.HostListViewStyle == 0 ? LVS_ICON : LVS_REPORT);
    m_groupingMode = config.HostListViewGroupingGroupSortItem;
    m_groupingCustomKey = config.HostListViewGroupingCustomSortKey;
    m_groupingAscending = config.HostListViewGroupingSortOrderAscent ? TRUE : FALSE;
    LONG index = config.HostListViewSortItemIndex;
    if (index >= 0 && static_cast<size_t>(index) < m_columns.size()) {
        m_sortColumn = index;
        m_columns[index].Ascending = config.HostListViewSortOrderAscent ? TRUE : FALSE;
    }
}

// ---- Rows

CGavelinView::Row* CGavelinView::RowData(int row) const
{
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
    return reinterpret_cast<Row*>(item.lParam);
}

int CGavelinView::RowCount() const
{
    return static_cast<int>(SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
}

bool CGavelinView::GetRowHost(int row, GUID& hostId, int& groupId) const
{
    const Row* data = RowData(row);
    if (!data) return false;
    hostId = data->HostId;
    groupId = data->GroupId;
    return true;
}

std::wstring CGavelinView::GetColumnText(const CHost& host, DWORD id)
{
    return HostCellText(host, id);
}

int CGavelinView::AssignGroup(const CHost& host)
{
    HostGroupKey group = GetHostGroupKey(host, m_groupingMode, m_groupingCustomKey);
    bool created = false;
    int id = m_groups.Lookup(group.Key, group.Header, created);
    if (created) {
        LVGROUP info = {};
        info.cbSize = sizeof(info);
        info.mask = LVGF_HEADER | LVGF_ALIGN | LVGF_GROUPID;
        info.pszHeader = group.Header.data();
        info.uAlign = LVGA_HEADER_LEFT;
        info.iGroupId = id;
        SendMessageW(m_hWnd, LVM_INSERTGROUP, id, reinterpret_cast<LPARAM>(&info));
    }
    return id;
}

void CGavelinView::SetCells(int row, const CHost& host, bool insertFirst)
{
    for (size_t i = insertFirst ? 1 : 0; i < m_columns.size(); ++i) {
        std::wstring text = HostCellText(host, m_columns[i].Id);
        LVITEMW cell = {};
        cell.iSubItem = static_cast<int>(i);
        cell.pszText = text.data();
        SendMessageW(m_hWnd, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
    }
}

void CGavelinView::SetItem(const CHost& host)
{
    auto data = std::make_unique<Row>();
    data->HostId = host.HostId;
    data->GroupId = AssignGroup(host);
    std::wstring text = m_columns.empty() ? std::wstring() : HostCellText(host, m_columns[0].Id);
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_GROUPID;
    item.iItem = RowCount();
    item.pszText = text.data();
    item.iImage = HostImageIndex(host.PowerStatus);
    item.lParam = reinterpret_cast<LPARAM>(data.get());
    item.iGroupId = data->GroupId;
    int row = static_cast<int>(SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (row < 0) return;
    data.release();  // the row owns it now
    SetCells(row, host, true);
}

void CGavelinView::UpdateItem(int row, const CHost& host)
{
    Row* data = RowData(row);
    if (!data) return;
    data->GroupId = AssignGroup(host);
    LVITEMW item = {};
    item.mask = LVIF_IMAGE | LVIF_GROUPID;
    item.iItem = row;
    item.iImage = HostImageIndex(host.PowerStatus);
    item.iGroupId = data->GroupId;
    SendMessageW(m_hWnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    SetCells(row, host, false);
}

void CGavelinView::SetItems(const std::vector<CHost>& hosts)
{
    SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
    for (const CHost& host : hosts) SetItem(host);
    if (m_sortColumn != -1) SortItems();
    if (m_groupingMode != kGroupingNone) ApplyGroupingSettings();
    SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_hWnd, nullptr, TRUE);
    UpdateWindow(m_hWnd);
}

void CGavelinView::UpdateItems(const HostRowMap& rows, const std::vector<CHost>& hosts)
{
    SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
    for (const CHost& host : hosts) {
        auto found = rows.find(host.HostId);
        if (found != rows.end()) UpdateItem(found->second, host);
    }
    SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_hWnd, nullptr, TRUE);
    UpdateWindow(m_hWnd);
}

void CGavelinView::DeleteAllItems()
{
    // One call for all rows: the list redraws and rearranges after every single deletion (seconds for a thousand).
    SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
    for (int row = RowCount() - 1; row >= 0; --row) delete RowData(row);
    SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0);
    SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
    m_groups.Clear();
    SendMessageW(m_hWnd, LVM_REMOVEALLGROUPS, 0, 0);
    InvalidateRect(m_hWnd, nullptr, TRUE);
    UpdateWindow(m_hWnd);
}

void CGavelinView::GetSelectedItems(HostRowMap& rows) const
{
    for (int row = static_cast<int>(SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
         row >= 0; row = static_cast<int>(SendMessageW(m_hWnd, LVM_GETNEXTITEM, row, LVNI_SELECTED))) {
        if (const Row* data = RowData(row)) rows[data->HostId] = row;
    }
}

void CGavelinView::GetItemHostIds(const HostRowMap& rows, std::vector<GUID>& ids)
{
    for (const auto& [id, row] : rows) ids.push_back(id);
}

void CGavelinView::ReportReadFailure(HRESULT hr)
{
    ShowErrorMessage(m_hWnd, kReadFailureMessage, hr);
}

void CGavelinView::Refresh()
{
    DWORD kind = 0;
    GUID id = GUID_NULL;
    if (!m_site.GetSelectedTreeNode(kind, id)) return;
    DeleteAllItems();
    CGavelinDB* store = m_site.GetStore();
    std::vector<CHost> hosts;
    HRESULT hr = E_DATABASE_NOT_AVAILABLE;
    if (store) {
        switch (kind) {
        case HostListNodeNetwork: hr = store->GetHostsInNetwork(id, hosts); break;
        case HostListNodeGroup: hr = store->GetHostsInGroup(id, hosts); break;
        case HostListNodeAllHosts: hr = store->GetHosts(hosts); break;
        default: hr = store->GetHostsInFolder(m_site.GetCurrentFolderId(), hosts); break;
        }
    }
    if (FAILED(hr)) {
        ReportReadFailure(hr);
        return;
    }
    SetItems(hosts);
}

void CGavelinView::RefreshHosts()
{
    HostRowMap rows;
    for (int row = 0, count = RowCount(); row < count; ++row) {
        if (const Row* data = RowData(row)) rows[data->HostId] = row;
    }
    std::vector<GUID> ids;
    GetItemHostIds(rows, ids);
    CGavelinDB* store = m_site.GetStore();
    std::vector<CHost> hosts;
    HRESULT hr = store ? store->GetHostsByIds(ids, hosts) : E_DATABASE_NOT_AVAILABLE;
    if (FAILED(hr)) {
        ReportReadFailure(hr);
        return;
    }
    UpdateItems(rows, hosts);
}

// ---- Sorting

int CALLBACK CGavelinView::CompareRows(LPARAM first, LPARAM second, LPARAM ascending)
{
    // The rows' ranks were taken from their sort keys just before: one comparison of keys per row, not per pair.
    int order = reinterpret_cast<const Row*>(first)->SortRank - reinterpret_cast<const Row*>(second)->SortRank;
    return ascending ? order : -order;
}

void CGavelinView::SortItems()
{
    if (m_sortColumn >= 0 && static_cast<size_t>(m_sortColumn) < m_columns.size()) {
        const CHeaderItem& column = m_columns[m_sortColumn];
        int count = RowCount();
        std::vector<std::wstring> keys(count);
        std::vector<Row*> rows(count);
        for (int row = 0; row < count; ++row) {
            rows[row] = RowData(row);
            keys[row] = HostSortKey(GetListViewItemText(m_hWnd, row, m_sortColumn), column.GetFormat());
        }
        std::vector<int> ranks = RankSortKeys(keys);
        for (int row = 0; row < count; ++row) {
            if (rows[row]) rows[row]->SortRank = ranks[row];
        }
        SendMessageW(m_hWnd, LVM_SORTITEMS, column.Ascending ? 1 : 0, reinterpret_cast<LPARAM>(&CompareRows));
        SetHeaderArrows();
    }
    SaveSortSettings();
}

void CGavelinView::SetHeaderArrows()
{
    HWND header = reinterpret_cast<HWND>(SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
    int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        HDITEMW item = {};
        item.mask = HDI_FORMAT;
        if (!SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item))) continue;
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == m_sortColumn) item.fmt |= m_columns[i].Ascending ? HDF_SORTUP : HDF_SORTDOWN;
        SendMessageW(header, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
}

void CGavelinView::SaveSortSettings()
{
    CAppConfig& config = m_site.GetConfig();
    config.HostListViewSortItemIndex = m_sortColumn;
    if (m_sortColumn >= 0 && static_cast<size_t>(m_sortColumn) < m_columns.size()) {
        config.HostListViewSortOrderAscent = m_columns[m_sortColumn].Ascending ? 1 : 0;
    }
}

void CGavelinView::OnHeaderClick(int index)
{
    HostListSortState state;
    state.SortColumn = m_sortColumn;
    for (const CHeaderItem& column : m_columns) state.Ascending.push_back(column.Ascending);
    ClickHostListHeader(state, index);
    if (state.SortColumn == m_sortColumn && index != m_sortColumn) return;  // no such column
    m_sortColumn = state.SortColumn;
    for (size_t i = 0; i < m_columns.size(); ++i) m_columns[i].Ascending = state.Ascending[i];
    SortItems();
}

void CGavelinView::SortById(DWORD id)
{
    HostListSortState state;
    state.SortColumn = m_sortColumn;
    std::vector<DWORD> ids;
    for (const CHeaderItem& column : m_columns) {
        state.Ascending.push_back(column.Ascending);
        ids.push_back(column.Id);
    }
    if (!SortHostListById(state, ids, id)) return;
    m_sortColumn = state.SortColumn;
    SortItems();
}

// ---- Grouping

int CALLBACK CGavelinView::CompareGroups(int first, int second, void* view)
{
    auto* self = static_cast<const CGavelinView*>(view);
    return self->m_groups.CompareGroups(first, second, self->m_groupingAscending != FALSE);
}

void CGavelinView::ApplyGroupingSettings()
{
    m_groupViewEnabled = m_groupingMode != kGroupingNone;
    SendMessageW(m_hWnd, LVM_ENABLEGROUPVIEW, m_groupViewEnabled ? TRUE : FALSE, 0);
    SendMessageW(m_hWnd, LVM_SORTGROUPS, reinterpret_cast<WPARAM>(&CompareGroups), reinterpret_cast<LPARAM>(this));
    CAppConfig& config = m_site.GetConfig();
    config.HostListViewGroupingCustomSortKey = m_groupingCustomKey;
    config.HostListViewGroupingGroupSortItem = m_groupingMode;
    config.HostListViewGroupingSortOrderAscent = m_groupingAscending ? 1 : 0;
}

// ---- Window housekeeping

void CGavelinView::FitLastColumn()
{
    SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    HWND header = reinterpret_cast<HWND>(SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
    int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    if (count > 0) {
        int used = 0;
        for (int i = 0; i < count - 1; ++i) {
            RECT rect = {};
            if (SendMessageW(header, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rect))) {
                used += rect.right - rect.left;
            }
        }
        int last = client.right - client.left - used - 1;
        SendMessageW(m_hWnd, LVM_SETCOLUMNWIDTH, count - 1, last > 0 ? last : LVSCW_AUTOSIZE_USEHEADER);
    }
    SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CGavelinView::OnDividerDoubleClick(int index)
{
    SendMessageW(m_hWnd, LVM_SETCOLUMNWIDTH, index, LVSCW_AUTOSIZE);
    FitLastColumn();
}

DWORD CGavelinView::GetListType() const
{
    return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)) & LVS_TYPEMASK;
}

void CGavelinView::SetListType(DWORD type)
{
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>((style & ~static_cast<DWORD>(LVS_TYPEMASK)) | type));
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void CGavelinView::SelectAll(bool invert)
{
    for (int row = 0, count = RowCount(); row < count; ++row) {
        UINT selected = static_cast<UINT>(SendMessageW(m_hWnd, LVM_GETITEMSTATE, row, LVIS_SELECTED));
        LVITEMW state = {};
        state.stateMask = LVIS_SELECTED;
        state.state = invert ? (selected & LVIS_SELECTED) ^ LVIS_SELECTED : LVIS_SELECTED;
        SendMessageW(m_hWnd, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    }
}

void CGavelinView::OnDestroy()
{
    DeleteAllItems();
    CAppConfig& config = m_site.GetConfig();
    if (config.SaveWindowPosition) {
        config.HostListViewStyle = static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)) & 1;
        HWND header = reinterpret_cast<HWND>(SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
        for (size_t i = 0; i < m_columns.size(); ++i) {
            HDITEMW item = {};
            item.mask = HDI_WIDTH;
            if (!SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item))) break;
            m_columns[i].Width = static_cast<DWORD>(item.cxy);
        }
        std::vector<HostColumnLayout> layout;
        for (const CHeaderItem& column : m_columns) layout.push_back({column.Id, column.Width});
        config.HostListViewHeaderItems = FormatHostListLayout(layout);
        config.HostListViewGroupingCustomSortKey = m_groupingCustomKey;
        config.HostListViewGroupingGroupSortItem = m_groupingMode;
        config.HostListViewGroupingSortOrderAscent = m_groupingAscending ? 1 : 0;
        SaveSortSettings();
    }
    config.SaveToRegistry();
}

// ---- Power commands and linked actions

INT_PTR CGavelinView::RunModal(DWORD actionType, const std::vector<CHost>& hosts, const wchar_t* parameter,
                               bool ignoreFailures)
{
    CWaitCursor wait;
    std::unique_ptr<CActionManager> manager = m_site.CreateActionManager();
    if (!manager) return -1;
    // Declared after the manager: the dialog goes first.
    CActionDlg dialog(manager.get());
    manager->AddAction(actionType, hosts, parameter);
    dialog.m_ignoreFailures = ignoreFailures ? TRUE : FALSE;
    return dialog.DoModal();
}

void CGavelinView::OnPowerCommand(UINT id)
{
    PowerCommandTarget target;
    if (!GetPowerCommandTarget(id, target)) return;
    CGavelinDB* store = m_site.GetStore();
    std::vector<CHost> hosts;
    HRESULT hr = E_DATABASE_NOT_AVAILABLE;
    if (store) {
        if (target.Offset == 0) {
            HostRowMap rows;
            GetSelectedItems(rows);
            std::vector<GUID> ids;
            GetItemHostIds(rows, ids);
            hr = store->GetHostsByIds(ids, hosts);
        } else {
            hr = store->GetHostsByGroupMask(target.GroupMask, hosts);
        }
    }
    if (FAILED(hr)) {
        ReportReadFailure(hr);
        return;
    }
    RunModal(target.ActionType, hosts, nullptr);
}

void CGavelinView::RunStartupPowerOn()
{
    CWaitCursor wait;
    const CAppConfig& config = m_site.GetConfig();
    CGavelinDB* store = m_site.GetStore();
    std::vector<CHost> hosts;
    HRESULT hr = store ? store->GetHostsByGroupMask(config.LogonLinkedActionGroupPowerOn, hosts)
                       : E_DATABASE_NOT_AVAILABLE;
    if (FAILED(hr)) {
        ReportReadFailure(hr);
        return;
    }
    // The hosts' networks may need the time after a start or a resume; the window does not answer meanwhile.
    if (config.AutorunDelay != 0) m_site.Wait(config.AutorunDelay * 1000);
    RunModal(ActionTypePowerOn, hosts, nullptr, config.IgnoreError != 0);
}

void CGavelinView::OnRunLinkedActions(LPARAM lParam)
{
    CWaitCursor wait;
    const CAppConfig& config = m_site.GetConfig();
    HWND frame = GetParent(m_hWnd);
    CGavelinDB* store = m_site.GetStore();
    std::vector<CHost> hibernate, powerOff, suspend;
    HRESULT hr = E_DATABASE_NOT_AVAILABLE;
    if (store) {
        hr = store->GetHostsByGroupMask(config.LogoffLinkedActionGroupHibernate, hibernate);
        if (SUCCEEDED(hr)) hr = store->GetHostsByGroupMask(config.LogoffLinkedActionGroupPowerOff, powerOff);
        if (SUCCEEDED(hr)) hr = store->GetHostsByGroupMask(config.LogoffLinkedActionGroupSuspend, suspend);
    }
    if (FAILED(hr)) {
        // The frame still gets its answer, so that the computer goes on to sleep or to end the session, and the
        // error box waits until the frame's handler has returned instead of holding it.
        PostMessageW(frame, WM_LINKED_ACTIONS_DONE, 0, lParam);
        PostMessageW(m_hWnd, WM_SHOW_LINKED_ACTION_ERROR, 0, static_cast<LPARAM>(hr));
        return;
    }
    std::unique_ptr<CActionManager> manager = m_site.CreateActionManager();
    if (manager) {
        manager->AddAction(ActionTypeShutdown, powerOff, nullptr);
        manager->AddAction(ActionTypeSuspend, suspend, nullptr);
        manager->AddAction(ActionTypeHibernate, hibernate, nullptr);
        if (SUCCEEDED(manager->Start())) manager->Wait();
    }
    PostMessageW(frame, WM_LINKED_ACTIONS_DONE, 0, lParam);
}

// ---- Commands

bool CGavelinView::OnCommand(UINT id)
{
    if (id >= kPowerCommandFirst && id <= kPowerCommandLast) {
        OnPowerCommand(id);
        return true;
    }
    if (const SortCommand* sort = FindSortCommand(id)) {
        SortById(sort->columnId);
        return true;
    }
    switch (id) {
    case ID_VIEW_REFRESH:
        Refresh();
        return true;
    case ID_VIEW_REFRESH_HOSTS:
        RefreshHosts();
        return true;
    case ID_VIEW_CHANGE_STYLE:
        SetListType(GetListType() == LVS_REPORT ? LVS_ICON : LVS_REPORT);
        return true;
    case ID_VIEW_LARGEICON:
    case ID_VIEW_DETAILS:
    case ID_VIEW_SMALLICON:
        SetListType(id - ID_VIEW_LARGEICON);
        return true;
    case ID_EDIT_SELECT_ALL:
        SelectAll(false);
        return true;
    case ID_EDIT_INVERT_SELECTION:
        SelectAll(true);
        return true;
    case ID_SORT_ASCENDING:
    case ID_SORT_DESCENDING:
        if (m_sortColumn >= 0 && static_cast<size_t>(m_sortColumn) < m_columns.size()) {
            m_columns[m_sortColumn].Ascending = id == ID_SORT_ASCENDING ? TRUE : FALSE;
            SortItems();
        }
        return true;
    case ID_GROUPING_BY_ASSET:
        m_groupingMode = kGroupingByAsset;
        Refresh();
        ApplyGroupingSettings();
        return true;
    case ID_GROUPING_NONE:
        m_groupingMode = kGroupingNone;
        ApplyGroupingSettings();
        return true;
    case ID_GROUPING_BY_ITEM: {
        CGroupingItemSelectDlg dialog(m_site.GetAssetMaster(), m_hWnd);
        dialog.m_keyId = m_groupingCustomKey;
        if (dialog.DoModal() != IDOK) return true;
        m_groupingMode = kGroupingByAssetItem;
        m_groupingCustomKey = dialog.GetResultText();
        Refresh();
        ApplyGroupingSettings();
        return true;
    }
    case ID_GROUPING_ASCENDING:
    case ID_GROUPING_DESCENDING:
        m_groupingAscending = id == ID_GROUPING_ASCENDING ? TRUE : FALSE;
        ApplyGroupingSettings();
        return true;
    default:
        return false;
    }
}

bool CGavelinView::HasCommand(UINT id) const
{
    return (id >= kPowerCommandFirst && id <= kPowerCommandLast) || id == ID_VIEW_REFRESH ||
           id == ID_VIEW_REFRESH_HOSTS || id == ID_VIEW_CHANGE_STYLE || id == ID_EDIT_SELECT_ALL ||
           id == ID_EDIT_INVERT_SELECTION;
}

bool CGavelinView::RunsCommand(UINT id) const
{
    if (HasCommand(id) || FindSortCommand(id)) return true;
    switch (id) {
    case ID_VIEW_LARGEICON:
    case ID_VIEW_DETAILS:
    case ID_VIEW_SMALLICON:
    case ID_SORT_ASCENDING:
    case ID_SORT_DESCENDING:
    case ID_GROUPING_BY_ASSET:
    case ID_GROUPING_NONE:
    case ID_GROUPING_BY_ITEM:
    case ID_GROUPING_ASCENDING:
    case ID_GROUPING_DESCENDING:
        return true;
    default:
        return false;
    }
}

HostCommandContext CGavelinView::GetCommandContext() const
{
    HostCommandContext context;
    context.SelectedRows = static_cast<int>(SendMessageW(m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0));
    GUID nodeId = GUID_NULL;
    if (!m_site.GetSelectedTreeNode(context.NodeKind, nodeId)) context.NodeKind = 0;
    context.GroupingMode = m_groupingMode;
    return context;
}

bool CGavelinView::OnUpdateCommandUI(CCmdUI& ui)
{
    UINT id = ui.m_nID;
    // The list's commands that this view does not run yet are left to the route, which greys them out.
    if (!RunsCommand(id)) return false;
    bool enabled = true;
    if (!GetHostCommandEnabled(id, GetCommandContext(), enabled)) return false;
    ui.Enable(enabled);

    bool sorted = m_sortColumn >= 0 && static_cast<size_t>(m_sortColumn) < m_columns.size();
    if (const SortCommand* sort = FindSortCommand(id)) {
        ui.SetRadio(sorted && m_columns[m_sortColumn].Id == sort->columnId);
        return true;
    }
    switch (id) {
    case ID_VIEW_LARGEICON:
    case ID_VIEW_DETAILS:
    case ID_VIEW_SMALLICON:
        ui.SetRadio(GetListType() == id - ID_VIEW_LARGEICON);
        break;
    case ID_SORT_ASCENDING:
    case ID_SORT_DESCENDING:
        ui.SetRadio(sorted && (m_columns[m_sortColumn].Ascending != FALSE) == (id == ID_SORT_ASCENDING));
        break;
    case ID_GROUPING_BY_ASSET:
    case ID_GROUPING_NONE:
    case ID_GROUPING_BY_ITEM: {
        DWORD mode = id == ID_GROUPING_BY_ASSET ? kGroupingByAsset
                     : id == ID_GROUPING_NONE   ? kGroupingNone
                                                : kGroupingByAssetItem;
        ui.SetRadio(m_groupingMode == mode);
        break;
    }
    case ID_GROUPING_ASCENDING:
    case ID_GROUPING_DESCENDING:
        ui.SetRadio(m_groupingMode != kGroupingNone &&
                    (m_groupingAscending != FALSE) == (id == ID_GROUPING_ASCENDING));
        break;
    default:
        break;
    }
    return true;
}

void CGavelinView::OnContextMenu(POINT point)
{
    ScopedMenu menu(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_HOST_CONTEXT_MENU)));
    if (!menu) return;
    HMENU popup = GetSubMenu(menu.Get(), 0);
    if (!popup) return;
    // The placeholder marks where a single host's external programs go; none are offered here yet.
    DeleteMenu(popup, ID_EXTERNAL_PROGRAM_FIRST, MF_BYCOMMAND);
    // Owned by the frame, so that the items' states and the chosen command go through its routing.
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, point.x, point.y, 0, GetParent(m_hWnd),
                   nullptr);
}

// ---- Messages

bool CGavelinView::OnReflectedMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result)
{
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == NM_CUSTOMDRAW) {
        result = CDRF_DODEFAULT;
        return true;
    }
    return false;
}

LRESULT CGavelinView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_SIZE: {
        LRESULT result = CBaseListView::WindowProc(message, wParam, lParam);
        PostMessageW(m_hWnd, WM_FIT_LAST_COLUMN, wParam, lParam);
        return result;
    }
    case WM_FIT_LAST_COLUMN:
        FitLastColumn();
        return 0;
    case WM_SETTINGS_CHANGED:
        ApplySettings();
        Refresh();
        return 0;
    case WM_RUN_STARTUP_POWER_ON:
        if (m_site.GetConfig().LogonLinkedActionByWakeup) RunStartupPowerOn();
        return 0;
    case WM_RUN_LINKED_ACTIONS:
        OnRunLinkedActions(lParam);
        return 0;
    case WM_CONTEXTMENU:
        OnContextMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_SHOW_LINKED_ACTION_ERROR:
        ReportReadFailure(static_cast<HRESULT>(lParam));
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHEADERW*>(lParam);
        switch (header->hdr.code) {
        case HDN_ITEMCLICKA:
        case HDN_ITEMCLICKW:
            OnHeaderClick(header->iItem);
            return 0;
        case HDN_DIVIDERDBLCLICKA:
        case HDN_DIVIDERDBLCLICKW:
            OnDividerDoubleClick(header->iItem);
            return 1;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return CBaseListView::WindowProc(message, wParam, lParam);
}
