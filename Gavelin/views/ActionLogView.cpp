/*
 * Shows the action log in an owner-data report list, where the list stores only a row count and
 * m_records holds the data, with row index equal to record index. Refresh reads every record
 * through the site into m_records and sets the count. The list then asks OnGetDispInfo, reached
 * through OnReflectedMessage, for each cell's text and image, which the ActionLogViewRules
 * functions build. Commands from the static table copy, select all, clear the log files and
 * re-read them, or open the host sheet of the distinct hosts behind the selection. The list's
 * count must drop to zero before m_records is emptied.
 */
#include "ActionLogView.h"

#include "ActionDlg.h"
#include "ActionLogViewRules.h"
#include "GavelinView.h"
#include "res/Resource.h"

#include "dialogs/ErrorMessageBox.h"

#include "ui/CommandTable.h"
#include "ui/DpiInfo.h"
#include "ui/FrameWnd.h"
#include "ui/GuiApp.h"

#include "config/AppConfig.h"
#include "engine/ActionLogFileWriter.h"
#include "engine/ActionLogReader.h"
#include "model/LogFolder.h"
#include "model/ResultCodes.h"
#include "store/GavelinDB.h"

#include "base/Clipboard.h"
#include "base/Guid.h"
#include "base/ResourceString.h"
#include "base/ScopedGdi.h"

#include <commctrl.h>
#include <windowsx.h>

#include <set>

namespace {

// Message ids passed to ShowErrorMessage when reading the log, clearing it or reading the selected
// hosts fails.
constexpr UINT kReadFailureMessage = 13042;
constexpr UINT kClearFailureMessage = 13043;
constexpr UINT kHostReadFailureMessage = 13021;
// Node kind that, together with kLogFolderId, identifies the tree's action log node in Refresh.
constexpr DWORD kLogEntryNodeKind = 11;

}  // namespace

std::wstring CActionLogView::CHeaderItem::GetTitle() const
{
    // Title strings follow field-number order from IDS_LOG_COLUMN_FIRST, so the state column
    // (field 6) loads IDS_LOG_COLUMN_FIRST + 6.
    return LoadResourceString(IDS_LOG_COLUMN_FIRST + Id);
}

// The site is held by reference and must outlive the view.
CActionLogView::CActionLogView(CGavelinViewSite& site) : m_site(site) {}

CActionLogView::~CActionLogView()
{
    // Runs while m_records still exists, so WindowProc's WM_DESTROY branch can zero the list's
    // count before the records go.
    DestroyWindow();
}

DWORD CActionLogView::PreCreateWindow(DWORD style)
{
    // Strips any other view mode from the style and forces report mode with owner data, so the
    // control keeps no text of its own.
    return (style & ~static_cast<DWORD>(LVS_TYPEMASK)) | LVS_REPORT | LVS_OWNERDATA;
}

void CActionLogView::OnInitialUpdate()
{
    // Later calls only empty the rows, so columns, images and header style are set up exactly
    // once.
    if (m_initialized) {
        DeleteAllItems();
        return;
    }
    CBaseListView::OnInitialUpdate();
    CListViewCtrl list = List();
    std::vector<ListViewColumn> columns;
    for (const ActionLogColumn& column : kActionLogColumns) {
        // m_columns mirrors the list's columns index for index, and OnGetDispInfo looks up
        // iSubItem in it.
        m_columns.emplace_back(column.Id, static_cast<DWORD>(ScaleByDpi(column.Width96)));
        columns.push_back({m_columns.back().GetTitle(), static_cast<int>(m_columns.back().Width), LVCFMT_LEFT});
    }
    list.InsertColumns(columns);
    // Small images are the action state strip that ActionLogRowImage indexes.
    list.SetImageList(LoadActionStateImages(), LVSIL_SMALL);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // The rows stay newest first: a click on a column header does nothing.
    HWND header = list.GetHeader();
    // Without HDS_BUTTONS the header items do not act as buttons; WindowProc also swallows
    // HDN_ITEMCLICK.
    SetWindowLongPtrW(header, GWL_STYLE, GetWindowLongPtrW(header, GWL_STYLE) & ~static_cast<LONG_PTR>(HDS_BUTTONS));
    m_initialized = true;
}

void CActionLogView::DeleteAllItems()
{
    // The list forgets its rows before the records they stand for go.
    List().DeleteAllRows();
    // shrink_to_fit frees the memory of a large log as well as its contents.
    m_records.clear();
    m_records.shrink_to_fit();
    UpdateStatusText();
}

