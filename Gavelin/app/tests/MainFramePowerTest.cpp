// The main window against the system's power and session messages, the shutdown timer's events and the group power
// commands: a real frame in this thread, the real messages sent to it, what it asked of its host list and what the
// power table (the recorder: nothing reaches the platform) was asked.
#include "app/AppRules.h"
#include "app/GavelinApp.h"
#include "app/GavelinDoc.h"
#include "app/MainFrame.h"
#include "base/RegKeyEx.h"
#include "base/SystemInfo.h"
#include "model/Host.h"
#include "power/LocalPower.h"
#include "power/PowerRecorder.h"
#include "res/Resource.h"
#include "store/GavelinRegistryDB.h"
#include "support/ScratchRegistry.h"
#include "testing/DialogDriver.h"
#include "ui/View.h"
#include "TestData.h"
#include "TestFrame.h"
#include "views/HostList.h"
#include "views/SplashWnd.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::wstring>;

const wchar_t* const kRequestAwayMode = L"SetThreadExecutionState 0x80000041";
const wchar_t* const kDropAwayMode = L"SetThreadExecutionState 0x80000000";

constexpr UINT kPowerOnGroupA = ID_POWER_ON_SELECTED + 1;
constexpr UINT kPowerOffAllGroups = ID_POWER_OFF_SELECTED + 27;
constexpr UINT kHibernateGroupZ = ID_HIBERNATE_SELECTED + 26;

// What the frame asked of its host list.
enum class Call { LinkedActions, StartupPowerOn, SettingsChanged, GroupCommand };

// One request the host list received, and whether the main window was visible then.
struct Received {
    Call call;
    LPARAM argument;   // the linked actions' trigger, the group command's id
    bool frameVisible = true;
    bool operator==(const Received& other) const { return call == other.call && argument == other.argument; }
};

void PrintTo(const Received& r, std::ostream* out)
{
    *out << "{" << static_cast<int>(r.call) << ", " << r.argument << "}";
}

// Stands in front of the frame's host list and keeps what the frame asks of it. Group commands and the start-up
// power-on are kept and not run (they would open the progress dialog); the linked actions run in the real view only
// when asked.
class HostListSpy : public IHostList {
public:
    void Attach(CMainFrame& frame)
    {
        m_real = dynamic_cast<IHostList*>(frame.GetView(0));
        m_frame = frame.m_hWnd;
        frame.SetHostList(this);
    }

    void RunLinkedActions(LPARAM trigger) override
    {
        Keep(Call::LinkedActions, trigger);
        if (runLinkedActions && m_real) m_real->RunLinkedActions(trigger);
    }
    void OnResumed() override { Keep(Call::StartupPowerOn, 0); }
    void OnSettingsChanged() override
    {
        Keep(Call::SettingsChanged, 0);
        if (m_real) m_real->OnSettingsChanged();
    }
    void RunGroupCommand(UINT id) override { Keep(Call::GroupCommand, id); }
    void ShowHostStatus(const std::vector<HostCheckResult>&) override {}
    void ShowHostAssets(const std::vector<GUID>&) override {}
    void ShowPendingHostStatus() override {}

    std::vector<Received> received;
    bool runLinkedActions = false;

private:
    void Keep(Call call, LPARAM argument) { received.push_back({call, argument, IsWindowVisible(m_frame) != FALSE}); }

    IHostList* m_real = nullptr;
    HWND m_frame = nullptr;
};

// Error boxes shown while it lives: their message texts; each is closed at once.
struct ErrorBoxes : DialogDriver::OpenedDialogRecorder {
    ErrorBoxes() : OpenedDialogRecorder(IDD_ERROR_MESSAGE, IDC_ERROR_MESSAGE) {}
};

// The real main window over a scratch store with groups A and B and two hosts in group A that need no network.
// The settings are made before the frame exists (it reads some of them when it is constructed).
struct PowerFrame : TestFrame {
    HostListSpy spy;

