#include "app/AppRules.h"
#include "app/GavelinApp.h"
#include "app/GavelinDoc.h"
#include "app/MainFrame.h"
#include "base/Guid.h"
#include "base/RegKeyEx.h"
#include "model/Host.h"
#include "model/RecordFields.h"
#include "res/Resource.h"
#include "store/GavelinRegistryDB.h"
#include "support/ScratchRegistry.h"
#include "support/TestPaths.h"
#include "engine/ActionLogFileWriter.h"
#include "testing/DialogDriver.h"
#include "ui/Dialog.h"
#include "ui/DpiInfo.h"
#include "ui/GuiApp.h"
#include "ui/View.h"
#include "TestData.h"
#include "TestFrame.h"
#include "views/ActionLogView.h"
#include "views/GavelinView.h"
#include "views/GavelinHtmlView.h"
#include "views/HostListRules.h"
#include "views/SplashWnd.h"

#include "fakebrowser/FakeWebBrowser.h"

#include <commctrl.h>

#include <map>
#include <thread>

#include <gtest/gtest.h>

namespace {

// The real main window in this thread over a scratch store with one folder and hosts that need no network.
struct FrameFixture : TestFrame {
    GUID folderId = GUID_NULL;

    // `prepare` sets the fixture up before the frame opens.
    explicit FrameFixture(int hosts, bool splash = false, const std::function<void(FrameFixture&)>& prepare = {})
    {
        CSplashWnd::s_showSplash = splash;
        {
            CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) { return LoadTestGroups(data, 2); });
            EXPECT_EQ(S_OK, store.Initialize());
            CFolder folder;
            folder.FolderName = L"東京";
            EXPECT_EQ(S_OK, store.AddFolder(folder));
            folderId = folder.FolderId;
            for (int i = 0; i < hosts; ++i) {
                CHost host;
                host.DisplayName = host.HostName = L"pc-" + std::to_wstring(i);
                host.PowerCheckMethod = PowerCheckNone;
                host.PowerStatus = PowerStatusOn;
                host.GroupFlag = 0x1;
                EXPECT_EQ(S_OK, store.AddHost(host));
            }
        }
        if (prepare) prepare(*this);
        Open();
    }

    // Runs the thread's messages until the frame has handled the end of that many background runs.
    void PumpUntilRunsFinished(unsigned runs)
    {
        PumpUntil([&] { return frame->GetFinishedRunCount() >= runs; }, 30000);
    }
};

}  // namespace

