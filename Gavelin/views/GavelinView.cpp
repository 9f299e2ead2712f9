#include "GavelinView.h"

#include "GavelinHostSelectDlg.h"

#include "ActionDlg.h"
#include "GavelinFolderSelectDlg.h"
#include "HostListRules.h"
#include "TreeRules.h"
#include "res/WindowMessages.h"
#include "res/Resource.h"

#include "dialogs/ErrorMessageBox.h"
#include "dialogs/GroupingItemSelectDlg.h"
#include "dialogs/HostPropertySheet.h"
#include "dialogs/StoreEditRules.h"

#include "ui/CommandTable.h"
#include "ui/DpiInfo.h"
#include "ui/GuiApp.h"
#include "ui/OleDragDrop.h"

#include "engine/ActionManager.h"
#include "store/GavelinDB.h"
#include "config/AppConfig.h"
#include "model/ResultCodes.h"

#include "base/ResourceString.h"
#include "base/ScopedGdi.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

namespace {

constexpr UINT kReadFailureMessage = 13021;
constexpr UINT kCreateFailureMessage = 13005;
constexpr UINT kDeleteFailureMessage = 13011;
constexpr UINT kUpdateFailureMessage = 13034;
constexpr UINT kMoveFailureMessage = 13030;
// How often a cancelled linked-action run that outlived its bound is looked at until it has ended.
constexpr DWORD kCancelledRunPollMs = 1000;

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

ScopedImageList LoadHostImages(const UINT (&ids)[5], int size)
{
    const DpiInfo& dpi = GetDpiInfo();
    return LoadImageList(BitmapForDpi(dpi.SnappedDpiX, ids), MulDiv(size, dpi.SnappedDpiX, 96));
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
    // Icons until the settings say otherwise. The selection stays shown without the focus: Delete, Properties and the
    // power commands act on it wherever the focus is (in the tree after a click on it).
    return (style & ~static_cast<DWORD>(LVS_TYPEMASK)) | LVS_SHOWSELALWAYS;
}

// ---- Initial update and settings

void CGavelinView::OnInitialUpdate()
{
    if (m_initialized) {
        DeleteAllItems();
        return;
    }
    CBaseListView::OnInitialUpdate();
    CListViewCtrl list = List();
    list.SetBkColor(RGB(255, 255, 255));
    LoadColumns();
    InsertColumns();
    SetImageLists();
    const DpiInfo& dpi = GetDpiInfo();
    list.SetIconSpacing(MulDiv(100, dpi.DpiX, 96), MulDiv(75, dpi.DpiY, 96));
    list.SetExtendedStyle(LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT);
    m_initialized = true;
    ApplySettings();

    if (!m_site.IsAutorun()) {
        m_site.RequestFirstListing();
        return;
    }
    // The start-up power-on first; then the program ends, unless it stays in the tray.
    RunStartupPowerOn([this] {
        if (m_site.GetConfig().StayTasktray) {
            m_site.RequestFirstListing();
        } else {
            m_site.CloseProgram();
        }
    });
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
    // Inserted left-aligned: the format of a header item only chooses the sort key.
    std::vector<ListViewColumn> columns;
    for (const CHeaderItem& column : m_columns) {
        columns.push_back({column.GetTitle(), static_cast<int>(column.Width), LVCFMT_LEFT});
    }
    List().InsertColumns(columns);
}

void CGavelinView::SetImageLists()
{
    static const UINT large[5] = {IDB_HOST_LARGE_96, IDB_HOST_LARGE_120, IDB_HOST_LARGE_144, IDB_HOST_LARGE_192,
                                  IDB_HOST_LARGE_240};
    static const UINT small[5] = {IDB_HOST_SMALL_96, IDB_HOST_SMALL_120, IDB_HOST_SMALL_144, IDB_HOST_SMALL_192,
                                  IDB_HOST_SMALL_240};
    List().SetImageList(LoadHostImages(large, 32), LVSIL_NORMAL);
    List().SetImageList(LoadHostImages(small, 16), LVSIL_SMALL);
}

void CGavelinView::ApplySettings()
{
    const CAppConfig& config = m_site.GetConfig();
    if (!config.SaveWindowPosition) return;
    List().SetViewType(config.HostListViewStyle == 0 ? LVS_ICON : LVS_REPORT);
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
    if (created) List().InsertGroup(id, group.Header);
    return id;
}

std::vector<std::wstring> CGavelinView::RowTexts(const CHost& host) const
{
    std::vector<std::wstring> texts;
    texts.reserve(m_columns.size());
    for (const CHeaderItem& column : m_columns) texts.push_back(HostCellText(host, column.Id));
    return texts;
}

void CGavelinView::SetItem(const CHost& host)
{
    auto data = std::make_unique<Row>();
    data->HostId = host.HostId;
    data->GroupId = AssignGroup(host);
    ListViewRow row;
    row.Texts = RowTexts(host);
    row.Image = HostImageIndex(host.PowerStatus);
    row.GroupId = data->GroupId;
    CListViewCtrl list = List();
    list.InsertRow(list.GetRowCount(), row, std::move(data));
}

void CGavelinView::UpdateItem(int row, const CHost& host)
{
    Row* data = RowData(row);
    if (!data) return;
    data->GroupId = AssignGroup(host);
    ListViewRow values;
    values.Texts = RowTexts(host);
    values.Image = HostImageIndex(host.PowerStatus);
    values.GroupId = data->GroupId;
    List().SetRow(row, values);
}

void CGavelinView::SetItems(const std::vector<CHost>& hosts)
{
    // What the status run handed over goes first, so that the rows end as the store's order of writes has them.
    ShowPendingHostStatus();
    CListViewCtrl list = List();
    list.SetRedraw(false);
    for (const CHost& host : hosts) SetItem(host);
    if (m_sortColumn != -1) SortItems();
    if (!IsSorted()) MapStatusRows();
    if (m_groupingMode != kGroupingNone) ApplyGroupingSettings();
    list.SetRedraw(true);
    UpdateWindow(m_hWnd);
}

void CGavelinView::UpdateItems(const HostRowMap& rows, const std::vector<CHost>& hosts)
{
    ShowPendingHostStatus();
    CListViewCtrl list = List();
    list.SetRedraw(false);
    for (const CHost& host : hosts) {
        auto found = rows.find(host.HostId);
        if (found != rows.end()) UpdateItem(found->second, host);
    }
    list.SetRedraw(true);
    UpdateWindow(m_hWnd);
}

void CGavelinView::DeleteAllItems()
{
    // The rows are gone; a fill after this reads what the run wrote from the store.
    if (m_statusRepaint) CancelAfter(m_statusRepaint);
    m_statusRepaint = 0;
    m_pendingRows.clear();
    CListViewCtrl list = List();
    list.DeleteAllRows();
    m_groups.Clear();
    list.RemoveAllGroups();
    UpdateWindow(m_hWnd);
}

void CGavelinView::GetSelectedItems(HostRowMap& rows) const
{
    for (int row : List().GetSelectedRows()) {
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
    for (int row = 0, count = List().GetRowCount(); row < count; ++row) {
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

void CGavelinView::SortItems()
{
    // A sort reads the rows' texts: the statuses handed over count.
    ShowPendingHostStatus();
    if (IsSorted()) {
        const CHeaderItem& column = m_columns[m_sortColumn];
        CListViewCtrl list = List();
        int count = list.GetRowCount();
        std::vector<std::wstring> keys(count);
        std::vector<Row*> rows(count);
        for (int row = 0; row < count; ++row) {
            rows[row] = RowData(row);
            keys[row] = HostSortKey(list.GetCellText(row, m_sortColumn), column.GetFormat());
        }
        std::vector<int> ranks = RankSortKeys(keys);
        for (int row = 0; row < count; ++row) {
            if (rows[row]) rows[row]->SortRank = ranks[row];
        }
        // The rows' ranks were taken from their sort keys just before: one comparison of keys per row, not per pair.
        const bool ascending = column.Ascending != FALSE;
        auto byRank = [ascending](const Row& first, const Row& second) {
            int order = first.SortRank - second.SortRank;
            return ascending ? order : -order;
        };
        list.SortRowsByData<Row>(byRank);
        list.SetSortArrow(m_sortColumn, ascending);
        MapStatusRows();
    }
    SaveSortSettings();
}

void CGavelinView::SaveSortSettings()
{
    CAppConfig& config = m_site.GetConfig();
    config.HostListViewSortItemIndex = m_sortColumn;
    if (IsSorted()) {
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
    List().EnableGroupView(m_groupViewEnabled);
    List().SortGroups(&CompareGroups, this);
    CAppConfig& config = m_site.GetConfig();
    config.HostListViewGroupingCustomSortKey = m_groupingCustomKey;
    config.HostListViewGroupingGroupSortItem = m_groupingMode;
    config.HostListViewGroupingSortOrderAscent = m_groupingAscending ? 1 : 0;
}

// ---- Window housekeeping

void CGavelinView::OnDividerDoubleClick(int index)
{
    List().SetColumnWidth(index, LVSCW_AUTOSIZE);
    List().FitLastColumn();
}

void CGavelinView::OnDestroy()
{
    // A refresh still running is not written any more: its threads are stopped before the window goes.
    if (m_hostInfoRun) {
        m_hostInfoRun->Cancel();
        m_hostInfoRun.reset();
    }
    m_hostInfoWrites.reset();
    DeleteAllItems();
    CAppConfig& config = m_site.GetConfig();
    if (config.SaveWindowPosition) {
        config.HostListViewStyle = static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)) & 1;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            int width = 0;
            if (!List().GetColumnWidth(static_cast<int>(i), width)) break;
            m_columns[i].Width = static_cast<DWORD>(width);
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

void CGavelinView::RunStartupPowerOn(std::function<void()> then)
{
    CWaitCursor wait;
    // A run still waiting for its delay is replaced; what was to follow it follows this one.
    if (m_startupRun) CancelAfter(m_startupRun);
    m_startupRun = 0;
    if (then) m_afterStartupRun = std::move(then);
    const CAppConfig& config = m_site.GetConfig();
    CGavelinDB* store = m_site.GetStore();
    std::vector<CHost> hosts;
    HRESULT hr = store ? store->GetHostsByGroupMask(config.LogonLinkedActionGroupPowerOn, hosts)
                       : E_DATABASE_NOT_AVAILABLE;
    if (FAILED(hr)) {
        ReportReadFailure(hr);
        FinishStartupRun();
        return;
    }
    auto run = [this, hosts = std::move(hosts)] {
        m_startupRun = 0;
        RunModal(ActionTypePowerOn, hosts, nullptr, m_site.GetConfig().IgnoreError != 0);
        FinishStartupRun();
    };
    if (config.AutorunDelay == 0) {
        run();
        return;
    }
    // The hosts' networks may need the time after a start or a resume. The window goes on answering meanwhile.
    m_startupRun = m_site.Delay(*this, config.AutorunDelay * 1000, std::move(run));
}

void CGavelinView::FinishStartupRun()
{
    std::function<void()> next = std::move(m_afterStartupRun);
    m_afterStartupRun = nullptr;
    if (next) next();
}

void CGavelinView::OnResumed()
{
    if (m_site.GetConfig().LogonLinkedActionByWakeup) RunStartupPowerOn();
}

void CGavelinView::OnSettingsChanged()
{
    ApplySettings();
    Refresh();
}

void CGavelinView::RunGroupCommand(UINT id)
{
    OnPowerCommand(id);
}

// Each row the run rewrites repaints its part of the list, and under Wine asks the window system to, whether or not
// the row is in sight: with ten thousand rows listed that cost the run's passes more than their store writes. So the
// statuses wait here and reach the rows a burst at a time, with the list's drawing off, and the list is repainted
// once for each burst.
DWORD CGavelinView::s_statusRepaintMs = 150;

void CGavelinView::ShowHostStatus(const std::vector<HostCheckResult>& results)
{
    for (const HostCheckResult& result : results) {
        if (!result.WritesStatus()) continue;
        PendingRow pending;
        pending.Status = result;
        pending.Status.AssetProperties.clear();
        m_pendingRows.push_back(std::move(pending));
    }
    ShowStatusBurst();
}

void CGavelinView::ShowHostAssets(const std::vector<GUID>& hostIds)
{
    // Only the listed hosts are read (the run goes over every host, the list may show one folder), and they are read
    // now, right after their write: a status of the same host handed over later shows over the record.
    if (List().GetRowCount() != m_statusRowCount) MapStatusRows();
    std::vector<GUID> listed;
    for (const GUID& id : hostIds) {
        if (m_statusRows.count(id)) listed.push_back(id);
    }
    CGavelinDB* store = m_site.GetStore();
    std::vector<CHost> hosts;
    if (listed.empty() || !store ||
        FAILED(store->GetHostsByIds(listed, hosts, HostParts::Key | HostParts::Asset, MissingHosts::Skip))) {
        return;
    }
    for (CHost& host : hosts) {
        PendingRow pending;
        pending.Status.HostId = host.HostId;
        pending.Host = std::make_unique<CHost>(std::move(host));
        m_pendingRows.push_back(std::move(pending));
    }
    ShowStatusBurst();
}

void CGavelinView::ShowStatusBurst()
{
    if (m_pendingRows.empty()) return;
    const DWORD since = GetTickCount() - m_statusShownAt;
    if (!m_statusShown || since >= s_statusRepaintMs) {
        ShowPendingHostStatus();
        return;
    }
    // The rest of the run's statuses may be long in coming: the last ones show on their own.
    if (!m_statusRepaint) {
        m_statusRepaint = After(s_statusRepaintMs - since, [this] {
            m_statusRepaint = 0;
            ShowPendingHostStatus();
        });
    }
    if (!m_statusRepaint) ShowPendingHostStatus();
}

void CGavelinView::ShowPendingHostStatus()
{
    if (m_statusRepaint) CancelAfter(m_statusRepaint);
    m_statusRepaint = 0;
    if (m_pendingRows.empty()) return;
    const std::vector<PendingRow> pending = std::move(m_pendingRows);
    m_pendingRows.clear();
    m_statusShownAt = GetTickCount();
    m_statusShown = true;
    // The rows are looked up by host in the map made after the last fill or sort, made again here only when rows were
    // added or deleted since or a row no longer holds the host the map says.
    CListViewCtrl list = List();
    bool mapped = false;
    auto mapRows = [&] {
        MapStatusRows();
        mapped = true;
    };
    if (list.GetRowCount() != m_statusRowCount) mapRows();
    bool drawingOff = false;
    CHost shown;
    for (const PendingRow& change : pending) {
        const HostCheckResult& status = change.Status;
        auto found = m_statusRows.find(status.HostId);
        if (found == m_statusRows.end()) continue;
        const Row* data = RowData(found->second);
        if (!data || !GuidEquals(data->HostId, status.HostId)) {
            if (mapped) continue;
            mapRows();
            found = m_statusRows.find(status.HostId);
            if (found == m_statusRows.end()) continue;
        }
        if (!drawingOff) {
            list.SetRedraw(false);
            drawingOff = true;
        }
        const int row = found->second;
        if (change.Host) {
            UpdateItem(row, *change.Host);
            continue;
        }
        // The run writes these values alone, each only when its check found it out; the row's other texts stay as
        // listed (an address the user changed meanwhile among them).
        shown.IPAddress = status.IPAddress;
        shown.BroadcastAddress = status.BroadcastAddress;
        shown.PowerStatus = status.PowerStatus;
        for (size_t column = 0; column < m_columns.size(); ++column) {
            const DWORD id = m_columns[column].Id;
            if ((id == HostColumnIPAddress && status.WritesIPAddress) ||
                (id == HostColumnBroadcastAddress && status.WritesBroadcastAddress) ||
                (id == HostColumnPowerStatus && status.WritesPowerStatus)) {
                list.SetCellText(row, static_cast<int>(column), HostCellText(shown, id));
            }
        }
        if (!status.WritesPowerStatus) continue;
        LVITEMW item = {};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iImage = HostImageIndex(status.PowerStatus);
        SendMessageW(m_hWnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // One repaint of the list for the whole burst.
    if (drawingOff) list.SetRedraw(true);
}

void CGavelinView::MapStatusRows()
{
    m_statusRows.clear();
    const int count = List().GetRowCount();
    for (int row = 0; row < count; ++row) {
        if (const Row* data = RowData(row)) m_statusRows[data->HostId] = row;
    }
    m_statusRowCount = count;
}

// The frame waits for the linked actions inside a message the system sent it (a suspend query, the end of the
// session) or on its own expiring shutdown timer, and the computer waits with it. Each host's call has deadlines of
// its own (the agent client gives up a step after 5 seconds), so two minutes let the workers get through several
// rounds of hosts that do not answer; a plug-in that hangs beyond that must not keep the computer from sleeping or
// shutting down.
const DWORD CGavelinView::kLinkedActionsBoundMs = 2 * 60 * 1000;

void CGavelinView::RunLinkedActions(LPARAM trigger)
{
    CWaitCursor wait;
    const CAppConfig& config = m_site.GetConfig();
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
        m_site.LinkedActionsDone(trigger);
        After(0, [this, hr] { ReportReadFailure(hr); });
        return;
    }
    std::unique_ptr<CActionManager> manager = m_site.CreateActionManager();
    if (manager) {
        manager->AddAction(ActionTypeShutdown, powerOff, nullptr);
        manager->AddAction(ActionTypeSuspend, suspend, nullptr);
        manager->AddAction(ActionTypeHibernate, hibernate, nullptr);
        if (SUCCEEDED(manager->Start()) && FAILED(manager->Wait(m_linkedActionsBoundMs))) {
            manager->Cancel();
            KeepUntilEnded(std::move(manager));
        }
    }
    m_site.LinkedActionsDone(trigger);
}

void CGavelinView::KeepUntilEnded(std::unique_ptr<CActionManager> run)
{
    m_cancelledRuns.push_back(std::move(run));
    if (m_cancelledRuns.size() == 1) After(kCancelledRunPollMs, [this] { ReleaseEndedRuns(); });
}

void CGavelinView::ReleaseEndedRuns()
{
    // Destroying a manager waits for its threads: only those that have ended go.
    auto ended = std::remove_if(m_cancelledRuns.begin(), m_cancelledRuns.end(),
                                [](const std::unique_ptr<CActionManager>& run) { return !run->IsRunning(); });
    m_cancelledRuns.erase(ended, m_cancelledRuns.end());
    if (!m_cancelledRuns.empty()) After(kCancelledRunPollMs, [this] { ReleaseEndedRuns(); });
}

// ---- Commands

const CCommandTableBase* CGavelinView::GetCommandTable() const
{
    using V = CGavelinView;
    static const CCommandTable<V> table = {
        {ID_VIEW_REFRESH, &V::OnRefresh},
        {ID_VIEW_REFRESH_HOSTS, &V::OnRefreshHosts},
        {ID_VIEW_CHANGE_STYLE, &V::OnChangeStyle},
        {CommandRange{ID_VIEW_LARGEICON, ID_VIEW_SMALLICON}, &V::OnListStyle, &V::IsEnabledByRule, &V::IsListStyle,
         CheckMark::Radio},
        {ID_EDIT_SELECT_ALL, &V::OnSelectAll},
        {ID_EDIT_INVERT_SELECTION, &V::OnInvertSelection},
        {ID_SORT_BY_NAME, &V::OnSortBy<HostColumnDisplayName>, &V::IsEnabledByRule,
         &V::IsSortedBy<HostColumnDisplayName>, CheckMark::Radio},
        {ID_SORT_BY_HOST_NAME, &V::OnSortBy<HostColumnHostName>, &V::IsEnabledByRule,
         &V::IsSortedBy<HostColumnHostName>, CheckMark::Radio},
        {ID_SORT_BY_IP_ADDRESS, &V::OnSortBy<HostColumnIPAddress>, &V::IsEnabledByRule,
         &V::IsSortedBy<HostColumnIPAddress>, CheckMark::Radio},
        {ID_SORT_BY_BROADCAST_ADDRESS, &V::OnSortBy<HostColumnBroadcastAddress>, &V::IsEnabledByRule,
         &V::IsSortedBy<HostColumnBroadcastAddress>, CheckMark::Radio},
        {ID_SORT_BY_MAC_ADDRESS, &V::OnSortBy<HostColumnMacAddress>, &V::IsEnabledByRule,
         &V::IsSortedBy<HostColumnMacAddress>, CheckMark::Radio},
        {ID_SORT_BY_STATE, &V::OnSortBy<HostColumnPowerStatus>, &V::IsEnabledByRule,
         &V::IsSortedBy<HostColumnPowerStatus>, CheckMark::Radio},
        {ID_SORT_BY_GROUP, &V::OnSortBy<HostColumnGroups>, &V::IsEnabledByRule, &V::IsSortedBy<HostColumnGroups>,
         CheckMark::Radio},
        {ID_SORT_BY_COMMENT, &V::OnSortBy<HostColumnComment>, &V::IsEnabledByRule,
         &V::IsSortedBy<HostColumnComment>, CheckMark::Radio},
        {CommandRange{ID_SORT_ASCENDING, ID_SORT_DESCENDING}, &V::OnSortOrder, &V::IsEnabledByRule, &V::IsSortOrder,
         CheckMark::Radio},
        {ID_GROUPING_BY_ASSET, &V::OnGroupByAsset, &V::IsEnabledByRule, &V::IsGroupingMode<kGroupingByAsset>,
         CheckMark::Radio},
        {ID_GROUPING_NONE, &V::OnGroupingNone, &V::IsEnabledByRule, &V::IsGroupingMode<kGroupingNone>,
         CheckMark::Radio},
        {ID_GROUPING_BY_ITEM, &V::OnGroupByItem, &V::IsEnabledByRule, &V::IsGroupingMode<kGroupingByAssetItem>,
         CheckMark::Radio},
        {CommandRange{ID_GROUPING_ASCENDING, ID_GROUPING_DESCENDING}, &V::OnGroupingOrder, &V::IsEnabledByRule,
         &V::IsGroupingOrder, CheckMark::Radio},
        // The power commands for the selected rows need a selection; those for a group or every group (the rest of
        // each range) stay enabled, on an empty list too.
        {ID_POWER_ON_SELECTED, &V::OnPowerCommand, &V::IsEnabledByRule},
        {ID_POWER_OFF_SELECTED, &V::OnPowerCommand, &V::IsEnabledByRule},
        {ID_REBOOT_SELECTED, &V::OnPowerCommand, &V::IsEnabledByRule},
        {ID_LOGOFF_SELECTED, &V::OnPowerCommand, &V::IsEnabledByRule},
        {ID_SUSPEND_SELECTED, &V::OnPowerCommand, &V::IsEnabledByRule},
        {ID_HIBERNATE_SELECTED, &V::OnPowerCommand, &V::IsEnabledByRule},
        {CommandRange{kPowerCommandFirst, kPowerCommandLast}, &V::OnPowerCommand},
        {ID_HOST_NEW, &V::OnNewHost, &V::IsEnabledByRule},
        {ID_HOST_DUPLICATE, &V::OnDuplicateHost, &V::IsEnabledByRule},
        {ID_HOST_PROPERTIES, &V::OnHostProperties, &V::IsEnabledByRule},
        {ID_HOST_DELETE, &V::OnDeleteHosts, &V::IsEnabledByRule},
        {ID_SEND_MESSAGE, &V::OnSendMessage, &V::IsEnabledByRule},
        {ID_RUN_PROGRAM, &V::OnRunProgram, &V::IsEnabledByRule},
        {CommandRange{ID_EXTERNAL_PROGRAM_FIRST, ID_EXTERNAL_PROGRAM_LAST}, &V::OnExternalProgram},
        {ID_HOST_REFRESH_INFO, &V::OnRefreshHostInfo, &V::IsHostInfoRefreshEnabled},
        {ID_HOST_UPDATE_ASSET, &V::OnUpdateAssetInfo, &V::IsEnabledByRule},
        {ID_HOST_MOVE_TO_FOLDER, &V::OnMoveToFolder, &V::IsEnabledByRule},
        {ID_DROP_HOSTS, &V::OnDropHosts},
    };
    return &table;
}

void CGavelinView::OnChangeStyle(UINT)
{
    List().SetViewType(List().GetViewType() == LVS_REPORT ? LVS_ICON : LVS_REPORT);
}

void CGavelinView::OnListStyle(UINT id)
{
    List().SetViewType(id - ID_VIEW_LARGEICON);
}

void CGavelinView::OnSelectAll(UINT)
{
    List().SelectAll();
}

void CGavelinView::OnInvertSelection(UINT)
{
    List().InvertSelection();
}

template <DWORD ColumnId>
void CGavelinView::OnSortBy(UINT)
{
    SortById(ColumnId);
}

void CGavelinView::OnSortOrder(UINT id)
{
    if (!IsSorted()) return;
    m_columns[m_sortColumn].Ascending = id == ID_SORT_ASCENDING ? TRUE : FALSE;
    SortItems();
}

void CGavelinView::OnGroupByAsset(UINT)
{
    m_groupingMode = kGroupingByAsset;
    Refresh();
    ApplyGroupingSettings();
}

void CGavelinView::OnGroupingNone(UINT)
{
    m_groupingMode = kGroupingNone;
    ApplyGroupingSettings();
}

void CGavelinView::OnGroupByItem(UINT)
{
    CGroupingItemSelectDlg dialog(m_site.GetAssetMaster(), m_hWnd);
    dialog.m_keyId = m_groupingCustomKey;
    if (dialog.DoModal() != IDOK) return;
    m_groupingMode = kGroupingByAssetItem;
    m_groupingCustomKey = dialog.GetResultText();
    Refresh();
    ApplyGroupingSettings();
}

void CGavelinView::OnGroupingOrder(UINT id)
{
    m_groupingAscending = id == ID_GROUPING_ASCENDING ? TRUE : FALSE;
    ApplyGroupingSettings();
}

HostCommandContext CGavelinView::GetCommandContext() const
{
    HostCommandContext context;
    context.SelectedRows = List().GetSelectedCount();
    GUID nodeId = GUID_NULL;
    if (!m_site.GetSelectedTreeNode(context.NodeKind, nodeId)) context.NodeKind = 0;
    context.GroupingMode = m_groupingMode;
    return context;
}

bool CGavelinView::IsEnabledByRule(UINT id) const
{
    bool enabled = true;
    GetHostCommandEnabled(id, GetCommandContext(), enabled);
    return enabled;
}

bool CGavelinView::IsListStyle(UINT id) const
{
    return List().GetViewType() == id - ID_VIEW_LARGEICON;
}

template <DWORD ColumnId>
bool CGavelinView::IsSortedBy(UINT) const
{
    return IsSorted() && m_columns[m_sortColumn].Id == ColumnId;
}

bool CGavelinView::IsSortOrder(UINT id) const
{
    return IsSorted() && (m_columns[m_sortColumn].Ascending != FALSE) == (id == ID_SORT_ASCENDING);
}

template <DWORD Mode>
bool CGavelinView::IsGroupingMode(UINT) const
{
    return m_groupingMode == Mode;
}

bool CGavelinView::IsGroupingOrder(UINT id) const
{
    return m_groupingMode != kGroupingNone && (m_groupingAscending != FALSE) == (id == ID_GROUPING_ASCENDING);
}

void CGavelinView::OnContextMenu(POINT point)
{
    ScopedMenu menu(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_HOST_CONTEXT_MENU)));
    if (!menu) return;
    HMENU popup = GetSubMenu(menu.Get(), 0);
    if (!popup) return;
    ShowContextMenu(popup);
    // Owned by the frame, so that the items' states and the chosen command go through its routing.
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, point.x, point.y, 0, GetParent(m_hWnd),
                   nullptr);
}

// ---- Host editing

bool RunHostSheet(CGavelinViewSite& site, HWND parent, std::vector<CHost>& hosts, bool showHostValues,
                  UINT captionId)
{
    HostSheetContext context;
    context.Store = site.GetStore();
    context.CurrentFolderId = site.GetCurrentFolderId();
    context.Plugins = &site.GetPlugins();
    context.AssetMaster = &site.GetAssetMaster();
    // The asset page links to another host's asset record: the host is chosen in the host choice dialog.
    context.ChooseHost = [&site](HWND owner, GUID& hostId) {
        CGavelinHostSelectDlg choice(&site.GetTreeDataSource(), owner);
        if (choice.DoModal() != IDOK) return false;
        hostId = choice.GetSelectedId();
        return true;
    };
    // The sheet and its pages show the general page's font, whatever the system's sheet font is.
    std::wstring faceName;
    WORD pointSize = 0;
    CHostPropertySheet::GetTemplateFont(IDD_HOST_GENERAL, faceName, pointSize);
    CHostPropertySheet sheet(hosts, showHostValues ? TRUE : FALSE, captionId, parent, context, faceName, pointSize);
    return sheet.DoModal() == IDOK;
}

bool EditHostsUntilStored(CGavelinViewSite& site, HWND parent, std::vector<CHost>& hosts)
{
    return EditUntilStored([&] { return RunHostSheet(site, parent, hosts, true, IDS_HOST_PROPERTIES); },
                           [&] {
                               CWaitCursor wait;
                               CGavelinDB* store = site.GetStore();
                               return store ? store->UpdateHosts(hosts) : E_DATABASE_NOT_AVAILABLE;
                           },
                           [&](HRESULT hr) { ShowErrorMessage(parent, kUpdateFailureMessage, hr); });
}

bool CGavelinView::RunHostSheet(std::vector<CHost>& hosts, bool showHostValues, UINT captionId)
{
    return ::RunHostSheet(m_site, m_hWnd, hosts, showHostValues, captionId);
}

bool CGavelinView::ReadSelectedHosts(HostRowMap& rows, std::vector<CHost>& hosts)
{
    GetSelectedItems(rows);
    std::vector<GUID> ids;
    GetItemHostIds(rows, ids);
    CGavelinDB* store = m_site.GetStore();
    HRESULT hr = store ? store->GetHostsByIds(ids, hosts) : E_DATABASE_NOT_AVAILABLE;
    if (FAILED(hr)) {
        ReportReadFailure(hr);
        return false;
    }
    return true;
}

void CGavelinView::CreateHost(std::vector<CHost>& hosts, bool showHostValues)
{
    bool shown = showHostValues;
    const bool added = EditUntilStored(
        [&] {
            // Opened again after a refusal, the sheet shows what was typed, folder included.
            const bool confirmed = RunHostSheet(hosts, shown, IDS_CREATE_HOST);
            shown = true;
            return confirmed;
        },
        [&] {
            CGavelinDB* store = m_site.GetStore();
            return store ? store->AddHost(hosts[0]) : E_DATABASE_NOT_AVAILABLE;
        },
        [&](HRESULT hr) { ShowErrorMessage(m_hWnd, kCreateFailureMessage, hr); });
    if (added) SetItems({hosts[0]});
}

void CGavelinView::OnNewHost(UINT)
{
    std::vector<CHost> hosts(1);
    CreateHost(hosts, false);
}

void CGavelinView::OnDuplicateHost(UINT)
{
    HostRowMap rows;
    std::vector<CHost> hosts;
    if (!ReadSelectedHosts(rows, hosts)) return;
    // The row's host is gone from the store (another program deleted it): there is nothing to copy.
    if (hosts.empty()) {
        ReportReadFailure(HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
        return;
    }
    std::vector<CHost> copy{DuplicateHostRecord(hosts[0])};
    CreateHost(copy, true);
}

void CGavelinView::OnHostProperties(UINT)
{
    HostRowMap rows;
    std::vector<CHost> hosts;
    if (List().GetSelectedCount() == 0 || !ReadSelectedHosts(rows, hosts) || hosts.empty()) return;
    if (!EditHostsUntilStored(m_site, m_hWnd, hosts)) return;
    UpdateItems(rows, hosts);
}

void CGavelinView::OnDeleteHosts(UINT)
{
    HostRowMap rows;
    GetSelectedItems(rows);
    if (rows.empty()) return;
    std::vector<GUID> ids;
    GetItemHostIds(rows, ids);
    if (AppMessageBox(m_hWnd, IDS_DELETE_HOSTS_QUESTION, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    CWaitCursor wait;
    CGavelinDB* store = m_site.GetStore();
    HRESULT hr = store ? store->DeleteHosts(ids) : E_DATABASE_NOT_AVAILABLE;
    if (FAILED(hr)) {
        ShowErrorMessage(m_hWnd, kDeleteFailureMessage, hr);
        // The store may have deleted some of them before it failed: the list shows what it holds now.
        if (store) Refresh();
        return;
    }
    DeleteRows(rows);
}

void CGavelinView::DeleteRows(const HostRowMap& rows)
{
    ShowPendingHostStatus();
    std::vector<int> numbers;
    for (const auto& entry : rows) numbers.push_back(entry.second);
    CListViewCtrl list = List();
    list.SetRedraw(false);
    for (int row : RowsToDelete(numbers)) list.DeleteRow(row);
    list.SetRedraw(true);
    UpdateWindow(m_hWnd);
}

void CGavelinView::OnMoveToFolder(UINT)
{
    if (List().GetSelectedCount() == 0) return;
    CGavelinFolderSelectDlg choice(&m_site.GetTreeDataSource(), m_hWnd);
    if (choice.DoModal() != IDOK) return;
    MoveSelectedHosts(choice.GetSelectedId());
}

void CGavelinView::OnDropHosts(UINT)
{
    // The drop target took the drop on the main window's tree; the target is its drop-highlighted node.
    DWORD kind = 0;
    GUID id = GUID_NULL;
    if (!m_site.GetDropTreeNode(kind, id)) return;
    if (kind != HostListNodeFoldersRoot && kind != HostListNodeFolder) return;
    MoveSelectedHosts(kind == HostListNodeFoldersRoot ? GUID_NULL : id);
}

void CGavelinView::MoveSelectedHosts(const GUID& folderId)
{
    HostRowMap rows;
    std::vector<CHost> hosts;
    if (!ReadSelectedHosts(rows, hosts) || hosts.empty()) return;
    for (CHost& host : hosts) host.FolderId = folderId;
    CWaitCursor wait;
    CGavelinDB* store = m_site.GetStore();
    HRESULT hr = store ? store->UpdateHosts(hosts) : E_DATABASE_NOT_AVAILABLE;
    if (FAILED(hr)) {
        ShowErrorMessage(m_hWnd, kMoveFailureMessage, hr);
        // The hosts before the one refused have moved: the list shows what the store holds now.
        if (!store) return;
    }
    Refresh();
}

void CGavelinView::OnBeginDrag()
{
    // The block only marks the kind of drag; the drop takes the hosts from the list's selected rows.
    RunSingleFormatDrag(HostListClipboardFormat(), std::vector<BYTE>(4, 0), DROPEFFECT_MOVE);
}

// ---- Messages

bool CGavelinView::OnReflectedMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result)
{
    if (message != WM_NOTIFY) return false;
    switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
    case NM_CUSTOMDRAW:
        result = CDRF_DODEFAULT;
        return true;
    case NM_DBLCLK:
        OnHostProperties(ID_HOST_PROPERTIES);
        result = 0;
        return true;
    case LVN_BEGINDRAG:
        OnBeginDrag();
        result = 0;
        return true;
    default:
        return false;
    }
}

LRESULT CGavelinView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_SIZE: {
        LRESULT result = CBaseListView::WindowProc(message, wParam, lParam);
        // Posted: the last column is fitted once the list has taken its new size.
        PostMessageW(m_hWnd, WM_FIT_LAST_COLUMN, wParam, lParam);
        return result;
    }
    case WM_FIT_LAST_COLUMN:
        List().FitLastColumn();
        return 0;
    case WM_CONTEXTMENU:
        OnContextMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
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
