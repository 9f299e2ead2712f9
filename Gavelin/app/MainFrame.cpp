#include "MainFrame.h"

#include "dialogs/ShutdownTimerSettingDlg.h"

#include "AppRules.h"
#include "config/AppConfig.h"
#include "plugin/PluginManagerSet.h"
#include "ui/GuiApp.h"
#include "GavelinDoc.h"
#include "HostListSite.h"
#include "views/HostList.h"
#include "base/PassClock.h"
#include "base/ResourceString.h"
#include "dialogs/ErrorMessageBox.h"
#include "dialogs/ExternalProgramListDlg.h"
#include "engine/ActionManager.h"
#include "power/LocalPower.h"
#include "res/Resource.h"
#include "ui/CommandTable.h"
#include "ui/DpiInfo.h"
#include "ui/OemResources.h"
#include "ui/View.h"
#include "views/HostListRules.h"

#include <commctrl.h>

#include <algorithm>

namespace {

const wchar_t kFrameClass[] = L"GavelinMainFrame";

// Host statuses a store call of the background run writes with the host list's key opened once: about 4 registry
// calls each, so that a batch and its rows in the list take about a millisecond, and still some 30 ms on a machine so
// busy that a registry call takes 400 µs.
constexpr size_t kStatusBatch = 16;
// Hosts whose items the background run queues between looks at the clock (an item takes 20 to 90 µs to queue).
constexpr size_t kQueueBatch = 50;

// Whether a pass of the background run is to end now. It has its budget; past that it goes on while no input, no
// message sent to the window and no timer waits, up to three budgets, so that the list is painted and posted messages
// (mostly the run's own notices) are taken now and then. A pass that ended on its budget alone would leave the rest
// of the queue to its one-shot timer, which fires only once no posted message waits and no sooner than 10 ms later:
// the workers would run out of items between passes.
bool IsPassOver(const CPassClock& pass, DWORD budget)
{
    if (!pass.HasSpent(budget)) return false;
    if (pass.HasSpent(3 * budget)) return true;
    return HIWORD(GetQueueStatus(QS_INPUT | QS_SENDMESSAGE | QS_TIMER | QS_HOTKEY)) != 0;
}

const UINT s_taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
const UINT s_colorDepthChanged = RegisterWindowMessageW(L"TasktrayColorDepthChanged");

// A shell too busy to add the tray icon is asked again after a second, five times at most.
constexpr int kTrayAttempts = 5;
constexpr DWORD kTrayRetryMs = 1000;
constexpr UINT kTrayIconFailed = 13006;

}  // namespace

CMainFrame::ShellNotifyIconFunction CMainFrame::s_shellNotifyIcon = Shell_NotifyIconW;
// A pass at most this long leaves the window answering within 100 ms with the rest of its work, even when the
// machine is so busy that each registry call and list update takes several times its usual time.
DWORD CMainFrame::s_passBudgetMs = 20;

void CMainFrame::RunListener::OnActionEvent(ActionEvent event, UINT itemIndex)
{
    // Read as the item finishes, on its worker: the stop is set before the run is cancelled, so an item the stop
    // could have cut short sees it, and one that ended before it does not, however long its write waits.
    m_events.Post(m_run, {static_cast<DWORD>(event), itemIndex, m_stopped.load()});
}

CMainFrame::CMainFrame(CGavelinDoc& document, const CFrameServices& services)
    : m_doc(document),
      m_services(services),
      m_hostListSite(std::make_unique<CHostListSite>(*this, document, m_services))
{
    HMODULE oem = GetOemResourceModule();
    m_title = oem ? LoadModuleString(oem, IDS_MAIN_TITLE) : std::wstring();
    if (m_title.empty()) m_title = LoadResourceString(IDS_MAIN_TITLE);
    SetDocument(&document);
    if (KeepsAwayMode()) RequestAwayMode();
}

CMainFrame::~CMainFrame()
{
    DetachRefreshManager();
    m_runEvents.EndRun();
    if (m_hWnd) DestroyWindow();
    if (KeepsAwayMode()) DropAwayMode();
}

bool CMainFrame::LoadFrame()
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // The menu bar belongs to the window once it exists.
    ScopedMenu menu(LoadMenuW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME)));
    if (!CreateFrame(kFrameClass, m_title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, menu.Get(),
                     LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME)))) {
        return false;
    }
    (void)menu.Release();
    // The program's first window is its main window from here on, as the document template makes it. Only then does
    // the host list get its first update: with "/autorun" that update begins the start-up power-on, during which a
    // second start must find this window by its property, a resident program shows its tray icon, and the progress
    // dialog is owned by the main window and shows its progress on the main window's taskbar button.
    if (CGuiApp* app = CGuiApp::Get(); app && !GetAppMainWindow()) app->m_mainWindow = m_hWnd;
    if (CView* hostList = GetView(0)) hostList->OnInitialUpdate();
    return true;
}

void CMainFrame::SetHostListWaitHook(std::function<void(DWORD milliseconds)> hook)
{
    m_hostListSite->WaitHook = std::move(hook);
}