TEST(MainFrame, SelectingANodeShowsTheViewOfItsKindAndItsCaption)
{
    FrameFixture fixture(0);
    CGavelinTreeCtrl& tree = fixture.frame->Tree();
    const struct {
        HTREEITEM node;
        DWORD kind;
        const wchar_t* caption;
    } cases[] = {
        {tree.FindTopNode(TreeNodeRoot), TreeNodeRoot, L"Gavelin"},
        {tree.FindFolderNode(fixture.folderId), TreeNodeFolder, L"東京"},
        {tree.FindTopNode(TreeNodeGroupsRoot), TreeNodeGroupsRoot, L"グループ"},
        {tree.FindTopNode(TreeNodeAllHosts), TreeNodeAllHosts, L"すべてのホスト"},
        {tree.FindLogFolderNode(kLogFolderId), TreeNodeLogEntry, L"アクションログ"},
        {tree.FindTopNode(TreeNodeNetworksRoot), TreeNodeNetworksRoot, L"ネットワーク"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(nullptr, c.node) << c.kind;
        fixture.Select(c.node);
        CView* expected = fixture.frame->GetView(ViewIndexForNodeKind(c.kind));
        EXPECT_EQ(expected, fixture.frame->GetActiveView()) << c.kind;
        EXPECT_TRUE(IsWindowVisible(expected->m_hWnd)) << c.kind;
        EXPECT_EQ(IDW_PANE_FIRST, GetDlgCtrlID(expected->m_hWnd)) << c.kind;
        EXPECT_EQ(c.caption, fixture.frame->CaptionBar().GetText()) << c.kind;
    }
    // The folder selected last stays the current folder; all hosts clears it; a group leaves it.
    fixture.Select(tree.FindFolderNode(fixture.folderId));
    EXPECT_TRUE(IsEqualGUID(fixture.folderId, fixture.document->GetCurrentFolderId()));
    fixture.Select(tree.FindTopNode(TreeNodeGroupsRoot));
    EXPECT_TRUE(IsEqualGUID(fixture.folderId, fixture.document->GetCurrentFolderId()));
    fixture.Select(tree.FindTopNode(TreeNodeAllHosts));
    EXPECT_TRUE(IsEqualGUID(GUID_NULL, fixture.document->GetCurrentFolderId()));
}

TEST(MainFrame, TheLogNodeShowsTheActionLogWithItsItemCountAndTheTreesClearEmptiesIt)
{
    ScratchFolder logs;
    {
        CActionLogFileWriter writer(logs.Path().c_str(), 10);
        for (const wchar_t* name : {L"first", L"second"}) {
            CActionItem item;
            item.Type = ActionTypePowerOn;
            item.Host.DisplayName = name;
            item.State = ActionItemSucceeded;
            ASSERT_EQ(S_OK, writer.Write(item));
        }
    }
    FrameFixture fixture(0);
    fixture.settings.LogOutputFolder = logs.Path();
    CGavelinTreeCtrl& tree = fixture.frame->Tree();
    auto statusText = [&] { return fixture.frame->StatusBar().GetPaneText(0); };
    // The first listing selects all hosts first.
    PumpPending();

    fixture.Select(tree.FindLogFolderNode(kLogFolderId));
    auto* view = dynamic_cast<CActionLogView*>(fixture.frame->GetActiveView());
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(2u, view->GetRecords().size());
    EXPECT_EQ(L"second", view->GetRecords()[0].DisplayName);
    EXPECT_TRUE(PumpUntil([&] { return statusText() == L"2 アイテム"; })) << statusText();

    // The tree's menu command reaches the shown log.
    ASSERT_TRUE(fixture.frame->RouteCommand(ID_ACTION_LOG_CLEAR));
    EXPECT_TRUE(view->GetRecords().empty());
    EXPECT_TRUE(PumpUntil([&] { return statusText() == L"0 アイテム"; })) << statusText();

    // Any other view leaves the idle prompt.
    fixture.Select(tree.FindTopNode(TreeNodeAllHosts));
    EXPECT_TRUE(PumpUntil([&] { return statusText() == L"準備完了"; })) << statusText();
}

namespace {

bool HasFocusWithin(HWND window)
{
    HWND focus = GetFocus();
    return focus && (focus == window || IsChild(window, focus));
}

// Closes each dialog of ours that opens, with Cancel, from inside its modal loop once it is shown, and notes whether
// the keyboard was in it by then.
class CancelEachDialog : public CMessageFilter {
public:
    static constexpr UINT kCloseMessage = WM_APP + 0x3F10;
    CancelEachDialog()
    {
        CMessageLoop::ForThread().AddFilter(this);
        CDialog::SetInitHook([this](CDialog& dialog) {
            m_open = dialog.m_hWnd;
            PostThreadMessageW(GetCurrentThreadId(), kCloseMessage, 0, 0);
        });
    }
    ~CancelEachDialog() override
    {
        CDialog::SetInitHook({});
        CMessageLoop::ForThread().RemoveFilter(this);
    }
    bool PreTranslateMessage(MSG& message) override
    {
        if (message.hwnd != nullptr || message.message != kCloseMessage) return false;
        if (IsWindow(m_open)) {
            focusedDialogs += HasFocusWithin(m_open) ? 1 : 0;
            ++closed;
            PostMessageW(m_open, WM_COMMAND, IDCANCEL, 0);
        }
        return true;
    }
    int closed = 0;
    int focusedDialogs = 0;

private:
    HWND m_open = nullptr;
};

// Closes the platform's message box that a test opens with OK, from the box's own loop, and notes whether the
// keyboard was in it by then.
HWND g_boxOwner = nullptr;
bool g_boxHadFocus = false;

BOOL CALLBACK FindOwnedBox(HWND window, LPARAM found)
{
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (lstrcmpW(className, L"#32770") != 0 || GetWindow(window, GW_OWNER) != g_boxOwner) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

void CALLBACK CloseMessageBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindOwnedBox, reinterpret_cast<LPARAM>(&box));
    if (!box || !IsWindowVisible(box)) return;
    KillTimer(nullptr, timer);
    g_boxHadFocus = HasFocusWithin(box);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

// The test programs share one display, and any of them that shows a window takes the foreground. The frame and its
// dialogs run on a desktop of their own, on a thread of the test that has no window yet: the activation and the focus
// they are given are theirs.
void RunOnOwnDesktop(const std::function<void()>& body)
{
    HDESK desktop = CreateDesktopW(L"GavelinFocusTest", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    ASSERT_NE(nullptr, desktop);
    std::thread thread([&] {
        if (SetThreadDesktop(desktop)) {
            body();
        } else {
            ADD_FAILURE() << "no desktop of its own: " << GetLastError();
        }
    });
    thread.join();
    CloseDesktop(desktop);
}

}  // namespace

// The frame hands the keyboard to its active view whenever it is given it: when a dialog or a box that it owned
// closes, and when the view that had it is switched away. Kept by the frame itself, it left the host list without a
// highlighted row while Delete and the toolbar still acted on the selected hosts.
TEST(MainFrame, TheActiveViewHasTheKeyboardAfterADialogOrABoxOfTheFrameAndAfterAViewSwitch)
{
    RunOnOwnDesktop([] {
        FrameFixture fixture(3);
        CMainFrame& frame = *fixture.frame;
        fixture.PumpUntilRunsFinished(1);
        CGavelinTreeCtrl& tree = frame.Tree();
        HWND hostList = frame.GetView(0)->m_hWnd;
        ASSERT_EQ(frame.GetView(0), frame.GetActiveView());
        DialogDriver::SelectListRow(hostList, 1);
        SetForegroundWindow(frame.m_hWnd);
        SetFocus(hostList);
        ASSERT_EQ(hostList, GetFocus());

        // A real modal dialog of the frame, shown and closed by its Cancel.
        const auto frameDialog = [&] {
            CancelEachDialog closer;
            ASSERT_TRUE(frame.RouteCommand(ID_EXTERNAL_PROGRAMS));
            EXPECT_EQ(1, closer.closed);
            EXPECT_EQ(1, closer.focusedDialogs) << "the dialog never had the keyboard";
        };
        frameDialog();
        EXPECT_EQ(hostList, GetFocus());

        // The platform's message box over the frame.
        g_boxOwner = frame.m_hWnd;
        g_boxHadFocus = false;
        SetTimer(nullptr, 0, 10, CloseMessageBox);
        EXPECT_EQ(IDOK, AppMessageBox(frame.m_hWnd, L"確認", MB_OK));
        EXPECT_TRUE(g_boxHadFocus) << "the box never had the keyboard";
        EXPECT_EQ(hostList, GetFocus());

        // The view that had the keyboard hands it to the view that replaces it; the tree keeps it while it is walked.
        fixture.Select(tree.FindLogFolderNode(kLogFolderId));
        ASSERT_EQ(frame.GetView(3), frame.GetActiveView());
        EXPECT_TRUE(HasFocusWithin(frame.GetView(3)->m_hWnd));
        SetFocus(tree.m_hWnd);
        fixture.Select(tree.FindTopNode(TreeNodeAllHosts));
        ASSERT_EQ(frame.GetView(0), frame.GetActiveView());
        EXPECT_EQ(tree.m_hWnd, GetFocus());
        // After a dialog the keyboard is in the active view, as when the frame is activated by a click on its caption.
        frameDialog();
        EXPECT_EQ(hostList, GetFocus());
    });
}

TEST(MainFrame, BackgroundRunIsOneAtATimeAndDropsEventsOfAReplacedRun)
{
    FrameFixture fixture(3);
    CMainFrame& frame = *fixture.frame;
    HWND progress = frame.StatusBar().GetProgressCtrl();
    EXPECT_TRUE(fixture.Enabled(ID_REFRESH_ALL_HOSTS));
    EXPECT_FALSE(fixture.Enabled(ID_REFRESH_STOP));

    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    const UINT first = frame.GetRunSerial();
    EXPECT_EQ(1u, first);
    fixture.PumpUntilRunsFinished(1);
    EXPECT_FALSE(IsWindowVisible(progress));
    EXPECT_EQ(3, static_cast<int>(SendMessageW(progress, PBM_GETRANGE, FALSE, 0)));

    // A finished run is replaced by the next; events still queued from the first one change nothing. (The run's
    // controller thread ends just after it posted the end.)
    for (DWORD start = GetTickCount(); frame.IsRefreshRunning() && GetTickCount() - start < 30000;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    EXPECT_EQ(2u, frame.GetRunSerial());
    fixture.PumpUntilRunsFinished(2);
    CWorkerEvents<RunEvent>& events = frame.RunEvents();
    EXPECT_FALSE(events.Post(first, {ActionEventRunStarted, 0}));
    PumpPending();
    EXPECT_FALSE(IsWindowVisible(progress));
    EXPECT_TRUE(events.Post(2, {ActionEventRunStarted, 0}));
    PumpPending();
    EXPECT_TRUE(IsWindowVisible(progress));
    EXPECT_FALSE(events.Post(first, {ActionEventRunFinished, 0}));
    PumpPending();
    EXPECT_TRUE(IsWindowVisible(progress));
    EXPECT_TRUE(events.Post(2, {ActionEventRunFinished, 0}));
    PumpPending();
    EXPECT_FALSE(IsWindowVisible(progress));

    // With the hosts' status check off, the run writes their status as unknown.
    CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) { return LoadTestGroups(data, 2); });
    std::vector<CHost> hosts;
    ASSERT_EQ(S_OK, store.GetHosts(hosts));
    ASSERT_EQ(3u, hosts.size());
    for (const CHost& host : hosts) EXPECT_EQ(static_cast<DWORD>(PowerStatusUnknown), host.PowerStatus);
}

TEST(MainFrame, TheToolbarShowsItsTextsUnderThePicturesWithinAnEightHundredPixelWindow)
{
    FrameFixture fixture(0);
    HWND frame = fixture.frame->m_hWnd;
    HWND toolbar = GetDlgItem(GetDlgItem(frame, IDW_REBAR), IDW_TOOLBAR);
    ASSERT_NE(nullptr, toolbar);
    EXPECT_EQ(0, GetWindowLongW(toolbar, GWL_STYLE) & TBSTYLE_LIST);
    const int width = MulDiv(GetDpiInfo().DpiX, 800, 96);
    SetWindowPos(frame, nullptr, 0, 0, width, MulDiv(GetDpiInfo().DpiY, 520, 96), SWP_NOZORDER | SWP_NOMOVE);
    RECT client = {};
    GetClientRect(frame, &client);
    const int count = static_cast<int>(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
    ASSERT_EQ(12, count);
    RECT last = {};
    ASSERT_TRUE(SendMessageW(toolbar, TB_GETITEMRECT, count - 1, reinterpret_cast<LPARAM>(&last)));
    MapWindowPoints(toolbar, frame, reinterpret_cast<POINT*>(&last), 2);
    EXPECT_LE(last.right, client.right) << "the help button lies outside the window";
    // Every button is as high as its picture, its text under it and the 8 pixels more that the frame gives them.
    RECT first = {};
    ASSERT_TRUE(SendMessageW(toolbar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
    EXPECT_GT(first.bottom - first.top, MulDiv(GetDpiInfo().SnappedDpiX, 47, 96) + 8);
}

TEST(MainFrame, HostsOfABackgroundRunAreReadOffTheWindowsThreadAndAStopMeanwhileStartsNoRun)
{
    FrameFixture fixture(3);
    CMainFrame& frame = *fixture.frame;
    HWND progress = frame.StatusBar().GetProgressCtrl();
    auto powerStatuses = [] {
        CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) { return LoadTestGroups(data, 2); });
        std::vector<CHost> hosts;
        EXPECT_EQ(S_OK, store.GetHosts(hosts));
        std::vector<DWORD> statuses;
        for (const CHost& host : hosts) statuses.push_back(host.PowerStatus);
        return statuses;
    };
    // Runs the thread's messages until no run is going.
    auto pumpUntilIdle = [&] { PumpUntil([&] { return !frame.IsRefreshRunning(); }, 30000); };

    // From the command until the hosts have been read the run counts as going: a second request is dropped and the
    // stop command is offered.
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    EXPECT_TRUE(frame.IsRefreshRunning());
    EXPECT_FALSE(fixture.Enabled(ID_REFRESH_ALL_HOSTS));
    EXPECT_TRUE(fixture.Enabled(ID_REFRESH_STOP));
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    EXPECT_EQ(1u, frame.GetRunSerial());

    // Stopped before the hosts arrived: no run starts, nothing is written.
    frame.OnCommand(ID_REFRESH_STOP);
    pumpUntilIdle();
    EXPECT_FALSE(frame.IsRefreshRunning());
    EXPECT_EQ(0u, frame.GetFinishedRunCount());
    EXPECT_EQ(0u, frame.GetStatusWriteCount());
    EXPECT_FALSE(IsWindowVisible(progress));
    EXPECT_EQ((std::vector<DWORD>(3, PowerStatusOn)), powerStatuses());

    // The next request runs over every host.
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    fixture.PumpUntilRunsFinished(1);
    EXPECT_EQ(1u, frame.GetFinishedRunCount());
    EXPECT_EQ((std::vector<DWORD>(3, PowerStatusUnknown)), powerStatuses());

    // The notice that tells of the read's end is lost (a queue can be full): the next request takes the read up and
    // runs it.
    pumpUntilIdle();
    bool lost = false;
    frame.SetRunNoticeHook([&] { return lost ? true : !(lost = true); });
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    ASSERT_TRUE(PumpUntil([&] { return lost; }, 30000));
    frame.SetRunNoticeHook({});
    EXPECT_TRUE(frame.IsRefreshRunning());
    EXPECT_EQ(1u, frame.GetFinishedRunCount());
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    fixture.PumpUntilRunsFinished(2);
    EXPECT_EQ(2u, frame.GetFinishedRunCount());
    EXPECT_EQ(3u, frame.GetRunSerial());

    // A read still going when the window goes: the window waits for it (the fixture destroys the window now).
    pumpUntilIdle();
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    EXPECT_TRUE(frame.IsRefreshRunning());
}

TEST(MainFrame, ABackgroundRunReadsTheValuesOfAStatusCheckAlone)
{
    FrameFixture fixture(3);
    CMainFrame& frame = *fixture.frame;
    // One host's program placements cannot be read (a placement key that no GUID names) and another's group flags
    // are damaged: a whole read fails on them, a read of a status check's values does not look there.
    CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) { return LoadTestGroups(data, 2); });
    std::vector<CHost> hosts;
    ASSERT_EQ(S_OK, store.GetHosts(hosts));
    ASSERT_EQ(3u, hosts.size());
    const std::wstring placement = L"Software\\Tanwick\\Gavelin 2015\\Settings\\Hosts\\" +
                                   GuidToString(hosts[1].HostId) + L"\\ExternalProgramOrders\\stray";
    const std::wstring damaged = L"Software\\Tanwick\\Gavelin 2015\\Settings\\Hosts\\" + GuidToString(hosts[2].HostId);
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, damaged.c_str(), L"GroupFlag", REG_SZ, L"1",
                                             2 * sizeof(wchar_t)));
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, placement.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &key, nullptr));
    RegCloseKey(key);
    hosts.clear();
    ASSERT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_DATA), store.GetHosts(hosts));

    // The host list's own whole reads fail and say so: their boxes are closed.
    DialogDriver::OpenedDialogRecorder errors(IDD_ERROR_MESSAGE, IDC_ERROR_MESSAGE);
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    fixture.PumpUntilRunsFinished(1);
    EXPECT_EQ(3u, frame.GetStatusWriteCount());
    hosts.clear();
    ASSERT_EQ(S_OK, store.GetHosts(hosts, HostParts::StatusCheckValues));
    for (const std::wstring& name : {std::wstring(L"IPAddress"), std::wstring(L"PowerStatus")}) {
        for (const CHost& host : hosts) {
            DWORD value = 7, size = sizeof(value);
            const std::wstring path = L"Software\\Tanwick\\Gavelin 2015\\Settings\\Hosts\\" + GuidToString(host.HostId);
            ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_DWORD,
                                                  nullptr, &value, &size));
            EXPECT_EQ(name == L"PowerStatus" ? static_cast<DWORD>(PowerStatusUnknown) : host.IPAddress, value);
        }
    }
}