    explicit PowerFrame(const std::function<void(CAppConfig&)>& configure = {}, BOOL vistaOrLater = TRUE)
    {
        {
            CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) { return LoadTestGroups(data, 2); });
            EXPECT_EQ(S_OK, store.Initialize());
            for (int i = 0; i < 2; ++i) {
                CHost host;
                host.DisplayName = host.HostName = L"pc-" + std::to_wstring(i);
                host.PowerCheckMethod = PowerCheckNone;
                host.GroupFlag = 1;
                EXPECT_EQ(S_OK, store.AddHost(host));
            }
        }
        settings.EnableActionLog = 0;
        if (configure) configure(settings);
        PowerRecorderAnswers answers;
        answers.vistaOrLater = vistaOrLater;
        PowerRecorder::Reset(answers);
        Open();
        spy.Attach(*frame);
    }
    ~PowerFrame()
    {
        Close();
        PumpPending();
    }

    // Clears what was received and recorded so far; the next calls are answered as given.
    void Clear(BOOL vistaOrLater = TRUE, const std::function<void(PowerRecorderAnswers&)>& answer = {})
    {
        PumpPending();
        spy.received.clear();
        PowerRecorderAnswers answers;
        answers.vistaOrLater = vistaOrLater;
        if (answer) answer(answers);
        PowerRecorder::Reset(answers);
    }
    std::wstring PaneText(int pane)
    {
        wchar_t text[256] = {};
        SendMessageW(frame->StatusBar().m_hWnd, SB_GETTEXTW, pane, reinterpret_cast<LPARAM>(text));
        return text;
    }
};

// A power-setting change record as the system sends it with WM_POWERBROADCAST.
struct SettingRecord {
    POWERBROADCAST_SETTING header;
    BYTE more[3];
};

SettingRecord AwayModeRecord(DWORD value, GUID setting = kAwayModeSetting, DWORD length = sizeof(DWORD))
{
    SettingRecord record = {};
    record.header.PowerSetting = setting;
    record.header.DataLength = length;
    CopyMemory(record.header.Data, &value, sizeof(value));
    return record;
}

}  // namespace

TEST(MainFramePower, PowerBroadcastsTriggerTheLinkedActionsTheSettingsAskFor)
{
    PowerFrame fixture;
    CMainFrame& frame = *fixture.frame;
    const Received linked = {Call::LinkedActions, 1};
    const Received startup = {Call::StartupPowerOn, 0};
    SettingRecord entered = AwayModeRecord(1), left = AwayModeRecord(0);
    // GUID_CONSOLE_DISPLAY_STATE, another setting a window can be told about.
    const GUID display = {0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};
    SettingRecord otherSetting = AwayModeRecord(1, display);
    SettingRecord tooShort = AwayModeRecord(1, kAwayModeSetting, 0);
    const struct Case {
        const char* what;
        DWORD bySuspend;
        BOOL vista;
        WPARAM event;
        const SettingRecord* record;
        std::vector<Received> view;
        Calls calls;
    } cases[] = {
        {"suspend query, setting on", 1, TRUE, PBT_APMQUERYSUSPEND, nullptr, {linked}, {}},
        {"suspend query before Vista, setting on", 1, FALSE, PBT_APMQUERYSUSPEND, nullptr, {linked}, {}},
        {"suspend query, setting off", 0, TRUE, PBT_APMQUERYSUSPEND, nullptr, {}, {}},
        {"away mode entered", 1, TRUE, PBT_POWERSETTINGCHANGE, &entered, {linked}, {}},
        {"away mode entered, setting off", 0, TRUE, PBT_POWERSETTINGCHANGE, &entered, {}, {}},
        {"away mode entered before Vista", 1, FALSE, PBT_POWERSETTINGCHANGE, &entered, {}, {}},
        {"away mode left", 1, TRUE, PBT_POWERSETTINGCHANGE, &left, {}, {}},
        {"another power setting", 1, TRUE, PBT_POWERSETTINGCHANGE, &otherSetting, {}, {}},
        {"record without its value", 1, TRUE, PBT_POWERSETTINGCHANGE, &tooShort, {}, {}},
        {"resume from standby", 0, TRUE, PBT_APMRESUMESTANDBY, nullptr, {startup}, {}},
        {"resume from suspend", 1, FALSE, PBT_APMRESUMESUSPEND, nullptr, {startup}, {}},
        {"automatic resume", 1, TRUE, PBT_APMRESUMEAUTOMATIC, nullptr, {}, {kRequestAwayMode}},
        {"automatic resume, setting off", 0, TRUE, PBT_APMRESUMEAUTOMATIC, nullptr, {}, {}},
        {"automatic resume before Vista", 1, FALSE, PBT_APMRESUMEAUTOMATIC, nullptr, {}, {}},
        {"suspend", 1, TRUE, PBT_APMSUSPEND, nullptr, {}, {}},
        {"power status change", 1, TRUE, PBT_APMPOWERSTATUSCHANGE, nullptr, {}, {}},
    };
    for (const Case& c : cases) {
        fixture.settings.LogoffLinkedActionBySuspend = c.bySuspend;
        fixture.Clear(c.vista);
        // A suspend is never refused.
        EXPECT_EQ(TRUE, SendMessageW(frame.m_hWnd, WM_POWERBROADCAST, c.event, reinterpret_cast<LPARAM>(c.record)))
            << c.what;
        PumpPending();   // the start-up power-on is posted
        EXPECT_EQ(c.view, fixture.spy.received) << c.what;
        EXPECT_EQ(c.calls, PowerRecorder::Calls()) << c.what;
    }
}