bool CMainFrame::CreateBars()
{
    // Each button's text under its picture, as the classic toolbar shows it, so that the twelve buttons keep to the
    // width of a normal window.
    if (!m_toolbar.Create(m_hWnd, WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TRANSPARENT | CCS_NORESIZE, IDW_TOOLBAR)) {
        return false;
    }
    LOGFONTW font = {};
    HFONT current = reinterpret_cast<HFONT>(SendMessageW(m_toolbar.m_hWnd, WM_GETFONT, 0, 0));
    if (!current) current = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    GetObjectW(current, sizeof(font), &font);
    lstrcpynW(font.lfFaceName, LoadResourceString(IDS_TOOLBAR_FONT).c_str(), LF_FACESIZE);
    m_toolbarFont.Reset(CreateFontIndirectW(&font));
    SendMessageW(m_toolbar.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_toolbarFont.Get()), TRUE);

    const int dpi = GetDpiInfo().SnappedDpiX;
    const int width = MulDiv(dpi, 48, 96);
    m_toolbarImages = LoadImageList(ToolbarBitmapForDpi(dpi, false), width);
    m_toolbarDisabledImages = LoadImageList(ToolbarBitmapForDpi(dpi, true), width, RGB(0, 128, 128));
    SendMessageW(m_toolbar.m_hWnd, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_toolbarImages.Get()));
    SendMessageW(m_toolbar.m_hWnd, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(m_toolbarDisabledImages.Get()));
    SendMessageW(m_toolbar.m_hWnd, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);

    const std::vector<UINT> commands = {ID_HOST_NEW, ID_HOST_DELETE, ID_HOST_PROPERTIES, 0, ID_POWER_ON_SELECTED,
                                        ID_POWER_OFF_SELECTED, ID_REBOOT_SELECTED, ID_SUSPEND_SELECTED, 0,
                                        ID_VIEW_CHANGE_STYLE, 0, ID_HELP_CONTENTS};
    m_toolbar.SetButtons(commands, {0, 1, 2, 0, 3, 4, 5, 8, 0, 6, 0, 7});
    for (UINT command : commands) {
        if (command == 0) continue;
        std::wstring text = CommandTip(command);
        TBBUTTONINFOW info = {sizeof(info)};
        info.dwMask = TBIF_TEXT | TBIF_STYLE;
        SendMessageW(m_toolbar.m_hWnd, TB_GETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&info));
        info.dwMask = TBIF_TEXT | TBIF_STYLE;
        info.pszText = text.data();
        if (command == ID_VIEW_CHANGE_STYLE) info.fsStyle |= BTNS_DROPDOWN;
        SendMessageW(m_toolbar.m_hWnd, TB_SETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&info));
    }
    // The pictures' size first: button 0's rectangle then holds its picture and its text, and the buttons take it
    // with 8 pixels more in height.
    SendMessageW(m_toolbar.m_hWnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(width, MulDiv(dpi, 47, 96)));
    SendMessageW(m_toolbar.m_hWnd, TB_AUTOSIZE, 0, 0);
    RECT first = {};
    SendMessageW(m_toolbar.m_hWnd, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    SendMessageW(m_toolbar.m_hWnd, TB_SETBUTTONSIZE, 0,
                 MAKELPARAM(first.right - first.left, first.bottom - first.top + 8));
    SendMessageW(m_toolbar.m_hWnd, TB_AUTOSIZE, 0, 0);
    return true;
}

int CMainFrame::OnCreate()
{
    if (!CreateBars()) return -1;
    if (!m_rebar.Create(m_hWnd, WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, IDW_REBAR)) return -1;
    if (!m_rebar.AddBar(m_toolbar.m_hWnd, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP)) return -1;
    if (!m_captionBar.Create(m_hWnd, WS_VISIBLE | WS_CLIPSIBLINGS, IDW_CAPTION_BAR)) return -1;
    if (!m_statusBar.Create(m_hWnd, WS_VISIBLE, IDW_STATUS_BAR)) return -1;
    m_statusBar.SetPaneWidths({ScaleByDpi(120), ScaleByDpi(120)});
    m_folderBar.Tree().SetDataSource(this);
    const int barWidth = Settings().FolderBarWidth ? static_cast<int>(Settings().FolderBarWidth) : ScaleByDpi(200);
    if (!m_folderBar.Create(LoadResourceString(IDS_FOLDER_BAR).c_str(), m_hWnd, {barWidth, ScaleByDpi(200)}, false,
                            IDW_FOLDER_BAR, WS_VISIBLE)) {
        return -1;
    }
    AddBar(&m_rebar, ID_VIEW_TOOLBAR);
    AddBar(&m_captionBar, 0);
    AddBar(&m_statusBar, ID_VIEW_STATUS_BAR);
    AddBar(&m_folderBar, ID_VIEW_FOLDERBAR);
    SetStatusBar(&m_statusBar);

    m_runEvents.Bind(m_hWnd, WM_FRAME_ACTION_EVENT);
    for (int index = 0; index < 4; ++index) {
        std::unique_ptr<CView> view = CreateFrameView(index, *m_hostListSite);
        if (!view || !view->CreateView(m_hWnd, IDW_PANE_FIRST + index, WS_BORDER, &m_doc)) return -1;
        m_views.push_back(std::move(view));
    }
    m_hostList = dynamic_cast<IHostList*>(m_views[0].get());
    // The host list's first update waits for the finished window (LoadFrame).
    for (size_t index = 1; index < m_views.size(); ++index) m_views[index]->OnInitialUpdate();
    SetActiveView(m_views[0].get());
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));

    ShowBars();
    CMessageLoop::ForThread().AddFilter(&m_splashFilter);
    CSplashWnd::ShowSplashScreen(m_hWnd);
    SetPropW(m_hWnd, kSingleInstanceName, reinterpret_cast<HANDLE>(1));
    m_shutdownTimer.SetNotifyWindow(m_hWnd);
    if (Settings().StayTasktray) AddTrayIcon(true);
    SetRefreshTimer(Settings().AutoRefresh);
    // Tells the frame when a sleep request has put the computer into away mode.
    RegisterAwayModeNotification(m_hWnd, m_awayModeNotification.Receive());
    ShowIdleText();
    return 0;
}