// More hosts than one pass queues: the run starts on the first and takes the others from the message loop; every
// host is checked once and the progress range counts them all.
TEST(MainFrame, ABackgroundRunOverManyHostsQueuesThemAPassAtATimeAndChecksEveryOne)
{
    const int kHosts = 1200;
    FrameFixture fixture(0, false, [&](FrameFixture&) { ImportHosts(kHosts); });
    CMainFrame& frame = *fixture.frame;
    fixture.PumpUntilRunsFinished(1);
    EXPECT_EQ(static_cast<unsigned>(kHosts), frame.GetStatusWriteCount());
    EXPECT_EQ(kHosts, static_cast<int>(SendMessageW(frame.StatusBar().GetProgressCtrl(), PBM_GETRANGE, FALSE, 0)));
    CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) { return LoadTestGroups(data, 2); });
    std::vector<CHost> hosts;
    ASSERT_EQ(S_OK, store.GetHosts(hosts, HostParts::Key));
    int unknown = 0;
    for (const CHost& host : hosts) unknown += host.PowerStatus == PowerStatusUnknown ? 1 : 0;
    EXPECT_EQ(kHosts, unknown);
}

// Sets one of the window classes' tuning values for a test and puts it back afterwards.
class ScopedTuning {
public:
    ScopedTuning(DWORD& value, DWORD testValue) : m_value(value), m_saved(value) { value = testValue; }
    ~ScopedTuning() { m_value = m_saved; }
    ScopedTuning(const ScopedTuning&) = delete;
    ScopedTuning& operator=(const ScopedTuning&) = delete;

private:
    DWORD& m_value;
    const DWORD m_saved;
};