void CActionLogView::Refresh()
{
    DWORD kind = 0;
    GUID id = GUID_NULL;
    // If there is no selected node, the view keeps its rows; otherwise it is emptied first, so any
    // other node leaves it empty.
    if (!m_site.GetSelectedTreeNode(kind, id)) return;
    DeleteAllItems();
    if (kind != kLogEntryNodeKind || !GuidEquals(id, kLogFolderId)) return;
    // The null filter lets every record through.
    CActionLogReaderNullFilter all;
    std::vector<CActionLogRecord> records;
    HRESULT hr = m_site.ReadActionLog(records, all);
    // On failure the view stays empty, because DeleteAllItems has already run.
    if (FAILED(hr)) {
        ShowErrorMessage(GetAppMainWindow(), kReadFailureMessage, hr);
        return;
    }
    m_records = std::move(records);
    // NOINVALIDATEALL: the list repaints only the rows it needs and asks for their text again.
    List().SetItemCount(static_cast<int>(m_records.size()), LVSICF_NOINVALIDATEALL);
    UpdateStatusText();
}

bool CActionLogView::GetStatusText(std::wstring& text) const
{
    // After Refresh the row count equals m_records.size().
    text = FormatItemCountText(List().GetRowCount());
    return true;
}

void CActionLogView::UpdateStatusText()
{
    if (HWND frame = GetParent(m_hWnd)) PostMessageW(frame, WM_SETMESSAGESTRING, IDS_AFX_IDLE_MESSAGE, 0);
}

std::wstring CActionLogView::GetSelectedRowsText() const
{
    std::vector<DWORD> ids;
    // Copying uses the shown columns in their order, so fields without a column are never copied.
    for (const CHeaderItem& column : m_columns) ids.push_back(column.Id);
    return ActionLogRowsText(m_records, List().GetSelectedRows(), ids);
}

void CActionLogView::OnGetDispInfo(NMLVDISPINFOW& info) const
{
    LVITEMW& item = info.item;
    // Rows outside m_records get no answer, and the request is left as the list sent it.
    if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= m_records.size()) return;
    const CActionLogRecord& record = m_records[item.iItem];
    if (item.mask & LVIF_TEXT) {
        // A subitem with no entry in m_columns, as before OnInitialUpdate, gets an empty,
        // terminated string.
        const bool shown = item.iSubItem >= 0 && static_cast<size_t>(item.iSubItem) < m_columns.size();
        CopyTextToBuffer(shown ? ActionLogCellText(record, m_columns[item.iSubItem].Id) : std::wstring(),
                         item.pszText, item.cchTextMax);
    }
    if (item.mask & LVIF_IMAGE) item.iImage = ActionLogRowImage(record);
}

// ---- Commands

const CCommandTableBase* CActionLogView::GetCommandTable() const
{
    using V = CActionLogView;
    // One static table shared by every instance; a third entry is the enable test, so copy and
    // host properties are greyed when they have nothing to act on.
    static const CCommandTable<V> table = {
        {ID_VIEW_REFRESH, &V::OnRefresh},
        {ID_ACTION_LOG_CLEAR, &V::OnClearLog},
        {ID_LOG_COPY, &V::OnCopy, &V::HasSelection},
        {ID_LOG_SELECT_ALL, &V::OnSelectAll},
        {ID_LOG_HOST_PROPERTIES, &V::OnHostProperties, &V::CanShowHostProperties},
        // The main window's Ctrl+A.
        {ID_EDIT_SELECT_ALL, &V::OnSelectAll},
    };
    return &table;
}

void CActionLogView::OnClearLog(UINT)
{
    const CAppConfig& config = m_site.GetConfig();
    // The writer gets the output folder and the size limit from the settings.
    CActionLogFileWriter writer(config.LogOutputFolder.c_str(), config.ActionLogFileSizeLimitMB);
    HRESULT hr = writer.Clear();
    if (FAILED(hr)) {
        ShowErrorMessage(GetAppMainWindow(), kClearFailureMessage, hr);
        return;
    }
    // Only a successful clear re-reads; on failure the rows stay as they were.
    Refresh();
}

void CActionLogView::OnCopy(UINT)
{
    // Ctrl+C reaches this method from WindowProc without the table's enable test, hence this
    // check.
    if (List().GetSelectedCount() == 0) return;
    const HRESULT hr = CopyTextToClipboard(m_hWnd, GetSelectedRowsText());
    if (FAILED(hr)) ShowErrorMessage(m_hWnd, IDS_COPY_FAILED, hr);
}

void CActionLogView::OnSelectAll(UINT)
{
    List().SelectAll();
}