void CMainFrame::ShowBars()
{
    ShowControlBar(&m_rebar, true);
    if (!Settings().ShowToolbar) PostMessageW(m_hWnd, WM_COMMAND, ID_VIEW_TOOLBAR, 0);
    ShowControlBar(&m_statusBar, Settings().ShowStatusBar != 0);
    ShowControlBar(&m_folderBar, Settings().ShowFolderBar != 0);
}

CView* CMainFrame::GetView(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_views.size() ? m_views[index].get() : nullptr;
}

CView* CMainFrame::SwitchView(int index)
{
    CView* next = GetView(index);
    CView* active = GetActiveView();
    if (!next || !active || next == active) return active;
    // The visible view always carries the first pane's id.
    const LONG_PTR activeId = GetWindowLongPtrW(active->m_hWnd, GWLP_ID);
    SetWindowLongPtrW(active->m_hWnd, GWLP_ID, GetWindowLongPtrW(next->m_hWnd, GWLP_ID));
    SetWindowLongPtrW(next->m_hWnd, GWLP_ID, activeId);
    CView* previous = SetActiveView(next);
    RecalcLayout();
    InvalidateRect(next->m_hWnd, nullptr, TRUE);
    // Asked for once the new view has been refreshed (the action log's item count).
    PostMessageW(m_hWnd, WM_SETMESSAGESTRING, IDS_AFX_IDLE_MESSAGE, 0);
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
    return previous;
}

void CMainFrame::CommandActiveView(UINT id)
{
    if (CView* view = GetActiveView(); view && view->m_hWnd) view->OnCommand(id);
}

bool CMainFrame::SetRefreshTimer(UINT milliseconds)
{
    if (m_refreshTimer) KillTimer(m_hWnd, ID_REFRESH_TIMER);
    m_refreshTimer = 0;
    if (milliseconds == 0) return true;
    m_refreshTimer = SetTimer(m_hWnd, ID_REFRESH_TIMER, milliseconds, nullptr);
    return m_refreshTimer != 0;
}

bool CMainFrame::IsRefreshRunning() const
{
    // A run goes on until its end is handled, after the statuses of its last items are written. Its threads may have
    // ended with its last events still waiting for the window: a new run now would drop them, with their statuses
    // and the handling of the run's end.
    return m_refreshHostRead.IsReading() || (m_refreshManager && m_refreshManager->IsRunning()) ||
           m_runEvents.HasWaiting() || !m_statusToWrite.empty() || m_runEndToHandle;
}

void CMainFrame::DetachRefreshManager()
{
    m_refreshHostRead.Abandon();
    if (!m_refreshManager) return;
    // The statuses of items that have finished are not lost with the run; its end is no longer handled.
    m_runEndToHandle = false;
    if (m_queueTimer) CancelAfter(m_queueTimer);
    m_queueTimer = 0;
    m_hostsToQueue.clear();
    m_nextHostToQueue = 0;
    if (m_statusWriteTimer) CancelAfter(m_statusWriteTimer);
    m_statusWriteTimer = 0;
    WriteRunStatus(true);
    m_refreshManager->SetListener(nullptr);
    m_refreshManager->Stop();
    m_refreshManager.reset();
    m_refreshListener.reset();
    m_itemAddresses.clear();
}