// The run writes each host's status once, when its item finishes, a batch of hosts at a time with the host list's
// key opened once per batch, and batches per pass as long as the pass has time; the window handles its messages
// between passes, and the run ends after its last write.
TEST(MainFrame, ABackgroundRunWritesEachHostsStatusOnceWhenItsItemFinishesABatchAtATime)
{
    const int kHosts = 300;   // more than two batches
    // A pass of the background run given no time at all: one step per pass.
    ScopedTuning oneStep(CMainFrame::s_passBudgetMs, 0);
    // The host list shows each batch as it is written, not in bursts of its own (the view's tests show those).
    ScopedTuning shownAtOnce(CGavelinView::s_statusRepaintMs, 0);
    FrameFixture fixture(0, false, [&](FrameFixture&) { ImportHosts(kHosts); });
    CMainFrame& frame = *fixture.frame;
    fixture.PumpUntilRunsFinished(1);
    EXPECT_EQ(static_cast<unsigned>(kHosts), frame.GetStatusWriteCount());
    CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) { return LoadTestGroups(data, 2); });
    auto statuses = [&] {
        std::vector<CHost> hosts;
        EXPECT_EQ(S_OK, store.GetHosts(hosts, HostParts::Key));
        std::map<DWORD, int> counts;
        for (const CHost& host : hosts) ++counts[host.PowerStatus];
        return counts;
    };
    EXPECT_EQ((std::map<DWORD, int>{{PowerStatusUnknown, kHosts}}), statuses());

    // The run's items again, as their threads would tell of them: starting and changing writes nothing.
    std::vector<CHost> hosts;
    ASSERT_EQ(S_OK, store.GetHosts(hosts, HostParts::Key));
    for (CHost& host : hosts) host.PowerStatus = PowerStatusOn;
    ASSERT_EQ(S_OK, store.UpdateHostStatus(hosts));
    // The list shows them as stored now; what the run writes it shows without reading them again.
    HWND list = frame.GetView(0)->m_hWnd;
    frame.GetView(0)->OnCommand(ID_VIEW_REFRESH);
    auto rowImages = [&] {
        std::map<int, int> counts;
        for (int row = 0, rows = ListView_GetItemCount(list); row < rows; ++row) {
            LVITEMW item = {};
            item.mask = LVIF_IMAGE;
            item.iItem = row;
            ListView_GetItem(list, &item);
            ++counts[item.iImage];
        }
        return counts;
    };
    EXPECT_EQ((std::map<int, int>{{HostImageIndex(PowerStatusOn), kHosts}}), rowImages());
    CWorkerEvents<RunEvent>& events = frame.RunEvents();
    const UINT run = frame.GetRunSerial();
    const unsigned writes = frame.GetStatusWriteCount();
    const unsigned long long callsBefore = RegistryFaultInjector::TotalCalls();
    for (UINT item = 0; item < kHosts; ++item) {
        ASSERT_TRUE(events.Post(run, {ActionEventItemStarted, item}));
        ASSERT_TRUE(events.Post(run, {ActionEventItemUpdated, item}));
    }
    PumpPending();
    EXPECT_EQ(writes, frame.GetStatusWriteCount());
    EXPECT_EQ(callsBefore, RegistryFaultInjector::TotalCalls());

    // All of them finish at once: one pass writes one batch, opening the list key once for it and each host's key.
    for (UINT item = 0; item < kHosts; ++item) ASSERT_TRUE(events.Post(run, {ActionEventItemFinished, item}));
    RegistryFaultInjector::FailNthCall(UINT_MAX, ERROR_SUCCESS, RegistryFaultInjector::Open);
    SendMessageW(frame.m_hWnd, WM_FRAME_ACTION_EVENT, run, 0);
    const unsigned firstPass = frame.GetStatusWriteCount() - writes;
    const unsigned firstPassOpens = RegistryFaultInjector::CallsSeen();
    EXPECT_GT(firstPass, 0u);
    EXPECT_LT(firstPass, static_cast<unsigned>(kHosts)) << "one pass wrote every host";
    EXPECT_EQ(firstPass + 1, firstPassOpens);
    EXPECT_TRUE(frame.IsRefreshRunning()) << "the run goes on while statuses wait to be written";
    // The rest follows from the message loop.
    ASSERT_TRUE(PumpUntil([&] { return frame.GetStatusWriteCount() - writes == static_cast<unsigned>(kHosts); }));
    const unsigned batches = (kHosts + firstPass - 1) / firstPass;
    EXPECT_EQ(static_cast<unsigned>(kHosts) + batches, RegistryFaultInjector::CallsSeen());
    RegistryFaultInjector::Clear();
    EXPECT_EQ((std::map<DWORD, int>{{PowerStatusUnknown, kHosts}}), statuses());
    EXPECT_EQ((std::map<int, int>{{HostImageIndex(PowerStatusUnknown), kHosts}}), rowImages());

    // A pass with time enough writes every batch waiting, each still with the list key opened once for it.
    ASSERT_EQ(S_OK, store.UpdateHostStatus(hosts));
    frame.GetView(0)->OnCommand(ID_VIEW_REFRESH);
    CMainFrame::s_passBudgetMs = 60000;
    for (UINT item = 0; item < kHosts; ++item) ASSERT_TRUE(events.Post(run, {ActionEventItemFinished, item}));
    RegistryFaultInjector::FailNthCall(UINT_MAX, ERROR_SUCCESS, RegistryFaultInjector::Open);
    SendMessageW(frame.m_hWnd, WM_FRAME_ACTION_EVENT, run, 0);
    EXPECT_EQ(writes + 2 * static_cast<unsigned>(kHosts), frame.GetStatusWriteCount());
    EXPECT_EQ(static_cast<unsigned>(kHosts) + batches, RegistryFaultInjector::CallsSeen());
    RegistryFaultInjector::Clear();
    EXPECT_EQ((std::map<DWORD, int>{{PowerStatusUnknown, kHosts}}), statuses());
    EXPECT_EQ((std::map<int, int>{{HostImageIndex(PowerStatusUnknown), kHosts}}), rowImages());
    CMainFrame::s_passBudgetMs = 0;

    // The end of a run is handled after the statuses of its last items are written.
    const unsigned runs = frame.GetFinishedRunCount();
    for (UINT item = 0; item < kHosts; ++item) ASSERT_TRUE(events.Post(run, {ActionEventItemFinished, item}));
    ASSERT_TRUE(events.Post(run, {ActionEventRunFinished, 0}));
    SendMessageW(frame.m_hWnd, WM_FRAME_ACTION_EVENT, run, 0);
    EXPECT_EQ(runs, frame.GetFinishedRunCount());
    ASSERT_TRUE(PumpUntil([&] { return frame.GetFinishedRunCount() == runs + 1; }));
    EXPECT_FALSE(frame.IsRefreshRunning());

    // A host deleted meanwhile costs the others of its batch nothing, and is not written back.
    ASSERT_EQ(S_OK, store.UpdateHostStatus(hosts));
    ASSERT_EQ(S_OK, store.DeleteHosts({hosts[1].HostId}));
    const unsigned before = frame.GetStatusWriteCount();
    for (UINT item = 0; item < kHosts; ++item) ASSERT_TRUE(events.Post(run, {ActionEventItemFinished, item}));
    ASSERT_TRUE(PumpUntil([&] { return frame.GetStatusWriteCount() - before == static_cast<unsigned>(kHosts); }));
    EXPECT_FALSE(frame.IsRefreshRunning());
    EXPECT_EQ((std::map<DWORD, int>{{PowerStatusUnknown, kHosts - 1}}), statuses());
}

