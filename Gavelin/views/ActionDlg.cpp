/*
 * Runs one action manager's job in a modal dialog and mirrors its progress in a status line, a
 * progress bar, the taskbar button and a list with one row per item. The manager reports events on
 * its own threads; they are queued and posted to the dialog, which drains them in bursts. Rows are
 * appended and refreshed in batches by messages the dialog posts to itself, so the message loop
 * keeps running during long runs. Once the run's end is reported and every row and the progress
 * show it, the dialog either closes itself or stays open with a warning until the user closes it.
 */
#include "ActionDlg.h"

#include "res/WindowMessages.h"
#include "res/Resource.h"

#include "engine/ActionManager.h"

#include "ui/DpiInfo.h"
#include "ui/GlyphBox.h"
#include "ui/GuiApp.h"
#include "ui/OemResources.h"
#include "ui/ScopedGdi.h"

#include "dialogs/ErrorMessageBox.h"

#include "base/ResourceString.h"
#include "base/Text.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <windowsx.h>

#include <ctime>

namespace {

// Six columns, one for each cell that RowTexts returns and in the same order. Their titles are
// consecutive string ids starting at IDS_ACTION_COLUMN_FIRST.
constexpr ListViewColumnSpec kColumns[] = {
    {IDS_ACTION_COLUMN_FIRST + 0, 75}, {IDS_ACTION_COLUMN_FIRST + 1, 95}, {IDS_ACTION_COLUMN_FIRST + 2, 90},
    {IDS_ACTION_COLUMN_FIRST + 3, 66}, {IDS_ACTION_COLUMN_FIRST + 4, 50}, {IDS_ACTION_COLUMN_FIRST + 5, 142},
};
// Rows appended per pass of the message loop while the list is filled.
constexpr UINT kFillBatch = 200;
// Posted to the dialog itself, so that the message loop gets a pass in between: the next batch of rows, and the rest
// of what the events changed.
constexpr UINT WM_ACTION_FILL_MORE = WM_ACTION_DLG_PRIVATE_FIRST + 0;
// Posted at most once at a time: m_refreshPosted is set while one is queued.
constexpr UINT WM_ACTION_REFRESH = WM_ACTION_DLG_PRIVATE_FIRST + 1;
// The run could not start.
constexpr UINT kRunNotStarted = 13044;

}  // namespace

// The snapped DPI picks the strip: 120, 144 and 192 each have their own bitmap, 240 and above
// share the largest, and any other value uses the 96 one. The image size is 16 pixels scaled by
// the DPI, so 144 gives MulDiv(16, 144, 96) = 24.
ScopedImageList LoadActionStateImages()
{
    const int dpi = GetDpiInfo().SnappedDpiX;
    UINT bitmap = IDB_ACTION_STATE_96;
    switch (dpi) {
    case 120: bitmap = IDB_ACTION_STATE_120; break;
    case 144: bitmap = IDB_ACTION_STATE_144; break;
    case 192: bitmap = IDB_ACTION_STATE_192; break;
    default: bitmap = dpi >= 240 ? IDB_ACTION_STATE_240 : IDB_ACTION_STATE_96; break;
    }
    return LoadImageList(bitmap, MulDiv(16, dpi, 96));
}

// wcsftime returns 0 when the result and its terminator do not fit in the 128 characters, so an
// overlong result also gives an empty string.
std::wstring FormatActionTime(__int64 seconds, UINT formatId)
{
    time_t time = static_cast<time_t>(seconds);
    struct tm local = {};
    if (localtime_s(&local, &time) != 0) return std::wstring();
    std::wstring format = LoadResourceString(formatId);
    wchar_t buffer[128] = {};
    size_t length = wcsftime(buffer, 128, format.c_str(), &local);
    return std::wstring(buffer, length);
}

// A text id of 0 means the type has no text.
std::wstring GetActionTypeText(DWORD type)
{
    UINT id = GetActionTypeTextId(type);
    return id ? LoadResourceString(id) : std::wstring();
}

// A text id of 0 means the state has no text.
std::wstring GetActionStateText(DWORD state)
{
    UINT id = GetActionStateTextId(state);
    return id ? LoadResourceString(id) : std::wstring();
}

// ---- CActionDlgMinimizeButton