void CMainFrame::OnRefreshAllHosts()
{
    // Events whose notice was lost (a full queue) would hold every later run off: a read that has ended and whose
    // run never started is taken up here. Events whose notice is still on its way wait for it.
    OnRunEvents(m_runEvents.TakeLost());
    if (IsRefreshRunning()) return;
    DetachRefreshManager();
    m_refreshManager = std::make_unique<CActionManager>(&m_services.Settings, &m_services.Plugins.ModuleManager,
                                                        &m_services.Plugins.SenderManager,
                                                        &m_services.Plugins.ControllerManager, &m_services.AssetMaster);
    // Reading ten thousand hosts takes seconds: threads of their own read them, each with a store object of its own,
    // and the run is queued when they arrive. The run counts as going from now on.
    std::vector<std::unique_ptr<CGavelinDB>> stores;
    for (size_t i = 0; i < CHostReadThread::kMaxReaders; ++i) {
        std::unique_ptr<CGavelinDB> store = m_doc.CreateThreadStore();
        if (!store) break;
        stores.push_back(std::move(store));
    }
    if (stores.empty()) return;
    // Each run has its own serial number: events of an earlier run still on their way are dropped.
    m_runSerial = m_runEvents.BeginRun();
    // A status check needs a few of each host's own values alone, not its program placements or its asset
    // information (an asset update merges what the module answers into an empty record, and the run merges that into
    // the stored one).
    m_refreshHostRead.Start(std::move(stores), HostParts::StatusCheckValues, m_runEvents, m_runSerial);
}

bool CMainFrame::OnRefreshHostsRead()
{
    if (!m_refreshHostRead.IsReading()) return false;
    std::vector<CHost> hosts;
    // A read that failed or was stopped leaves the new manager unstarted.
    if (FAILED(m_refreshHostRead.TakeHosts(hosts)) || !m_refreshManager) return false;
    m_runItemTotal = 0;
    for (const CHost& host : hosts) m_runItemTotal += host.UpdateAssetByModule ? 2 : 1;
    m_itemAddresses.clear();
    m_itemAddresses.reserve(m_runItemTotal);
    m_hostsToQueue = std::move(hosts);
    m_nextHostToQueue = 0;
    // Queuing ten thousand items holds the window for a noticeable time: the run starts on the first batch and
    // takes the others from the message loop, a batch per pass, while it goes on.
    m_refreshManager->OpenQueue();
    if (!QueueHosts()) {
        EndQueue(false);
        return false;
    }
    m_refreshListener = std::make_unique<RunListener>(m_runEvents, m_runSerial);
    m_refreshManager->SetListener(m_refreshListener.get());
    m_refreshManager->Start();
    ContinueQueue();
    return true;
}

bool CMainFrame::QueueHosts()
{
    const CPassClock pass;
    do {
        const size_t end = std::min(m_hostsToQueue.size(), m_nextHostToQueue + kQueueBatch);
        for (; m_nextHostToQueue < end; ++m_nextHostToQueue) {
            const std::vector<CHost> one = {m_hostsToQueue[m_nextHostToQueue]};
            const AddressesRead read = {one[0].IPAddress, one[0].BroadcastAddress};
            if (FAILED(m_refreshManager->AddAction(ActionTypeStatusCheck, one, nullptr))) return false;
            m_itemAddresses.push_back(read);
            if (!one[0].UpdateAssetByModule) continue;
            if (FAILED(m_refreshManager->AddAction(ActionTypeGetProperty, one, nullptr))) return false;
            m_itemAddresses.push_back(read);
        }
    } while (m_nextHostToQueue < m_hostsToQueue.size() && !IsPassOver(pass, s_passBudgetMs));
    return true;
}

void CMainFrame::ContinueQueue()
{
    if (m_nextHostToQueue >= m_hostsToQueue.size()) {
        EndQueue(true);
        return;
    }
    m_queueTimer = After(0, [this] {
        m_queueTimer = 0;
        if (!m_refreshManager) return;
        if (!QueueHosts()) {
            EndQueue(false);
            return;
        }
        ContinueQueue();
    });
    if (m_queueTimer) return;
    bool queued = true;
    while (queued && m_nextHostToQueue < m_hostsToQueue.size()) queued = QueueHosts();
    EndQueue(queued);
}

void CMainFrame::EndQueue(bool runWaiting)
{
    if (m_queueTimer) CancelAfter(m_queueTimer);
    m_queueTimer = 0;
    m_hostsToQueue.clear();
    m_nextHostToQueue = 0;
    // No more items come: the run ends after those it holds (none of the waiting ones after a failure or a stop).
    if (m_refreshManager) m_refreshManager->CloseQueue(runWaiting);
}

void CMainFrame::OnRunEvents(const std::vector<RunEvent>& events)
{
    bool progressed = false;
    for (const RunEvent& event : events) {
        switch (event.Event) {
        case ActionEventItemStarted:
        case ActionEventItemUpdated:
            progressed = true;
            break;
        case ActionEventItemFinished:
            // An item's host changes as it starts and runs; what counts is what it holds at its end. A cancelled
            // item finishes too, and writes nothing.
            progressed = true;
            if (m_refreshManager) m_statusToWrite.push_back(event);
            break;
        case RunEventHostsRead:
            OnRefreshHostsRead();
            break;
        case ActionEventRunStarted: {
            if (!m_refreshManager) break;
            HWND progress = m_statusBar.GetProgressCtrl();
            SendMessageW(progress, PBM_SETRANGE32, 0, m_runItemTotal);
            SendMessageW(progress, PBM_SETPOS, 0, 0);
            ShowWindow(progress, SW_SHOW);
            break;
        }
        case ActionEventRunFinished:
            // Handled once the statuses of the run's last items are written.
            if (m_refreshManager) m_runEndToHandle = true;
            break;
        default:
            break;
        }
    }
    if (progressed && m_refreshManager) {
        SendMessageW(m_statusBar.GetProgressCtrl(), PBM_SETPOS, m_refreshManager->GetStartedItemCount(), 0);
    }
    WriteRunStatus();
}