namespace {

CMainFrame* g_menuOwner = nullptr;
DWORD g_menuOpened = 0;
bool g_menuEndedByTest = false;

// Ends the open menu once the frame has handled the end of its run (the splash is gone, no run is going), or after
// 30 s; a menu that ended by itself before never calls this again.
void CALLBACK EndMenuAfterTheRun(HWND, UINT, UINT_PTR timer, DWORD)
{
    const bool runHandled = !CSplashWnd::s_splash && !g_menuOwner->IsRefreshRunning();
    if (!runHandled && GetTickCount() - g_menuOpened < 30000) return;
    KillTimer(nullptr, timer);
    g_menuEndedByTest = true;
    EndMenu();
}

}  // namespace

TEST(MainFrame, EndOfTheFirstRunClosesTheSplashAndLeavesAnOpenMenuAlone)
{
    FrameFixture fixture(3, true);
    CMainFrame& frame = *fixture.frame;
    ASSERT_NE(nullptr, CSplashWnd::s_splash);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, ID_POWER_OFF_SELECTED + 27, L"すべてのグループ");

    // The user opens a menu (the tray menu, which no key or click of the program's own windows precedes) and moves
    // onto its item, while the first background run ends.
    PostMessageW(frame.m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    g_menuOwner = &frame;
    g_menuOpened = GetTickCount();
    g_menuEndedByTest = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, EndMenuAfterTheRun);
    ASSERT_NE(0u, timer);
    const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, frame.m_hWnd, nullptr);
    KillTimer(nullptr, timer);
    DestroyMenu(menu);

    EXPECT_EQ(0u, chosen) << "the end of the run chose the highlighted command";
    EXPECT_TRUE(g_menuEndedByTest) << "the end of the run closed the menu";
    EXPECT_EQ(nullptr, CSplashWnd::s_splash);
    EXPECT_FALSE(frame.IsRefreshRunning());
    MSG key;
    EXPECT_FALSE(PeekMessageW(&key, frame.m_hWnd, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) << "a key is left for the frame";
}