TEST(MainFramePower, AwayModeIsHeldForTheLifeOfTheFrameOnlyWhenSleepRunsLinkedActions)
{
    const struct Case {
        const char* what;
        DWORD bySuspend;
        BOOL vista;
        Calls created, destroyed;
    } cases[] = {
        {"setting on, Vista", 1, TRUE, {kRequestAwayMode}, {kDropAwayMode}},
        {"setting on, before Vista", 1, FALSE, {}, {}},
        {"setting off", 0, TRUE, {}, {}},
    };
    for (const Case& c : cases) {
        PowerFrame fixture([&](CAppConfig& settings) { settings.LogoffLinkedActionBySuspend = c.bySuspend; }, c.vista);
        EXPECT_EQ(c.created, PowerRecorder::Calls()) << c.what;
        fixture.Clear(c.vista);
        fixture.frame->DestroyWindow();
        fixture.frame.reset();
        EXPECT_EQ(c.destroyed, PowerRecorder::Calls()) << c.what;
    }
}

TEST(MainFramePower, SleepRequestRunsTheRealLinkedActionsThenSleepsThroughAwayMode)
{
    PowerFrame fixture([](CAppConfig& settings) {
        settings.LogoffLinkedActionBySuspend = 1;
        settings.LogoffLinkedActionGroupPowerOff = 1;   // group A: both hosts (no module: their items fail at once)
    });
    fixture.spy.runLinkedActions = true;
    fixture.Clear();
    SettingRecord entered = AwayModeRecord(1);
    SendMessageW(fixture.frame->m_hWnd, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&entered));
    EXPECT_EQ((std::vector<Received>{{Call::LinkedActions, 1}}), fixture.spy.received);
    // The view posts its answer when the actions have ended; the frame then puts the computer to sleep itself.
    ASSERT_TRUE(PumpUntil([] { return PowerRecorder::Calls().size() >= 8; }));
    EXPECT_EQ((Calls{L"Sleep 5000", L"TapShiftKey", L"Sleep 2000", kDropAwayMode, L"IsPwrSuspendAllowed",
                     L"EnableShutdownPrivilege", L"SetSystemPowerState suspend=1 force=0", kRequestAwayMode}),
              PowerRecorder::Calls());
}

TEST(MainFramePower, LinkedActionsDoneSleepsOnlyAfterASleepRequestWithAwayMode)
{
    PowerFrame fixture;
    const struct Case {
        const char* what;
        DWORD bySuspend;
        BOOL vista;
        LPARAM lParam;
        bool sleeps;
    } cases[] = {
        {"sleep request", 1, TRUE, 1, true},
        {"end of the session", 1, TRUE, 0, false},
        {"setting off", 0, TRUE, 1, false},
        {"before Vista", 1, FALSE, 1, false},
    };
    for (const Case& c : cases) {
        fixture.settings.LogoffLinkedActionBySuspend = c.bySuspend;
        fixture.Clear(c.vista);
        SendMessageW(fixture.frame->m_hWnd, WM_LINKED_ACTIONS_DONE, 0, c.lParam);
        const Calls calls = PowerRecorder::Calls();
        EXPECT_EQ(c.sleeps, std::find(calls.begin(), calls.end(), L"SetSystemPowerState suspend=1 force=0") !=
                                calls.end())
            << c.what;
        if (!c.sleeps) {
            EXPECT_TRUE(calls.empty()) << c.what;
        }
    }
}