void CMainFrame::WriteRunStatus(bool all)
{
    CGavelinDB* store = m_doc.GetStore();
    const CPassClock pass;
    while (!m_statusToWrite.empty()) {
        // Batches until the pass has had its time: the window answers between passes however many items finished
        // at once and however slow the machine is.
        const size_t count = std::min(m_statusToWrite.size(), kStatusBatch);
        std::vector<HostCheckResult> results;
        results.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const RunEvent& finished = m_statusToWrite[i];
            const UINT index = finished.Index;
            CActionItem item;
            HostCheckResult result;
            if (m_refreshManager && index < m_itemAddresses.size() &&
                SUCCEEDED(m_refreshManager->GetActionItem(index, item)) &&
                CheckResultOfItem(item, m_itemAddresses[index], finished.RunStopped, result)) {
                results.push_back(std::move(result));
            }
        }
        m_statusToWrite.erase(m_statusToWrite.begin(), m_statusToWrite.begin() + static_cast<ptrdiff_t>(count));
        if (store && !results.empty()) {
            // The store opens the host list once for the batch and passes over a host deleted meanwhile. It stops at
            // the first host it cannot write (a damaged record): the batch is then written host by host, so the
            // others still get what their checks found.
            if (FAILED(store->WriteCheckResults(results))) {
                for (const HostCheckResult& result : results) store->WriteCheckResults({result});
            }
            for (const HostCheckResult& result : results) m_statusWrites += result.WritesStatus() ? 1 : 0;
        }
        if (m_hostList && !results.empty()) {
            m_hostList->ShowHostStatus(results);
            // Asset values may move a row to another group: those hosts' rows are read again. The rows of hosts that
            // got a status alone are not: a read per host would cost the run more than its writes.
            std::vector<GUID> assetHostIds;
            for (const HostCheckResult& result : results) {
                if (!result.AssetProperties.empty()) assetHostIds.push_back(result.HostId);
            }
            if (!assetHostIds.empty()) m_hostList->ShowHostAssets(assetHostIds);
        }
        if (!all && IsPassOver(pass, s_passBudgetMs)) break;
    }
    if (!m_statusToWrite.empty()) {
        // The rest follows from the message loop once input and painting have had their turn.
        if (!m_statusWriteTimer) {
            m_statusWriteTimer = After(0, [this] {
                m_statusWriteTimer = 0;
                WriteRunStatus();
            });
        }
        if (m_statusWriteTimer) return;
        WriteRunStatus(true);
        return;
    }
    if (m_runEndToHandle) OnRunFinished();
}

void CMainFrame::OnRunFinished()
{
    m_runEndToHandle = false;
    ++m_finishedRuns;
    // Closed directly, not by a made-up Enter key: a menu open at this moment (the tray menu) would take that key as
    // the user's and close, or even run its highlighted command.
    CSplashWnd::CloseSplashScreen();
    ShowWindow(m_statusBar.GetProgressCtrl(), SW_HIDE);
    // The host list already holds what the run wrote, batch by batch, and shows the last of it now: reading ten
    // thousand listed hosts again here would hold the window for seconds.
    if (m_hostList) m_hostList->ShowPendingHostStatus();
}

void CMainFrame::OnTreeSelChanged()
{
    CGavelinTreeCtrl& tree = Tree();
    HTREEITEM node = tree.GetSelectedNode();
    const CGavelinTreeItem* record = tree.GetItemRecord(node);
    if (!record) return;
    if (record->Kind == TreeNodeFoldersRoot || record->Kind == TreeNodeFolder) m_doc.SetCurrentFolderId(record->Id);
    if (record->Kind == TreeNodeAllHosts) m_doc.SetCurrentFolderId(GUID_NULL);
    m_captionBar.SetText(tree.GetNodeText(node));
    SwitchView(ViewIndexForNodeKind(record->Kind));
    CommandActiveView(ID_VIEW_REFRESH);
}

HICON CMainFrame::LoadTrayIcon()
{
    const UINT icon = m_shutdownTimer.IsRunning() ? IDI_SHUTDOWN_TIMER : IDR_MAINFRAME;
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon), IMAGE_ICON,
                                         GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}