TEST(MainFrame, TheHostListsFirstListingBuildsTheTreeStartsAStatusRunAndListsAllHosts)
{
    FrameFixture fixture(3);
    CMainFrame& frame = *fixture.frame;
    // What the list asked for while the frame was being created comes once the creation is over.
    fixture.PumpUntilRunsFinished(1);
    CGavelinTreeCtrl& tree = frame.Tree();
    EXPECT_NE(nullptr, tree.FindFolderNode(fixture.folderId));
    const CGavelinTreeItem* selected = tree.GetItemRecord(tree.GetSelectedNode());
    ASSERT_NE(nullptr, selected);
    EXPECT_EQ(static_cast<DWORD>(TreeNodeAllHosts), selected->Kind);
    EXPECT_EQ(1u, frame.GetRunSerial());
    EXPECT_EQ(frame.GetView(0), frame.GetActiveView());
    EXPECT_EQ(3, static_cast<int>(SendMessageW(frame.GetView(0)->m_hWnd, LVM_GETITEMCOUNT, 0, 0)));
}

namespace {

// The shell's notification-area call as a busy shell answers it: each call takes the next answer of the script
// (TRUE, or FALSE with the error), and answers TRUE once the script has run out.
struct ShellScript {
    std::vector<DWORD> errors;   // 0: success
    std::vector<std::pair<DWORD, DWORD>> calls;   // operation, tick
    size_t next = 0;
};
ShellScript* g_shell = nullptr;

BOOL WINAPI ScriptedShellNotifyIcon(DWORD operation, PNOTIFYICONDATAW)
{
    g_shell->calls.push_back({operation, GetTickCount()});
    const DWORD error = g_shell->next < g_shell->errors.size() ? g_shell->errors[g_shell->next++] : 0;
    if (error == 0) return TRUE;
    SetLastError(error);
    return FALSE;
}

struct ScriptedShell {
    explicit ScriptedShell(std::vector<DWORD> errors)
    {
        script.errors = std::move(errors);
        g_shell = &script;
        CMainFrame::s_shellNotifyIcon = ScriptedShellNotifyIcon;
    }
    ~ScriptedShell()
    {
        CMainFrame::s_shellNotifyIcon = Shell_NotifyIconW;
        g_shell = nullptr;
    }
    std::vector<DWORD> Operations() const
    {
        std::vector<DWORD> operations;
        for (const auto& call : script.calls) operations.push_back(call.first);
        return operations;
    }
    ShellScript script;
};

struct TrayErrors : DialogDriver::OpenedDialogRecorder {
    TrayErrors() : OpenedDialogRecorder(IDD_ERROR_MESSAGE, IDC_ERROR_MESSAGE) {}
};

}  // namespace

// A shell too busy to answer is asked again a second later from the message loop, not from a sleeping thread: the
// frame opens at once and the icon comes when the shell has it. After five busy rounds the failure is shown.
TEST(MainFrame, TheTrayIconIsAskedForAgainFromTheMessageLoopWhileTheShellIsBusy)
{
    const DWORD busy = ERROR_TIMEOUT;
    const struct Case {
        const char* what;
        std::vector<DWORD> errors;
        std::vector<DWORD> operations;
        bool added;
        bool reported;
    } cases[] = {
        {"added at once", {}, {NIM_ADD}, true, false},
        {"busy, then the modify finds it", {busy}, {NIM_ADD, NIM_MODIFY}, true, false},
        {"busy twice", {busy, ERROR_ACCESS_DENIED}, {NIM_ADD, NIM_MODIFY, NIM_ADD}, true, false},
        {"refused", {ERROR_ACCESS_DENIED}, {NIM_ADD}, false, true},
        {"busy five times",
         std::vector<DWORD>(10, busy),
         {NIM_ADD, NIM_MODIFY, NIM_ADD, NIM_MODIFY, NIM_ADD, NIM_MODIFY, NIM_ADD, NIM_MODIFY, NIM_ADD, NIM_MODIFY},
         false,
         true},
    };
    for (const Case& c : cases) {
        ScriptedShell shell(c.errors);
        TrayErrors errors;
        FrameFixture fixture(0);
        // Only the resident program adds its icon at the start; this one is told to now, as new settings would.
        const DWORD start = GetTickCount();
        fixture.settings.StayTasktray = 1;
        CMainFrame& frame = *fixture.frame;
        frame.AddTrayIcon(true);
        EXPECT_LT(GetTickCount() - start, 500u) << c.what << ": the frame's thread was held";
        const size_t expectedCalls = c.operations.size();
        ASSERT_TRUE(PumpUntil([&] { return shell.script.calls.size() >= expectedCalls &&
                                           (c.added == frame.IsTrayIconAdded()) &&
                                           errors.texts.size() == (c.reported ? 1u : 0u); },
                              20000))
            << c.what;
        // The frame's destruction removes the icon: only the adding is looked at.
        std::vector<DWORD> operations = shell.Operations();
        operations.resize(std::min(operations.size(), expectedCalls));
        EXPECT_EQ(c.operations, operations) << c.what;
        for (size_t i = 1; i < expectedCalls; i += 2) {
            EXPECT_GE(shell.script.calls[i].second - shell.script.calls[i - 1].second, 900u) << c.what << " " << i;
        }
        if (c.reported) {
            EXPECT_EQ(L"通知領域にアイコンを追加できません。", errors.texts[0]) << c.what;
        }
    }
}