void CActionDlgMinimizeButton::SetToolTipText(const std::wstring& text)
{
    // One TOOLINFO, keyed by the button's own window (TTF_IDISHWND), is built for add, update and
    // delete alike, so each message finds the same tool.
    TOOLINFOW tool = {sizeof(tool)};
    tool.hwnd = GetParent(m_hWnd);
    tool.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
    tool.uFlags = TTF_IDISHWND;
    if (text.empty()) {
        // No tooltip window yet means nothing was ever added, so there is nothing to remove.
        if (!m_toolTip) return;
        if (m_toolAdded) SendMessageW(m_toolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        m_toolAdded = false;
        SendMessageW(m_toolTip, TTM_ACTIVATE, FALSE, 0);
        return;
    }
    if (!m_toolTip) {
        // Created lazily on the first non-empty text, with the dialog as its owner.
        m_toolTip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, GetParent(m_hWnd), nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        if (!m_toolTip) return;
    }
    // lpszText needs a mutable pointer, so a local copy supplies it.
    std::wstring buffer = text;
    tool.lpszText = buffer.data();
    if (!m_toolAdded) {
        // m_toolAdded is set only when the add succeeds, so a failed add is tried again on the
        // next call.
        m_toolAdded = SendMessageW(m_toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE;
    } else {
        SendMessageW(m_toolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    SendMessageW(m_toolTip, TTM_ACTIVATE, TRUE, 0);
}

LRESULT CActionDlgMinimizeButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The tool is not subclassed, so the tooltip learns of the mouse only through these relayed
    // messages.
    if (m_toolTip && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        MSG relay = {m_hWnd, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
        SendMessageW(m_toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
    }
    switch (message) {
    case WM_MOUSEMOVE: {
        // Tracking ends after each hover or leave report, so it is armed again on every move. A
        // hover time of 1 ms makes the hot look appear almost at once.
        TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, m_hWnd, 1};
        TrackMouseEvent(&track);
        break;
    }
    case WM_MOUSEHOVER:
        m_hovered = true;
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case WM_MOUSELEAVE:
        m_hovered = false;
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    // Repaints so the focus rectangle drawn by DrawItem goes away.
    case WM_KILLFOCUS:
        InvalidateRect(m_hWnd, nullptr, TRUE);
        break;
    default:
        break;
    }
    return CWindow::WindowProc(message, wParam, lParam);
}

// The button is owner-drawn. Its WM_DRAWITEM reaches it reflected from the parent, and TRUE marks
// the message as handled.
bool CActionDlgMinimizeButton::OnReflectedMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result)
{
    if (message != WM_DRAWITEM) return false;
    DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    result = TRUE;
    return true;
}

void CActionDlgMinimizeButton::DrawItem(const DRAWITEMSTRUCT& draw)
{
    HDC dc = draw.hDC;
    RECT rect = draw.rcItem;
    // The face and glyph are painted only for a full draw or a change of selection. A change of
    // focus alone only toggles the focus rectangle below.
    if (draw.itemAction == ODA_DRAWENTIRE || draw.itemAction == ODA_SELECT) {
        ScopedBrush face(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
        FillRect(dc, &rect, face.Get());
        // Marlett's "0" is the minimize symbol.
        GlyphBoxState state = GlyphBoxState::Flat;
        // Pressed takes priority over hot, so a button held under the mouse is drawn pressed.
        if (draw.itemState & ODS_SELECTED) state = GlyphBoxState::Pressed;
        else if (m_hovered) state = GlyphBoxState::Hot;
        DrawGlyphBox(dc, rect, L'0', state);
    }
    if (draw.itemState & ODS_FOCUS) {
        RECT focus = rect;
        InflateRect(&focus, -1, -1);
        DrawFocusRect(dc, &focus);
    }
}

// ---- CActionDlg

CActionDlg::CActionDlg(CActionManager* manager, HWND) : CDialog(IDD_ACTION, nullptr), m_manager(manager) {}

CActionDlg::~CActionDlg()
{
    // The window goes first, while this is still a CActionDlg: OnDestroy detaches the listener and stops the run.
    DestroyWindow();
}

void CActionDlg::OnActionEvent(ActionEvent event, UINT itemIndex)
{
    // On the manager's threads, under its item lock: nothing but the queue.
    m_events.Post(m_run, {event, itemIndex});
}

// For example, result 0x80004005 with message "Failed" gives "Failed (0x80004005)", and with an
// empty message gives "(0x80004005)". A non-negative result gives the message alone, so the cell
// stays on one line.
std::wstring CActionDlg::FormatErrorColumn(HRESULT result, const std::wstring& message)
{
    std::wstring text;
    if (result < 0) {
        text = Format(L"%ls%ls(0x%08X)", message.c_str(), message.empty() ? L"" : L" ",
                      static_cast<unsigned>(result));
    } else {
        text = message;
    }
    std::wstring cleaned;
    cleaned.reserve(text.size());
    for (wchar_t c : text) {
        if (c != L'\r' && c != L'\n') cleaned += c;
    }
    return cleaned;
}

// For example, no failed item but 2 still waiting gives false, so the dialog stays open;
// ignoreFailures overrides both.
bool CActionDlg::ShouldCloseAfterRun(bool hasFailedItem, UINT waitingItems, bool ignoreFailures)
{
    if (ignoreFailures) return true;
    return !hasFailedItem && waitingItems == 0;
}

// A waiting item has not started, so its time cell is left blank instead of showing an unset start
// time.
std::vector<std::wstring> CActionDlg::RowTexts(const CActionItem& item)
{
    return {GetActionTypeText(item.Type),
            item.Host.DisplayName,
            item.Host.HostName,
            item.State == ActionItemWaiting ? std::wstring() : FormatActionTime(item.StartTime, IDS_ACTION_TIME_FORMAT),
            GetActionStateText(item.State),
            FormatErrorColumn(item.Result, item.Message)};
}

// Everything that events touch is set up before Start: the list, the sizes, the progress format
// and the event queue. The listener is attached only once the queue is bound and the run is begun,
// so the first event already has somewhere to go.
BOOL CActionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_minimize.SubclassDlgItem(IDC_ACTION_MINIMIZE, m_hWnd);
    m_minimize.SetToolTipText(LoadResourceString(IDS_MINIMIZE_MAIN_WINDOW));

    // No HrInit: the taskbar object answers the progress calls without it.
    if (SUCCEEDED(m_taskbar.CreateInstance(CLSID_TaskbarList, IID_ITaskbarList3, CLSCTX_ALL))) {
        if (HWND main = GetAppMainWindow()) m_taskbar->SetProgressState(main, TBPF_NOPROGRESS);
    } else {
        // On failure the pointer is cleared, so each later `m_taskbar &&` check skips the taskbar.
        m_taskbar.Reset();
    }

    CListViewCtrl list = List();
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    list.SetExplorerTheme();
    list.InsertColumns(ColumnsFromTable(kColumns));
    list.SetImageList(LoadActionStateImages(), LVSIL_SMALL);

    // Both rectangles are in screen coordinates. The collapsed height is the separator's top minus
    // the window's top, which hides the details below the separator.
    GetWindowRect(GetItem(IDC_ACTION_SEPARATOR), &m_separatorRect);
    GetWindowRect(m_hWnd, &m_fullRect);
    ResizeTo(m_separatorRect.top);

    // Loaded before UpdateProgress, which formats the status line with it.
    m_progressFormat = LoadResourceString(IDS_ACTION_PROGRESS);
    UpdateProgress();
    m_events.Bind(m_hWnd, WM_ACTION_EVENT);
    m_run = m_events.BeginRun();
    m_manager->SetListener(this);
    const HRESULT hr = m_manager->Start();
    if (FAILED(hr)) OnStartFailed(hr);
    return TRUE;
}

// m_startResult is set before OnRunFinished, so the dialog stays open and shows the warning.
// OnRunFinished is called directly because FinishWhenShown, reached from FillRows, still sees
// m_runEnded false. A fill batch posted later finds m_finished set and does nothing more.
void CActionDlg::OnStartFailed(HRESULT hr)
{
    // No event will ever come: the run ends here as finished, with nothing run, and Close ends the dialog.
    m_manager->SetListener(nullptr);
    m_events.EndRun();
    m_startResult = hr;
    FillRows();
    m_runEnded = true;
    OnRunFinished();
    // Shown once the dialog is up, not from inside its creation.
    After(0, [this, hr] { ShowErrorMessage(m_hWnd, kRunNotStarted, hr); });
}

// The width stays as it is; only the height changes. For example, with the full rectangle's top at
// 100 and bottom at 260, the height is 160.
void CActionDlg::ResizeTo(LONG bottom)
{
    SetWindowPos(m_hWnd, nullptr, 0, 0, m_fullRect.right - m_fullRect.left, bottom - m_fullRect.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

INT_PTR CActionDlg::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTION_EVENT:
        OnActionEvents();
        return TRUE;
    case WM_ACTION_FILL_MORE:
        FillMoreRows();
        return TRUE;
    case WM_ACTION_REFRESH:
        m_refreshPosted = false;
        RefreshPending();
        return TRUE;
    case WM_NCHITTEST: {
        // The dialog has no caption: any free spot of its body drags it.
        LRESULT hit = DefWindowProcW(m_hWnd, message, wParam, lParam);
        if (hit == HTCLIENT) hit = HTCAPTION;
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, hit);
        return TRUE;
    }
    default:
        return CDialog::DialogProc(message, wParam, lParam);
    }
}

void CActionDlg::OnActionEvents()
{
    // Events come faster than a window can show them one by one: a burst is gathered and shown once.
    for (const ItemEvent& event : m_events.Take()) {
        switch (event.Event) {
        // The item list is only known once the run starts, so the rows are filled from here.
        case ActionEventRunStarted:
            FillRows();
            break;
        case ActionEventItemStarted:
        case ActionEventItemFinished:
            m_progressPending = true;
            break;
        // The set stores each index once, however many updates arrive for it.
        case ActionEventItemUpdated:
            m_pendingRows.insert(event.Index);
            break;
        case ActionEventRunFinished:
            // The end is shown once every row and the progress show it.
            m_runEnded = true;
            m_progressPending = true;
            break;
        default:
            break;
        }
    }
    // A refresh already on its way shows this burst too.
    if (!m_refreshPosted) RefreshPending();
}

// The bar's range and the taskbar start from the item count at zero. SetItemCount only reserves
// room; the rows themselves are appended in batches.
void CActionDlg::FillRows()
{
    UINT count = m_manager->GetItemCount();
    SendDlgItemMessageW(m_hWnd, IDC_ACTION_PROGRESS, PBM_SETRANGE32, 0, count);
    HWND main = GetAppMainWindow();
    if (m_taskbar && main) {
        m_taskbar->SetProgressState(main, TBPF_NORMAL);
        m_taskbar->SetProgressValue(main, 0, count);
    }
    List().SetItemCount(static_cast<int>(count));
    m_filledRows = 0;
    m_filling = true;
    FillMoreRows();
}

void CActionDlg::FillMoreRows()
{
    if (!m_filling) return;
    CListViewCtrl list = List();
    // Redraw is off while a batch is inserted, so the list paints once per batch, not once per
    // row.
    list.SetRedraw(false);
    // The count is read again before each row: the queue is the manager's.
    for (UINT done = 0; done < kFillBatch && m_filledRows < m_manager->GetItemCount(); ++done, ++m_filledRows) {
        CActionItem item;
        // A row that cannot be read stops the fill. The rows after it stay absent and the run's
        // end can still be shown.
        if (FAILED(m_manager->GetActionItem(m_filledRows, item))) {
            m_filling = false;
            break;
        }
        list.InsertRow(static_cast<int>(m_filledRows), RowOf(item));
    }
    list.SetRedraw(true);
    // For example, 450 items are appended as 200, 200 and 50 rows over three passes of the message
    // loop.
    if (m_filling && m_filledRows < m_manager->GetItemCount()) {
        PostMessageW(m_hWnd, WM_ACTION_FILL_MORE, 0, 0);
        return;
    }
    m_filling = false;
    FinishWhenShown();
}

// If the post fails, the refresh runs at once, so pending rows are not left waiting on a message
// that will never come.
void CActionDlg::ScheduleRefresh()
{
    if (m_refreshPosted) return;
    m_refreshPosted = PostMessageW(m_hWnd, WM_ACTION_REFRESH, 0, 0) != FALSE;
    if (!m_refreshPosted) RefreshPending();
}

void CActionDlg::RefreshPending()
{
    if (m_progressPending) {
        m_progressPending = false;
        UpdateProgress();
    }
    // Rows not appended yet get the item's state when they are.
    for (UINT done = 0; done < kFillBatch && !m_pendingRows.empty(); ++done) {
        UINT index = *m_pendingRows.begin();
        m_pendingRows.erase(m_pendingRows.begin());
        if (index < m_filledRows) UpdateRow(index);
    }
    // More than one batch of changed rows is left to the next posted pass.
    if (!m_pendingRows.empty()) {
        ScheduleRefresh();
        return;
    }
    FinishWhenShown();
}

void CActionDlg::FinishWhenShown()
{
    // The end is handled only once: after the run's end is reported, when no fill or refresh is
    // still queued, and when no changed row is left.
    if (!m_runEnded || m_finished || m_filling || m_refreshPosted || !m_pendingRows.empty()) return;
    OnRunFinished();
}

void CActionDlg::UpdateRow(UINT index)
{
    // Checked against the manager's current count before reading the item.
    if (index >= m_manager->GetItemCount()) return;
    CActionItem item;
    if (FAILED(m_manager->GetActionItem(index, item))) return;
    List().SetRow(static_cast<int>(index), RowOf(item));
}

void CActionDlg::UpdateProgress()
{
    UINT count = m_manager->GetItemCount();
    UINT started = m_manager->GetStartedItemCount();
    // The range is set again on each update, since the manager's item count is read fresh each
    // time.
    SendDlgItemMessageW(m_hWnd, IDC_ACTION_PROGRESS, PBM_SETRANGE32, 0, count);
    SendDlgItemMessageW(m_hWnd, IDC_ACTION_PROGRESS, PBM_SETPOS, started, 0);
    HWND main = GetAppMainWindow();
    if (m_taskbar && main) {
        // The taskbar button turns to the error state as soon as any item has failed.
        m_taskbar->SetProgressState(main, m_manager->HasFailedItem() ? TBPF_ERROR : TBPF_NORMAL);
        m_taskbar->SetProgressValue(main, started, count);
    }
    SetItemText(IDC_ACTION_STATUS, Format(m_progressFormat.c_str(), static_cast<int>(started), static_cast<int>(count)));
}

ListViewRow CActionDlg::RowOf(const CActionItem& item)
{
    ListViewRow row;
    row.Texts = RowTexts(item);
    // The state's value is used directly as the index into the state image strip.
    row.Image = static_cast<int>(item.State);
    return row;
}

UINT CActionDlg::CountWaitingItems()
{
    UINT waiting = 0;
    UINT count = m_manager->GetItemCount();
    for (UINT i = 0; i < count; ++i) {
        CActionItem item;
        // Items that cannot be read are not counted as waiting.
        if (SUCCEEDED(m_manager->GetActionItem(i, item)) && item.State == ActionItemWaiting) ++waiting;
    }
    return waiting;
}

void CActionDlg::OnRunFinished()
{
    // The cancel button becomes Close and is enabled again, since a cancel request disabled it.
    SetItemText(IDC_ACTION_CANCEL, LoadResourceString(IDS_ACTION_CLOSE));
    EnableItem(IDC_ACTION_CANCEL, true);
    m_finished = true;
    // A run that never started stays open with its error, whatever the flag says: nothing was done.
    if (SUCCEEDED(m_startResult) &&
        ShouldCloseAfterRun(m_manager->HasFailedItem() != FALSE, CountWaitingItems(), m_ignoreFailures != FALSE)) {
        // The value 0 marks a close by the dialog itself; a close by the user ends with IDCANCEL.
        EndDialog(0);
        return;
    }
    const DpiInfo& dpi = GetDpiInfo();
    // The icon is 32 pixels scaled by the DPI on each axis and is held in m_warningIcon for as
    // long as the dialog uses it.
    m_warningIcon.Reset(LoadScaledIcon(nullptr, IDI_WARNING, MulDiv(32, dpi.DpiX, 96), MulDiv(32, dpi.DpiY, 96)));
    if (m_warningIcon) {
        SendDlgItemMessageW(m_hWnd, IDC_ACTION_ICON, STM_SETICON, reinterpret_cast<WPARAM>(m_warningIcon.Get()), 0);
    }
    SetItemText(IDC_ACTION_STATUS, LoadResourceString(IDS_ACTION_FAILED));
}

void CActionDlg::OnCancelButton()
{
    if (m_finished) {
        EndDialog(IDCANCEL);
        return;
    }
    // The button is disabled until the run's end re-enables it as Close; the end still arrives
    // through the usual events.
    EnableItem(IDC_ACTION_CANCEL, false);
    m_manager->Cancel();
}

void CActionDlg::OnDetails()
{
    std::wstring text = GetItemText(IDC_ACTION_DETAILS);
    // The marker in the button's caption is swapped: ">>" while collapsed, "<<" while expanded. A
    // caption without the marker is left as it is.
    const wchar_t* from = m_expanded ? L"<<" : L">>";
    const wchar_t* to = m_expanded ? L">>" : L"<<";
    size_t at = text.find(from);
    if (at != std::wstring::npos) text.replace(at, 2, to);
    SetItemText(IDC_ACTION_DETAILS, text);
    m_expanded = !m_expanded;
    ResizeTo(m_expanded ? m_fullRect.bottom : m_separatorRect.top);
}

void CActionDlg::OnListRClick()
{
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_ACTION_RESULT_MENU));
    if (!menu) return;
    ScopedMenu owner(menu);
    HMENU popup = GetSubMenu(menu, 0);
    int selected = List().GetSelectedCount();
    int rows = List().GetRowCount();
    // Copy is grayed with no selection. Select All is grayed when every row is selected, which
    // includes an empty list (0 of 0).
    EnableMenuItem(popup, ID_ACTION_COPY, MF_BYCOMMAND | (selected == 0 ? MF_GRAYED : MF_ENABLED));
    EnableMenuItem(popup, ID_ACTION_SELECT_ALL, MF_BYCOMMAND | (selected == rows ? MF_GRAYED : MF_ENABLED));
    // Without the dialog in the foreground, the popup menu would not close when the user clicks
    // elsewhere.
    SetForegroundWindow(m_hWnd);
    POINT cursor = {};
    GetCursorPos(&cursor);
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, m_hWnd, nullptr);
}