DWORD CMainFrame::NotifyTrayIcon(DWORD operation, HICON icon, const wchar_t* tip, const wchar_t* balloonTitle,
                                 const wchar_t* balloonText)
{
    NOTIFYICONDATAW data = {};
    data.cbSize = NOTIFYICONDATAW_V2_SIZE;
    data.hWnd = m_hWnd;
    data.uID = kTrayIconId;
    data.uCallbackMessage = WM_TRAY_NOTIFY;
    if (icon) {
        data.uFlags |= NIF_MESSAGE | NIF_ICON;
        data.hIcon = icon;
    }
    if (tip) {
        data.uFlags |= NIF_MESSAGE | NIF_TIP;
        lstrcpynW(data.szTip, tip, 128);
    }
    if (balloonTitle && balloonText) {
        data.uFlags |= NIF_INFO;
        data.dwInfoFlags = NIIF_INFO;
        lstrcpynW(data.szInfoTitle, balloonTitle, 64);
        lstrcpynW(data.szInfo, balloonText, 256);
    }
    SetLastError(ERROR_SUCCESS);
    if (s_shellNotifyIcon(operation, &data)) return 0;
    DWORD error = GetLastError();
    return error ? error : ERROR_GEN_FAILURE;
}

void CMainFrame::AddTrayIcon(bool reportFailure)
{
    // A new request replaces one still waiting to ask the shell again.
    if (m_trayRetry) CancelAfter(m_trayRetry);
    m_trayRetry = 0;
    TryAddTrayIcon(0, reportFailure);
}

void CMainFrame::TryAddTrayIcon(int attempt, bool reportFailure)
{
    HICON icon = LoadTrayIcon();
    if (!icon) {
        OnTrayIconFailed(reportFailure);
        return;
    }
    const std::wstring tip = GetAppName();
    const DWORD error = NotifyTrayIcon(NIM_ADD, icon, tip.c_str(), nullptr, nullptr);
    if (error == 0) {
        m_trayIconAdded = true;
        return;
    }
    if (error != ERROR_TIMEOUT) {
        OnTrayIconFailed(reportFailure);
        return;
    }
    // A busy shell may have added the icon after all: a modify a second later tells. The window goes on meanwhile.
    m_trayRetry = After(kTrayRetryMs, [this, attempt, reportFailure] {
        m_trayRetry = 0;
        const std::wstring tip = GetAppName();
        if (NotifyTrayIcon(NIM_MODIFY, LoadTrayIcon(), tip.c_str(), nullptr, nullptr) == 0) {
            m_trayIconAdded = true;
        } else if (attempt + 1 < kTrayAttempts) {
            TryAddTrayIcon(attempt + 1, reportFailure);
        } else {
            OnTrayIconFailed(reportFailure);
        }
    });
    if (!m_trayRetry) OnTrayIconFailed(reportFailure);
}

void CMainFrame::OnTrayIconFailed(bool reportFailure)
{
    // The window works without the icon; it comes back when the shell announces a new taskbar.
    if (reportFailure) ShowErrorMessage(m_hWnd, kTrayIconFailed, 0);
}

bool CMainFrame::UpdateTrayIcon()
{
    return NotifyTrayIcon(NIM_MODIFY, LoadTrayIcon(), GetAppName().c_str(), nullptr, nullptr) == 0;
}

void CMainFrame::ShowTrayMenu()
{
    POINT cursor = {};
    GetCursorPos(&cursor);
    ScopedMenu menu(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU)));
    if (!menu) return;
    SetForegroundWindow(m_hWnd);
    TrackPopupMenu(GetSubMenu(menu.Get(), 0), TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, m_hWnd, nullptr);
    // Without it the menu would not close when the user clicks elsewhere.
    PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

void CMainFrame::OnTrayNotify(WPARAM id, LPARAM mouseMessage)
{
    if (id != kTrayIconId) return;
    if (mouseMessage == WM_LBUTTONDBLCLK) {
        ShowWindow(m_hWnd, SW_RESTORE);
        ShowWindow(m_hWnd, SW_SHOW);
        SetForegroundWindow(m_hWnd);
    } else if (mouseMessage == WM_RBUTTONUP) {
        ShowTrayMenu();
    }
}

void CMainFrame::OnToolbarDropDown(const NMTOOLBARW& info)
{
    if (info.iItem != static_cast<int>(ID_VIEW_CHANGE_STYLE)) return;
    RECT button = {};
    SendMessageW(m_toolbar.m_hWnd, TB_GETRECT, info.iItem, reinterpret_cast<LPARAM>(&button));
    MapWindowPoints(m_toolbar.m_hWnd, nullptr, reinterpret_cast<POINT*>(&button), 2);
    ScopedMenu menu(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME)));
    if (!menu) return;
    HMENU styles = GetSubMenu(GetSubMenu(menu.Get(), 2), 4);
    if (styles) TrackPopupMenu(styles, TPM_LEFTALIGN | TPM_VERTICAL, button.left, button.bottom, 0, m_hWnd, nullptr);
}

void CMainFrame::OnClose()
{
    if (Settings().StayTasktray) {
        ShowWindow(m_hWnd, SW_MINIMIZE);
        ShowWindow(m_hWnd, SW_HIDE);
        return;
    }
    DestroyWindow();
}