namespace {

// What a second start, the resident program's user and the progress dialog find of the frame at one moment.
struct StartupState {
    bool seen = false;
    bool property = false;     // a second start finds the window by it
    bool mainWindow = false;   // the application's main window (the progress dialog's owner and taskbar button)
    bool trayIcon = false;
    HWND dialogOwner = nullptr;

    void Take(CMainFrame& frame)
    {
        seen = true;
        property = GetPropW(frame.m_hWnd, kSingleInstanceName) == reinterpret_cast<HANDLE>(1);
        mainWindow = frame.m_hWnd && GetAppMainWindow() == frame.m_hWnd;
        trayIcon = frame.IsTrayIconAdded();
    }
};

}  // namespace

// "/autorun": the host list's first update begins the start-up power-on (its wait, or with no delay its progress
// dialog) only once the window is complete: a second start finds it by its property, it is the application's main
// window (which owns the dialog), and a resident program has its tray icon.
TEST(MainFrame, AnAutorunStartBeginsTheStartupPowerOnOnlyOnceTheWindowIsCompleteAndKnown)
{
    const struct Case {
        const char* what;
        DWORD delaySeconds;
    } cases[] = {
        {"a wait first", 30},
        {"no wait: the progress dialog at once", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGuiApp app;
        ScriptedShell shell({});
        StartupState waitBegins, dialogOpens;
        CMainFrame* opening = nullptr;
        CDialog::SetInitHook([&](CDialog& dialog) {
            if (dialogOpens.seen || !opening) return;
            dialogOpens.Take(*opening);
            dialogOpens.dialogOwner = GetWindow(dialog.m_hWnd, GW_OWNER);
        });
        FrameFixture fixture(2, false, [&](FrameFixture& f) {
            f.autorun = true;
            f.settings.StayTasktray = 1;
            f.settings.LogonLinkedActionGroupPowerOn = 0x1;
            f.settings.AutorunDelay = c.delaySeconds;
            // No plug-ins: every power-on fails, and the dialog closes all the same.
            f.settings.IgnoreError = 1;
            f.beforeLoad = [&](CMainFrame& frame) {
                opening = &frame;
                frame.SetHostListWaitHook([&](DWORD) {
                    if (!waitBegins.seen) waitBegins.Take(frame);
                });
            };
        });
        CDialog::SetInitHook({});
        CMainFrame& frame = *fixture.frame;
        const StartupState& began = c.delaySeconds ? waitBegins : dialogOpens;
        ASSERT_TRUE(began.seen);
        EXPECT_TRUE(began.property);
        EXPECT_TRUE(began.mainWindow);
        EXPECT_TRUE(began.trayIcon);
        if (c.delaySeconds == 0) {
            EXPECT_EQ(frame.m_hWnd, began.dialogOwner);
        } else {
            EXPECT_FALSE(dialogOpens.seen) << "the dialog waits for the delay";
        }
        // Closed as the application would: it is no longer the main window, so no quit message is left behind.
        app.m_mainWindow = nullptr;
        fixture.Close();
    }
}

namespace {

// The frame's window seen from outside: the command items of each menu opened on it, with their state after the
// frame's update pass; an open menu is closed as soon as it waits for input.
struct MenuWatch {
    static MenuWatch* s_watch;
    HWND window;
    WNDPROC original;
    int menusOpened = 0;
    std::map<UINT, UINT> states;   // id -> MF_CHECKED, MF_GRAYED of GetMenuState
    std::map<UINT, bool> radio;    // id -> drawn as a radio mark

    explicit MenuWatch(HWND frame) : window(frame)
    {
        s_watch = this;
        original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MenuWatch::WindowProc)));
    }
    ~MenuWatch()
    {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        s_watch = nullptr;
    }
    void Clear()
    {
        menusOpened = 0;
        states.clear();
        radio.clear();
    }

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        MenuWatch& watch = *s_watch;
        const LRESULT result = CallWindowProcW(watch.original, hwnd, message, wParam, lParam);
        if (message == WM_INITMENUPOPUP) {
            HMENU menu = reinterpret_cast<HMENU>(wParam);
            ++watch.menusOpened;
            for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i) {
                const UINT id = GetMenuItemID(menu, i);
                if (id == 0 || id == static_cast<UINT>(-1)) continue;
                watch.states[id] = GetMenuState(menu, i, MF_BYPOSITION);
                MENUITEMINFOW info = {sizeof(info)};
                info.fMask = MIIM_FTYPE;
                GetMenuItemInfoW(menu, i, TRUE, &info);
                watch.radio[id] = (info.fType & MFT_RADIOCHECK) != 0;
            }
        }
        if (message == WM_ENTERIDLE && wParam == MSGF_MENU) EndMenu();
        return result;
    }
};
MenuWatch* MenuWatch::s_watch = nullptr;

