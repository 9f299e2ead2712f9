#include "app/AppRules.h"
#include "app/GavelinApp.h"
#include "app/GavelinDoc.h"
#include "app/MainFrame.h"
#include "model/Host.h"
#include "model/RecordFields.h"
#include "res/Resource.h"
#include "store/GavelinRegistryDB.h"
#include "support/ScratchRegistry.h"
#include "testing/DialogDriver.h"
#include "ui/DpiInfo.h"
#include "ui/View.h"
#include "TestData.h"
#include "TestFrame.h"
#include "views/SplashWnd.h"

#include <commctrl.h>

#include <gtest/gtest.h>

namespace {

// The real main window in this thread over a scratch store with one folder and hosts that need no network.
struct FrameFixture : TestFrame {
    GUID folderId = GUID_NULL;

    explicit FrameFixture(int hosts, bool splash = false)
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
                EXPECT_EQ(S_OK, store.AddHost(host));
            }
        }
        Open();
    }

    // Runs the thread's messages until the frame has handled the end of that many background runs.
    void PumpUntilRunsFinished(unsigned runs)
    {
        PumpUntil([&] { return m_finishedRuns >= runs; }, 30000, [&](const MSG& message) { CountFinishedRun(message); });
    }
    void CountFinishedRun(const MSG& message)
    {
        if (message.message == WM_FRAME_ACTION_EVENT && RunEventOf(message.wParam) == ActionEventRunFinished) {
            ++m_finishedRuns;
        }
    }
    unsigned m_finishedRuns = 0;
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
    SendMessageW(frame.m_hWnd, WM_FRAME_ACTION_EVENT, PackRunEvent(ActionEventRunStarted, first), 0);
    EXPECT_FALSE(IsWindowVisible(progress));
    SendMessageW(frame.m_hWnd, WM_FRAME_ACTION_EVENT, PackRunEvent(ActionEventRunStarted, 2), 0);
    EXPECT_TRUE(IsWindowVisible(progress));
    SendMessageW(frame.m_hWnd, WM_FRAME_ACTION_EVENT, PackRunEvent(ActionEventRunFinished, first), 0);
    EXPECT_TRUE(IsWindowVisible(progress));
    SendMessageW(frame.m_hWnd, WM_FRAME_ACTION_EVENT, PackRunEvent(ActionEventRunFinished, 2), 0);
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
    // Runs the thread's messages until no run is going, counting the events of runs that reach the frame.
    unsigned runEvents = 0;
    auto pumpUntilIdle = [&] {
        PumpUntil([&] { return !frame.IsRefreshRunning(); }, 30000, [&](const MSG& message) {
            if (message.message == WM_FRAME_ACTION_EVENT) ++runEvents;
        });
    };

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
    EXPECT_EQ(0u, runEvents);
    EXPECT_FALSE(IsWindowVisible(progress));
    EXPECT_EQ((std::vector<DWORD>(3, PowerStatusOn)), powerStatuses());

    // The next request runs over every host.
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    fixture.PumpUntilRunsFinished(1);
    EXPECT_EQ(1u, fixture.m_finishedRuns);
    EXPECT_EQ((std::vector<DWORD>(3, PowerStatusUnknown)), powerStatuses());

    // The message that tells of the read's end is lost (a queue can be full): the next request takes the read up and
    // runs it. The frame's own messages lie above the program's table.
    pumpUntilIdle();
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    bool lost = false;
    for (DWORD start = GetTickCount(); !lost && GetTickCount() - start < 30000;) {
        MSG message;
        lost = PeekMessageW(&message, frame.m_hWnd, WM_SETTINGS_CHANGED + 1, 0xBFFF, PM_REMOVE) != FALSE;
        if (!lost) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_POSTMESSAGE);
    }
    ASSERT_TRUE(lost);
    EXPECT_TRUE(frame.IsRefreshRunning());
    bool runStarted = false;
    for (DWORD start = GetTickCount(); fixture.m_finishedRuns < 2 && GetTickCount() - start < 30000;) {
        // Dropped until the read's thread has ended.
        if (!runStarted) frame.OnCommand(ID_REFRESH_ALL_HOSTS);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        PumpPending([&](const MSG& message) {
            if (message.message == WM_FRAME_ACTION_EVENT) runStarted = true;
            fixture.CountFinishedRun(message);
        });
    }
    EXPECT_EQ(2u, fixture.m_finishedRuns);
    EXPECT_EQ(3u, frame.GetRunSerial());

    // A read still going when the window goes: the window waits for it (the fixture destroys the window now).
    pumpUntilIdle();
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    EXPECT_TRUE(frame.IsRefreshRunning());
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