void CMainFrame::OnDestroy()
{
    if (m_refreshTimer) KillTimer(m_hWnd, ID_REFRESH_TIMER);
    m_refreshTimer = 0;
    DetachRefreshManager();
    // A countdown still running ends without telling a window that is going away.
    m_shutdownTimer.SetNotifyWindow(nullptr);
    if (m_shutdownTimer.IsRunning()) m_shutdownTimer.Stop();
    NotifyTrayIcon(NIM_DELETE, nullptr, nullptr, nullptr, nullptr);
    CAppConfig& settings = Settings();
    if (settings.SaveWindowPosition) {
        WINDOWPLACEMENT placement = {sizeof(placement)};
        if (GetWindowPlacement(m_hWnd, &placement)) {
            const RECT& r = placement.rcNormalPosition;
            settings.WindowWidth = r.right - r.left;
            settings.WindowHeight = r.bottom - r.top;
            settings.WindowPosX = r.left;
            settings.WindowPosY = r.top;
        }
        if (m_folderBar.m_dockBarId >= IDW_DOCKBAR_TOP && m_folderBar.m_dockBarId <= IDW_DOCKBAR_BOTTOM) {
            RECT bar = {};
            GetWindowRect(m_folderBar.m_hWnd, &bar);
            settings.FolderBarWidth = bar.right - bar.left;
        }
    }
    settings.ShowToolbar = m_rebar.IsVisible() ? 1 : 0;
    settings.ShowStatusBar = m_statusBar.IsVisible() ? 1 : 0;
    if (m_folderBar.m_dockBarId != 0) settings.ShowFolderBar = m_folderBar.IsVisible() ? 1 : 0;
    settings.SaveToRegistry();
    RemovePropW(m_hWnd, kSingleInstanceName);
    m_awayModeNotification.Reset();
    CMessageLoop::ForThread().RemoveFilter(&m_splashFilter);
}

bool CMainFrame::PreTranslateMessage(MSG& message)
{
    return CFrameWnd::PreTranslateMessage(message);
}

const CCommandTableBase* CMainFrame::GetCommandTable() const
{
    using F = CMainFrame;
    static const CCommandTable<F> table = {
        {ID_SHUTDOWN_TIMER_STOP, &F::OnStopShutdownTimer, &F::IsShutdownTimerRunning},
        {ID_SETTINGS, &F::OnSettings},
        {ID_SHUTDOWN_TIMER_SETTING, &F::OnShutdownTimerSettings, &F::IsTimerDialogClosed},
        {ID_TREE_REFRESH, &F::OnRefreshTree},
        {ID_TRAY_OPEN, &F::OnOpenWindow, &F::IsWindowHidden},
        {ID_TRAY_CLOSE, &F::OnCloseToTray, &F::IsWindowShown},
        {ID_APP_EXIT, &F::OnAppExit},
        {ID_REFRESH_ALL_HOSTS, &F::OnRefreshAllHosts, &F::IsRefreshIdle},
        {ID_REFRESH_STOP, &F::OnStopRefresh, &F::IsRefreshGoing},
        {ID_SHOW_ALL_HOSTS, &F::OnShowAllHosts},
        {ID_SHOW_ACTION_LOG, &F::OnShowActionLog},
        {ID_EXTERNAL_PROGRAMS, &F::OnExternalPrograms},
        {ID_FOLDER_NEW, &F::OnNewFolder, &F::IsTreeNodeCommandOffered},
        {ID_FOLDER_PROPERTIES, &F::OnFolderProperties, &F::IsTreeNodeCommandOffered},
        {ID_FOLDER_DELETE, &F::OnDeleteFolder, &F::IsTreeNodeCommandOffered},
        {ID_FOLDER_MOVE, &F::OnMoveFolder, &F::IsTreeNodeCommandOffered},
        {ID_DROP_FOLDER, &F::OnDropFolder},
        {ID_NETWORK_NEW, &F::OnNewNetwork, &F::IsTreeNodeCommandOffered},
        {ID_NETWORK_PROPERTIES, &F::OnNetworkProperties, &F::IsTreeNodeCommandOffered},
        {ID_NETWORK_DELETE, &F::OnDeleteNetwork, &F::IsTreeNodeCommandOffered},
        {ID_GROUP_PROPERTIES, &F::OnGroupProperties, &F::IsTreeNodeCommandOffered},
        {ID_SETTINGS_EXPORT, &F::OnExportSettings},
        {ID_SETTINGS_IMPORT, &F::OnImportSettings},
        {ID_BACKUP_EXPORT, &F::OnExportBackup},
        {ID_BACKUP_IMPORT, &F::OnImportBackup},
        {ID_IMPORT_HOSTS, &F::OnImportHosts},
        // The group and all-groups commands of each power action reach the host list from any view, on an empty
        // list too; the selected-hosts command (each range's first id) stays with the active view.
        {CommandRange{ID_POWER_ON_SELECTED + 1, ID_POWER_ON_SELECTED + 27}, &F::OnGroupPowerCommand},
        {CommandRange{ID_POWER_OFF_SELECTED + 1, ID_POWER_OFF_SELECTED + 27}, &F::OnGroupPowerCommand},
        {CommandRange{ID_REBOOT_SELECTED + 1, ID_REBOOT_SELECTED + 27}, &F::OnGroupPowerCommand},
        {CommandRange{ID_LOGOFF_SELECTED + 1, ID_LOGOFF_SELECTED + 27}, &F::OnGroupPowerCommand},
        {CommandRange{ID_SUSPEND_SELECTED + 1, ID_SUSPEND_SELECTED + 27}, &F::OnGroupPowerCommand},
        {CommandRange{ID_HIBERNATE_SELECTED + 1, ID_HIBERNATE_SELECTED + 27}, &F::OnGroupPowerCommand},
    };
    return &table;
}