bool CActionLogView::HasSelection(UINT) const
{
    return List().GetSelectedCount() > 0;
}

// hr starts as S_OK, so false with S_OK means nothing usable is selected, while a failed hr means
// the store could not be used or read.
bool CActionLogView::ReadSelectedHosts(std::vector<CHost>& hosts, HRESULT& hr) const
{
    hr = S_OK;
    // Many rows of one host open its sheet once.
    std::set<GUID, GuidLess> distinct;
    for (int row : List().GetSelectedRows()) {
        if (row >= 0 && static_cast<size_t>(row) < m_records.size()) distinct.insert(m_records[row].HostId);
    }
    if (distinct.empty()) return false;
    CGavelinDB* store = m_site.GetStore();
    if (!store) {
        hr = E_DATABASE_NOT_AVAILABLE;
        return false;
    }
    // The result may hold fewer hosts than ids when some are no longer in the store.
    hr = store->GetHostsByIds(std::vector<GUID>(distinct.begin(), distinct.end()), hosts);
    return SUCCEEDED(hr);
}

bool CActionLogView::CanShowHostProperties(UINT) const
{
    // The command's state update calls this method, and the store is read only when rows are
    // selected.
    if (List().GetSelectedCount() == 0) return false;
    std::vector<CHost> hosts;
    HRESULT hr = S_OK;
    // Rows of hosts the store no longer holds have no sheet to show.
    return ReadSelectedHosts(hosts, hr) && !hosts.empty();
}

void CActionLogView::OnHostProperties(UINT)
{
    std::vector<CHost> hosts;
    HRESULT hr = S_OK;
    if (!ReadSelectedHosts(hosts, hr)) {
        // An empty selection, reported as false with S_OK, shows no message.
        if (FAILED(hr)) ShowErrorMessage(GetAppMainWindow(), kHostReadFailureMessage, hr);
        return;
    }
    // A sheet has at least one host to edit.
    if (!hosts.empty()) EditHostsUntilStored(m_site, m_hWnd, hosts);
}

void CActionLogView::OnContextMenu(POINT point)
{
    // ScopedMenu destroys the loaded menu on every return path.
    ScopedMenu menu(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_LOG_CONTEXT_MENU)));
    if (!menu) return;
    HMENU popup = GetSubMenu(menu.Get(), 0);
    if (!popup) return;
    // (-1,-1) is how WM_CONTEXTMENU reports a menu opened from the keyboard.
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: at the focused row, or at the list's corner.
        RECT row = {LVIR_BOUNDS};
        const int focused = static_cast<int>(SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                          LVNI_FOCUSED));
        // Client point (0,0), the list's top-left corner, is used when no row has focus.
        point = {0, 0};
        if (focused >= 0 && SendMessageW(m_hWnd, LVM_GETITEMRECT, focused, reinterpret_cast<LPARAM>(&row))) {
            // The menu opens at the bottom-left of the focused row.
            point = {row.left, row.bottom};
        }
        // TrackPopupMenu expects screen coordinates.
        ClientToScreen(m_hWnd, &point);
    }
    // Owned by the frame, so that the items' states and the chosen command go through its routing.
    TrackPopupMenu(popup, 0, point.x, point.y, 0, GetParent(m_hWnd), nullptr);
}

// ---- Messages

bool CActionLogView::OnReflectedMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result)
{
    // The parent reflects notifications here; only LVN_GETDISPINFOW is answered, and anything else
    // returns false for default handling.
    if (message != WM_NOTIFY) return false;
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->code == LVN_GETDISPINFOW) {
        OnGetDispInfo(*reinterpret_cast<NMLVDISPINFOW*>(lParam));
        result = 0;
        return true;
    }
    return false;
}

LRESULT CActionLogView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        // The list's rows go before the records they stand for.
        List().SetItemCount(0);
        m_records.clear();
        break;
    case WM_CONTEXTMENU:
        OnContextMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_KEYDOWN:
        // GetKeyState's high bit, which makes the value negative, means Ctrl is down right now.
        if (wParam == 'C' && GetKeyState(VK_CONTROL) < 0) {
            OnCopy(ID_LOG_COPY);
            return 0;
        }
        break;
    case WM_NOTIFY: {
        // The header's clicks: the rows keep their order.
        const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
        // Both the ANSI and the Unicode header click codes are swallowed.
        if (code == HDN_ITEMCLICKA || code == HDN_ITEMCLICKW) return 0;
        break;
    }
    default:
        break;
    }
    return CBaseListView::WindowProc(message, wParam, lParam);
}