void DropDown(CMainFrame& frame, UINT button)
{
    NMTOOLBARW info = {};
    info.hdr.hwndFrom = GetDlgItem(frame.m_hWnd, IDW_TOOLBAR);
    info.hdr.idFrom = IDW_TOOLBAR;
    info.hdr.code = TBN_DROPDOWN;
    info.iItem = static_cast<int>(button);
    SendMessageW(frame.m_hWnd, WM_NOTIFY, IDW_TOOLBAR, reinterpret_cast<LPARAM>(&info));
}

}  // namespace

// The style button's arrow offers the list's two styles, the current one radio-marked by the host list; only that
// button has a menu.
TEST(MainFrame, TheStyleButtonsArrowOffersLargeIconsAndDetailsWithTheCurrentStyleMarked)
{
    FrameFixture fixture(3);
    CMainFrame& frame = *fixture.frame;
    fixture.PumpUntilRunsFinished(1);
    HWND list = frame.GetView(0)->m_hWnd;
    MenuWatch watch(frame.m_hWnd);

    const struct Case {
        const char* what;
        UINT command;   // sent to the frame before the arrow is pressed
        DWORD style;
        UINT marked, unmarked;
    } cases[] = {
        {"icons, as the list starts", 0, LVS_ICON, ID_VIEW_LARGEICON, ID_VIEW_DETAILS},
        {"details chosen", ID_VIEW_DETAILS, LVS_REPORT, ID_VIEW_DETAILS, ID_VIEW_LARGEICON},
        {"the button itself toggles back to icons", ID_VIEW_CHANGE_STYLE, LVS_ICON, ID_VIEW_LARGEICON,
         ID_VIEW_DETAILS},
        {"details by the button", ID_VIEW_CHANGE_STYLE, LVS_REPORT, ID_VIEW_DETAILS, ID_VIEW_LARGEICON},
        {"large icons chosen", ID_VIEW_LARGEICON, LVS_ICON, ID_VIEW_LARGEICON, ID_VIEW_DETAILS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.command) SendMessageW(frame.m_hWnd, WM_COMMAND, c.command, 0);
        EXPECT_EQ(c.style, static_cast<DWORD>(GetWindowLongPtrW(list, GWL_STYLE) & LVS_TYPEMASK));
        watch.Clear();
        DropDown(frame, ID_VIEW_CHANGE_STYLE);
        ASSERT_EQ(1, watch.menusOpened);
        ASSERT_EQ(2u, watch.states.size());
        EXPECT_EQ(static_cast<UINT>(MF_CHECKED), watch.states[c.marked] & (MF_CHECKED | MF_GRAYED));
        EXPECT_EQ(0u, watch.states[c.unmarked] & (MF_CHECKED | MF_GRAYED));
        EXPECT_TRUE(watch.radio[c.marked]);
    }

    watch.Clear();
    DropDown(frame, ID_HOST_NEW);
    EXPECT_EQ(0, watch.menusOpened);
}

TEST(MainFrame, TheRootNodeShowsTheStartPageWhoseLinksReachTheFramesCommands)
{
    TestFrame fixture;  // OLE first: the fake browser is registered in this thread's apartment
    CFakeWebBrowserServer browsers;
    ASSERT_EQ(S_OK, browsers.Registration());
    {
        CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) { return LoadTestGroups(data, 2); });
        ASSERT_EQ(S_OK, store.Initialize());
    }
    fixture.settings.ShowNews = 1;
    fixture.settings.NewsUrl = L"http://127.0.0.1:8080/news.rdf";
    fixture.Open();
    ASSERT_EQ(1u, browsers.Browsers().size());
    FakeWebBrowser browser = browsers.Browsers()[0];
    CView* startPage = fixture.frame->GetView(1);
    ASSERT_NE(nullptr, dynamic_cast<CGavelinHtmlView*>(startPage));
    // The frame's creation of its views navigates the start page, hidden until the root node is chosen.
    EXPECT_EQ(std::vector<std::wstring>{L"res://gavelin.exe/WELCOME.HTML"}, browser.Record().Navigations);
    CGavelinTreeCtrl& tree = fixture.frame->Tree();
    fixture.Select(tree.FindTopNode(TreeNodeRoot));
    EXPECT_EQ(startPage, fixture.frame->GetActiveView());
    EXPECT_TRUE(IsWindowVisible(browser.Window()));

    // New settings while the page still loads ask nothing and report nothing; once loaded, the page is asked.
    DialogDriver::OpenedDialogRecorder errors(IDD_ERROR_MESSAGE, IDC_ERROR_MESSAGE);
    fixture.frame->ApplySettings();
    EXPECT_TRUE(browser.Record().ScriptCalls.empty());
    browser.CompleteDocument();
    fixture.frame->ApplySettings();
    ASSERT_EQ(2u, browser.Record().ScriptCalls.size());
    EXPECT_EQ((std::vector<std::wstring>{L"rssFeed", L"http://127.0.0.1:8080/news.rdf"}),
              browser.Record().ScriptCalls[1].Arguments);
    EXPECT_TRUE(errors.texts.empty());

    // The links select their nodes through the frame's commands; the page stays where it is.
    browser.ClickLink(L"app:showallhost");
    EXPECT_TRUE(PumpUntil([&] { return tree.GetSelectedNode() == tree.FindTopNode(TreeNodeAllHosts); }));
    EXPECT_EQ(fixture.frame->GetView(0), fixture.frame->GetActiveView());
    fixture.Select(tree.FindTopNode(TreeNodeRoot));
    browser.ClickLink(L"app:showactionlog");
    EXPECT_TRUE(PumpUntil([&] { return tree.GetSelectedNode() == tree.FindLogFolderNode(kLogFolderId); }));
    EXPECT_EQ(fixture.frame->GetView(3), fixture.frame->GetActiveView());
    EXPECT_EQ(L"res://gavelin.exe/WELCOME.HTML", browser.Record().Location);
    EXPECT_EQ(1u, browser.Record().Navigations.size());
}