void CMainFrame::OnStopShutdownTimer(UINT)
{
    // The timer's thread then posts Stopped, which updates the tray icon.
    m_shutdownTimer.Stop();
}

void CMainFrame::OnExternalPrograms(UINT)
{
    CExternalProgramListDlg dialog(m_doc.GetStore(), m_hWnd);
    dialog.DoModal();
}

void CMainFrame::OnRefreshTree(UINT)
{
    Tree().Rebuild();
}

void CMainFrame::OnOpenWindow(UINT)
{
    ShowWindow(m_hWnd, SW_RESTORE);
    ShowWindow(m_hWnd, SW_SHOW);
    SetForegroundWindow(m_hWnd);
}

void CMainFrame::OnCloseToTray(UINT)
{
    ShowWindow(m_hWnd, SW_MINIMIZE);
    ShowWindow(m_hWnd, SW_HIDE);
}

void CMainFrame::OnAppExit(UINT)
{
    DestroyWindow();
}

void CMainFrame::OnStopRefresh(UINT)
{
    m_refreshHostRead.Cancel();
    if (!m_refreshManager) return;
    if (m_refreshListener) m_refreshListener->Stop();
    m_refreshManager->Cancel();
    if (m_queueTimer) EndQueue(false);
}

void CMainFrame::OnShowAllHosts(UINT)
{
    PostMessageW(m_hWnd, WM_SELECT_TREE_NODE, TreeNodeAllHosts, 0);
}

void CMainFrame::OnShowActionLog(UINT)
{
    PostMessageW(m_hWnd, WM_SELECT_ACTION_LOG_NODE, 0, 0);
}

bool CMainFrame::IsShutdownTimerRunning(UINT) const
{
    return m_shutdownTimer.IsRunning() != FALSE;
}

bool CMainFrame::IsWindowHidden(UINT) const
{
    return !IsWindowVisible(m_hWnd);
}

bool CMainFrame::IsWindowShown(UINT) const
{
    return IsWindowVisible(m_hWnd) != FALSE;
}

CGavelinDB* CMainFrame::GetTreeStore()
{
    return m_doc.GetStore();
}

HRESULT CMainFrame::GetTreeLogFolders(std::vector<CLogFolder>& folders)
{
    return m_doc.GetLogFolders(folders);
}

void CMainFrame::ReportTreeError(HWND owner, UINT messageId, HRESULT hr)
{
    // The trees of the selection dialogs report here too: their box belongs to their dialog, not behind it.
    ShowErrorMessage(owner ? owner : m_hWnd, messageId, hr);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT result = 0; OnPowerMessage(message, wParam, lParam, result)) return result;
    switch (message) {
    case WM_CREATE:
        return OnCreate();
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_TIMER:
        if (wParam == ID_REFRESH_TIMER) {
            // Posted as a command, which the whole route sees (and its update rule may refuse).
            PostMessageW(m_hWnd, WM_COMMAND, ID_REFRESH_ALL_HOSTS, 0);
            return 0;
        }
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == IDW_FOLDER_TREE && header->code == TVN_SELCHANGEDW) {
            OnTreeSelChanged();
            return 0;
        }
        if (header->idFrom == IDW_TOOLBAR && header->code == TBN_DROPDOWN) {
            OnToolbarDropDown(*reinterpret_cast<const NMTOOLBARW*>(lParam));
            return TBDDRET_DEFAULT;
        }
        break;
    }
    case WM_SELECT_TREE_NODE:
        if (HTREEITEM node = Tree().FindTopNode(static_cast<DWORD>(wParam))) TreeView_SelectItem(Tree().m_hWnd, node);
        return 0;
    case WM_SELECT_ACTION_LOG_NODE:
        if (HTREEITEM node = Tree().FindLogFolderNode(kLogFolderId)) TreeView_SelectItem(Tree().m_hWnd, node);
        return 0;
    case WM_TRAY_NOTIFY:
        OnTrayNotify(wParam, lParam);
        return 0;
    case WM_FRAME_ACTION_EVENT:
        // A lost notice leaves its events queued until the next look.
        if (m_runNoticeHook && !m_runNoticeHook()) return 0;
        OnRunEvents(m_runEvents.Take());
        return 0;
    case WM_RUN_STARTUP_POWER_ON:
        if (m_hostList) m_hostList->OnResumed();
        return 0;
    default:
        if (message == s_taskbarCreated && message != 0) {
            if (ShowsTrayIcon()) AddTrayIcon();
            return 0;
        }
        if (message == s_colorDepthChanged && message != 0) {
            if (ShowsTrayIcon()) UpdateTrayIcon();
            return 0;
        }
        break;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}