void CActionDlg::OnCopy()
{
    const HRESULT hr = List().CopySelectedRows(m_hWnd);
    if (FAILED(hr)) ShowErrorMessage(m_hWnd, IDS_COPY_FAILED, hr);
}

void CActionDlg::OnSelectAll()
{
    List().SelectAll();
}

bool CActionDlg::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    switch (id) {
    case IDC_ACTION_DETAILS:
        if (notifyCode == BN_CLICKED) OnDetails();
        return true;
    case IDC_ACTION_CANCEL:
        if (notifyCode == BN_CLICKED) OnCancelButton();
        return true;
    case IDC_ACTION_MINIMIZE:
        if (notifyCode == BN_CLICKED) {
            if (HWND main = GetAppMainWindow()) ShowWindow(main, SW_MINIMIZE);
        }
        return true;
    // Menu commands arrive with notify code 0, so they are not filtered on BN_CLICKED.
    case ID_ACTION_COPY:
        OnCopy();
        return true;
    case ID_ACTION_SELECT_ALL:
        OnSelectAll();
        return true;
    default:
        return CDialog::OnCommand(id, notifyCode, control);
    }
}

bool CActionDlg::OnNotify(NMHDR& header, LRESULT& result)
{
    // Only a right-click on the results list is handled; every other notification goes unhandled.
    if (header.idFrom == IDC_ACTION_RESULTS && header.code == NM_RCLICK) {
        OnListRClick();
        result = 0;
        return true;
    }
    return false;
}

void CActionDlg::OnDestroy()
{
    // The listener is detached before Stop, so no further events are queued for a window that is
    // going away. The taskbar button's progress is cleared after that.
    m_manager->SetListener(nullptr);
    m_manager->Stop();
    HWND main = GetAppMainWindow();
    if (m_taskbar && main) m_taskbar->SetProgressState(main, TBPF_NOPROGRESS);
    CDialog::OnDestroy();
}