TEST(MainFramePower, QueryEndSessionShowsTheBlockReasonAndLetsTheSessionEnd)
{
    PowerFrame fixture;
    fixture.Clear();
    EXPECT_EQ(TRUE, SendMessageW(fixture.frame->m_hWnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
    EXPECT_EQ((Calls{L"ShutdownBlockReasonCreate window=1 reason=連動アクションを実行しています..."}),
              PowerRecorder::Calls());
    // A session end that was called off takes the reason away and leaves the program running.
    fixture.Clear();
    SendMessageW(fixture.frame->m_hWnd, WM_ENDSESSION, FALSE, 0);
    EXPECT_EQ((Calls{L"ShutdownBlockReasonDestroy window=1"}), PowerRecorder::Calls());
    EXPECT_TRUE(IsWindow(fixture.frame->m_hWnd));
    EXPECT_TRUE(fixture.spy.received.empty());
}

TEST(MainFramePower, EndOfSessionRunsTheLinkedActionsHiddenWhenTheProgramStaysInTheTray)
{
    const struct Case {
        const char* what;
        DWORD stayTasktray, skipByLogoff;
        LPARAM flags;
        bool runs;
    } cases[] = {
        {"shutdown, tray", 1, 0, 0, true},
        {"shutdown, tray, logoff skipped", 1, 1, 0, true},
        {"logoff, tray", 1, 0, static_cast<LPARAM>(ENDSESSION_LOGOFF), true},
        {"logoff, tray, logoff skipped", 1, 1, static_cast<LPARAM>(ENDSESSION_LOGOFF), false},
        {"shutdown, no tray", 0, 0, 0, false},
        {"logoff, no tray", 0, 0, static_cast<LPARAM>(ENDSESSION_LOGOFF), false},
    };
    for (const Case& c : cases) {
        PowerFrame fixture([&](CAppConfig& settings) {
            settings.StayTasktray = c.stayTasktray;
            settings.SkipLogoffLinkedActionByLogoff = c.skipByLogoff;
        });
        fixture.Clear();
        fixture.settings.AutorunDelay = 17;   // changed since the last save: the session end saves it
        SendMessageW(fixture.frame->m_hWnd, WM_ENDSESSION, TRUE, c.flags);
        if (c.runs) {
            ASSERT_EQ(1u, fixture.spy.received.size()) << c.what;
            EXPECT_EQ((Received{Call::LinkedActions, 0}), fixture.spy.received[0]) << c.what;
            EXPECT_FALSE(fixture.spy.received[0].frameVisible) << c.what << ": hidden before the actions run";
        } else {
            EXPECT_TRUE(fixture.spy.received.empty()) << c.what;
        }
        EXPECT_EQ((Calls{L"ShutdownBlockReasonDestroy window=1"}), PowerRecorder::Calls()) << c.what;
        // The frame closes for good, also when it would otherwise stay in the tray.
        EXPECT_FALSE(IsWindow(fixture.frame->m_hWnd)) << c.what;
        CAppConfig saved;
        ASSERT_EQ(S_OK, saved.LoadFromRegistry()) << c.what;
        EXPECT_EQ(17u, saved.AutorunDelay) << c.what;
    }
}

TEST(MainFramePower, GroupCommandsReachTheHostListFromEveryView)
{
    PowerFrame fixture;
    CGavelinTreeCtrl& tree = fixture.frame->Tree();
    const struct {
        const char* what;
        HTREEITEM node;
    } nodes[] = {
        {"action log", tree.FindLogFolderNode(kLogFolderId)},
        {"start page", tree.FindTopNode(TreeNodeRoot)},
        {"groups root", tree.FindTopNode(TreeNodeGroupsRoot)},
        {"all hosts", tree.FindTopNode(TreeNodeAllHosts)},
    };
    for (const auto& n : nodes) {
        ASSERT_NE(nullptr, n.node) << n.what;
        fixture.Select(n.node);
        const bool hostListShown = fixture.frame->GetActiveView() == fixture.frame->GetView(0);
        fixture.Clear();
        for (UINT id : {kPowerOnGroupA, kPowerOffAllGroups, kHibernateGroupZ}) {
            EXPECT_TRUE(fixture.Enabled(id)) << n.what << " " << id;
            SendMessageW(fixture.frame->m_hWnd, WM_COMMAND, id, 0);
        }
        // Each exactly once, also when the host list is the active view.
        EXPECT_EQ((std::vector<Received>{{Call::GroupCommand, kPowerOnGroupA},
                                         {Call::GroupCommand, kPowerOffAllGroups},
                                         {Call::GroupCommand, kHibernateGroupZ}}),
                  fixture.spy.received)
            << n.what;
        // The selected-hosts command stays with the active view.
        fixture.Clear();
        if (!hostListShown) {
            EXPECT_FALSE(fixture.Enabled(ID_POWER_ON_SELECTED)) << n.what;
            SendMessageW(fixture.frame->m_hWnd, WM_COMMAND, ID_POWER_ON_SELECTED, 0);
            EXPECT_TRUE(fixture.spy.received.empty()) << n.what;
        }
    }
}

TEST(MainFramePower, ExpiredTimerRunsItsOperationAndForcedOnesRunTheLinkedActionsFirst)
{
    PowerFrame fixture;
    CShutdownTimer& timer = fixture.frame->ShutdownTimer();
    for (DWORD action = 0; action <= 10; ++action) {
        ErrorBoxes errors;
        fixture.Clear();
        timer.Set(0, action, 0);
        SendMessageW(fixture.frame->m_hWnd, WM_SHUTDOWN_TIMER, ShutdownTimerExpired, 0);
        const bool forced = action <= 9 && action % 2 == 1;
        const std::vector<Received> linked = {{Call::LinkedActions, 0}};
        EXPECT_EQ(forced ? linked : std::vector<Received>(), fixture.spy.received) << action;
        // The operation is the power table's; an unknown code does nothing and says so.
        EXPECT_EQ(action == 10, PowerRecorder::Calls().empty()) << action;
        const std::vector<std::wstring> failed = {L"シャットダウンタイマーの実行に失敗しました。"};
        EXPECT_EQ(action == 10 ? failed : std::vector<std::wstring>(), errors.texts) << action;
    }
    // An operation the system refuses is reported.
    ErrorBoxes errors;
    fixture.Clear(TRUE, [](PowerRecorderAnswers& answers) { answers.exitWindowsResult = FALSE; });
    timer.Set(0, ShutdownTimerActionReboot, 0);
    SendMessageW(fixture.frame->m_hWnd, WM_SHUTDOWN_TIMER, ShutdownTimerExpired, 0);
    EXPECT_EQ(std::vector<std::wstring>{L"シャットダウンタイマーの実行に失敗しました。"}, errors.texts);
}

TEST(MainFramePower, RunningTimerShowsItsRemainingTimeAndExpiresIntoItsOperation)
{
    PowerFrame fixture;
    CMainFrame& frame = *fixture.frame;
    CShutdownTimer& timer = frame.ShutdownTimer();
    EXPECT_FALSE(fixture.Enabled(ID_SHUTDOWN_TIMER_STOP));

    // Two hours ahead: the ticks show the time left in the status bar; stopping ends it without the operation.
    fixture.Clear();
    timer.Set(_time64(nullptr) + 2 * 3600, ShutdownTimerActionSleep, 0);
    ASSERT_EQ(S_OK, timer.Start());
    ASSERT_TRUE(PumpUntil([&] { return fixture.PaneText(2).find(L"時間") != std::wstring::npos; }));
    const std::wstring shown = fixture.PaneText(2);
    EXPECT_TRUE(shown.find(L"01時間59分") != std::wstring::npos || shown.find(L"02時間00分00秒") != std::wstring::npos)
        << testing::PrintToString(shown);
    EXPECT_TRUE(fixture.Enabled(ID_SHUTDOWN_TIMER_STOP));
    frame.OnCommand(ID_SHUTDOWN_TIMER_STOP);
    EXPECT_FALSE(timer.IsRunning());
    ASSERT_TRUE(PumpUntil([&] { return fixture.PaneText(2).empty(); }));
    EXPECT_TRUE(PowerRecorder::Calls().empty());
    EXPECT_FALSE(fixture.Enabled(ID_SHUTDOWN_TIMER_STOP));

    // A target already past: the timer expires at its first tick into a forced shutdown.
    fixture.Clear();
    timer.Set(_time64(nullptr) - 1, ShutdownTimerActionShutdownForced, 0);
    ASSERT_EQ(S_OK, timer.Start());
    ASSERT_TRUE(PumpUntil([] { return PowerRecorder::Calls().size() >= 2; }));
    EXPECT_EQ((Calls{L"EnableShutdownPrivilege", L"ExitWindowsEx flags=0x00000005 reason=0x0"}), PowerRecorder::Calls());
    EXPECT_EQ((std::vector<Received>{{Call::LinkedActions, 0}}), fixture.spy.received);
    ASSERT_TRUE(PumpUntil([&] { return !timer.IsRunning(); }));
}

TEST(MainFramePower, ApplyingSettingsBringsAwayModeTheAutorunEntryAndTheHostListInLine)
{
    PowerFrame fixture;
    const struct Case {
        const char* what;
        DWORD bySuspend;
        BOOL vista;
        DWORD startupGroups;
        const wchar_t* awayMode;
        bool autorun;
    } cases[] = {
        {"sleep runs linked actions", 1, TRUE, 0, kRequestAwayMode, false},
        {"before Vista", 1, FALSE, 2, kDropAwayMode, true},
        {"setting off", 0, TRUE, 1, kDropAwayMode, true},
    };
    for (const Case& c : cases) {
        fixture.settings.LogoffLinkedActionBySuspend = c.bySuspend;
        fixture.settings.LogonLinkedActionGroupPowerOn = c.startupGroups;
        fixture.settings.AutorunDelay = 23;
        fixture.Clear(c.vista);
        fixture.frame->ApplySettings();
        EXPECT_EQ((Calls{c.awayMode}), PowerRecorder::Calls()) << c.what;
        EXPECT_EQ((std::vector<Received>{{Call::SettingsChanged, 0}}), fixture.spy.received) << c.what;
        CAppConfig saved;
        ASSERT_EQ(S_OK, saved.LoadFromRegistry()) << c.what;
        EXPECT_EQ(23u, saved.AutorunDelay) << c.what;
        EXPECT_EQ(c.startupGroups, saved.LogonLinkedActionGroupPowerOn) << c.what;
        CRegKeyEx run;
        ASSERT_EQ(ERROR_SUCCESS, run.Open(HKEY_CURRENT_USER, kRunKey, KEY_READ)) << c.what;
        EXPECT_EQ(c.autorun, RegQueryValueExW(run.Get(), kAutorunValueName, nullptr, nullptr, nullptr, nullptr) ==
                                 ERROR_SUCCESS)
            << c.what;
    }
}

TEST(MainFramePowerRules, RemainingTimeCountsAllHoursAndNoticeTakesTheMinutes)
{
    const std::wstring format = L"%H時間%M分%S秒";
    const struct {
        __time64_t seconds;
        const wchar_t* text;
    } cases[] = {
        {0, L"00時間00分00秒"},
        {-5, L"00時間00分00秒"},
        {3723, L"01時間02分03秒"},
        {59, L"00時間00分59秒"},
        {25 * 3600 + 60, L"25時間01分00秒"},   // longer than a day: the hours go on
        {100 * 3600, L"100時間00分00秒"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, FormatRemainingTime(c.seconds, format)) << c.seconds;
    EXPECT_EQ(L"100% 01:05", FormatRemainingTime(65, L"100%% %M:%S"));
    EXPECT_EQ(L"シャットダウンタイマーの実行まで、残り 5 分です。",
              FormatNoticeText(L"シャットダウンタイマーの実行まで、残り %d 分です。", 5));
    EXPECT_EQ(L"残り %s", FormatNoticeText(L"残り %s", 5));
}
