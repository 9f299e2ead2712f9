// The background status run through the real main window: what it writes of each item it ran, and what it leaves
// alone (cancelled items, values it only read, asset updates skipped for hosts known to be off), hosts deleted while
// the run reads them, and a refresh asked for while the run's last events still wait for the window.
#include "app/MainFrame.h"
#include "base/Guid.h"
#include "model/Host.h"
#include "model/RecordFields.h"
#include "res/Resource.h"
#include "store/GavelinRegistryDB.h"
#include "support/RawRegistry.h"
#include "support/TestPaths.h"
#include "views/GavelinView.h"
#include "views/HostListRules.h"
#include "TestData.h"
#include "TestFrame.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The kit's power module beside the tests (kit/GavelinModule): each call answers as the host's option string says.
const wchar_t* const kKitModuleId = L"{6E1D2C3B-4A59-4F68-8E77-96A5B4C3D2E1}";
// A check that answers only once the run is stopped, and then with success: the run stands still on it meanwhile.
const wchar_t* const kWaitsForTheStop = L"WAITCANCEL=1&CANCELRESULT=0&DELAY=60000";
// The same, but cut short by the stop, as the agent's module is: it answers that it was cancelled.
const wchar_t* const kCutShortByTheStop = L"WAITCANCEL=1&DELAY=60000";
// The asset information the kit answers with this option string: {"OSName":"kit"}.
const wchar_t* const kAnswersAssets = L"OUTPUT=%7b%22OSName%22%3a%22kit%22%7d";

CGavelinRegistryDB OwnStore()
{
    return CGavelinRegistryDB(kStoreVersion2015, [](CGavelinData& data) { return LoadTestGroups(data, 2); });
}

// Every host of the store, whole, in the store's order.
std::vector<CHost> StoredHosts()
{
    CGavelinRegistryDB store = OwnStore();
    std::vector<CHost> hosts;
    EXPECT_EQ(S_OK, store.GetHosts(hosts));
    return hosts;
}

// The real main window over hosts "pc-0" up, stored as on and checked by no method (a check that runs writes them
// unknown), with the kit's module and one worker, so that the run takes its items one after the other in the store's
// order. `shape` makes of the hosts, in that order, what the test needs, before the window opens; `configure` the
// settings.
struct RunFixture : TestFrame {
    RunFixture(int count, const std::function<void(std::vector<CHost>&)>& shape,
               const std::function<void(CAppConfig&)>& configure = {})
    {
        {
            CGavelinRegistryDB store = OwnStore();
            EXPECT_EQ(S_OK, store.Initialize());
            for (int i = 0; i < count; ++i) {
                CHost host;
                host.DisplayName = host.HostName = L"pc-" + std::to_wstring(i);
                host.PowerCheckMethod = PowerCheckNone;
                host.PowerStatus = PowerStatusOn;
                EXPECT_EQ(S_OK, store.AddHost(host));
            }
            std::vector<CHost> hosts;
            EXPECT_EQ(S_OK, store.GetHosts(hosts));
            if (shape) shape(hosts);
            EXPECT_EQ(S_OK, store.UpdateHosts(hosts));
        }
        plugins.LoadAll(BuildPath(L"Gavelin/app/tests/kit"));
        EXPECT_NE(nullptr, plugins.ModuleManager.Lookup(KitModuleId())) << "the kit's module beside the tests";
        settings.ActionThreads = 1;
        if (configure) configure(settings);
        Open();
    }

    static GUID KitModuleId()
    {
        GUID id = GUID_NULL;
        GuidFromString(kKitModuleId, &id);
        return id;
    }
    // Makes the host's power checked through the kit's module with that option string.
    static void CheckedByKit(CHost& host, const wchar_t* options)
    {
        host.PowerCheckMethod = PowerCheckModule;
        host.ModuleId = KitModuleId();
        host.ModuleOption = options;
    }

    // Runs the thread's messages until the frame has handled the end of that many background runs.
    bool PumpUntilRunsFinished(unsigned runs)
    {
        return PumpUntil([&] { return frame->GetFinishedRunCount() >= runs; }, 30000);
    }
    // Runs the thread's messages until the frame has seen the run's first item start (its progress moved).
    bool PumpUntilFirstItemStarted()
    {
        HWND progress = frame->StatusBar().GetProgressCtrl();
        return PumpUntil([&] { return SendMessageW(progress, PBM_GETPOS, 0, 0) >= 1; }, 30000);
    }
};

}  // namespace

// Stopped while its first check waits in the power module: the stop cuts that check short, and every item the run had
// not reached is cancelled; none of them writes, so the hosts keep what is stored, a status written meanwhile by
// someone else too. (A check that answers after the stop writes what it found: the next test.)
TEST(MainFrameRun, AStopLeavesTheHostsTheRunHadNotReachedAsStored)
{
    const int kHosts = 40;
    RunFixture fixture(kHosts, [](std::vector<CHost>& hosts) {
        RunFixture::CheckedByKit(hosts[0], kCutShortByTheStop);
    });
    CMainFrame& frame = *fixture.frame;
    const std::vector<CHost> before = StoredHosts();
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    ASSERT_TRUE(fixture.PumpUntilFirstItemStarted());

    // Meanwhile another writer stores a host of the run as off.
    CGavelinRegistryDB other = OwnStore();
    CHost meanwhile = before[5];
    meanwhile.PowerStatus = PowerStatusOff;
    ASSERT_EQ(S_OK, other.UpdateHostStatus({meanwhile}));

    frame.OnCommand(ID_REFRESH_STOP);
    ASSERT_TRUE(fixture.PumpUntilRunsFinished(1));
    EXPECT_EQ(0u, frame.GetStatusWriteCount());
    const std::vector<CHost> after = StoredHosts();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(static_cast<DWORD>(i == 5 ? PowerStatusOff : PowerStatusOn), after[i].PowerStatus) << i;
    }
}

// A host's asset update finishes after its status check: it merges what the module answered into the host's asset
// record and writes no status over the check's. With the skip option on, the asset update of a host stored as off is
// skipped (no connect to a host known to be off), while its status check runs.
TEST(MainFrameRun, AnAssetUpdateWritesItsAssetValuesAloneAndIsSkippedForAHostStoredAsOff)
{
    RunFixture fixture(
        2,
        [](std::vector<CHost>& hosts) {
            for (CHost& host : hosts) {
                RunFixture::CheckedByKit(host, kAnswersAssets);
                host.UpdateAssetByModule = 1;
            }
            hosts[0].PowerStatus = PowerStatusOff;
            hosts[1].PowerStatus = PowerStatusUnknown;
        },
        [](CAppConfig& settings) { settings.SkipPowerOff = 1; });
    CMainFrame& frame = *fixture.frame;
    const std::vector<CHost> before = StoredHosts();
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    ASSERT_TRUE(fixture.PumpUntilRunsFinished(1));
    EXPECT_EQ(2u, frame.GetStatusWriteCount());
    EXPECT_EQ(4, static_cast<int>(SendMessageW(frame.StatusBar().GetProgressCtrl(), PBM_GETRANGE, FALSE, 0)));

    const std::vector<CHost> after = StoredHosts();
    ASSERT_EQ(2u, after.size());
    for (const CHost& host : after) {
        SCOPED_TRACE(testing::PrintToString(host.DisplayName));
        EXPECT_EQ(static_cast<DWORD>(PowerStatusOn), host.PowerStatus);
    }
    EXPECT_TRUE(after[0].AssetInfo.Properties.empty()) << "the asset update of the host stored as off ran";
    EXPECT_EQ(L"kit", after[1].AssetInfo.GetProperty(L"OSName"));
    EXPECT_TRUE(GuidEquals(before[1].AssetId, after[1].AssetId)) << "the host's own record";
}

// The user changes a host's address while its check runs: the run writes the check's power status (its module
// answered after the stop) and leaves the address as the user left it. An address the check resolved (a DHCP client's name) is written, with the broadcast
// address that follows it; a check cancelled before it ran resolves and writes nothing.
TEST(MainFrameRun, TheRunWritesTheAddressesItsChecksResolvedAndNoneItOnlyRead)
{
    RunFixture fixture(2, [](std::vector<CHost>& hosts) {
        RunFixture::CheckedByKit(hosts[0], kWaitsForTheStop);
        hosts[0].IPAddress = 0x0A000001;
        hosts[0].BroadcastAddress = 0x0A0000FF;
        hosts[0].PowerStatus = PowerStatusOff;
        hosts[1].HostName = L"127.0.0.9";
        hosts[1].DHCPClient = 1;
        hosts[1].SyncBroadcastAddress = 1;
        hosts[1].IPAddress = 0x0A000005;
        hosts[1].BroadcastAddress = 0x0A0000FF;
    });
    CMainFrame& frame = *fixture.frame;
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    ASSERT_TRUE(fixture.PumpUntilFirstItemStarted());

    // The host's properties: a new address, and a check that no longer waits.
    CGavelinRegistryDB user = OwnStore();
    std::vector<CHost> edited = {StoredHosts()[0]};
    edited[0].IPAddress = 0x0A000002;
    edited[0].BroadcastAddress = 0x0A0000FE;
    edited[0].ModuleOption.clear();
    ASSERT_EQ(S_OK, user.UpdateHosts(edited));
    frame.OnCommand(ID_REFRESH_STOP);
    ASSERT_TRUE(fixture.PumpUntilRunsFinished(1));
    std::vector<CHost> after = StoredHosts();
    EXPECT_EQ(0x0A000002u, after[0].IPAddress);
    EXPECT_EQ(0x0A0000FEu, after[0].BroadcastAddress);
    EXPECT_EQ(static_cast<DWORD>(PowerStatusOn), after[0].PowerStatus);
    EXPECT_EQ(0x0A000005u, after[1].IPAddress) << "the cancelled check";
    EXPECT_EQ(0x0A0000FFu, after[1].BroadcastAddress);

    // The next run: the DHCP client's resolved address, and the broadcast address set to it.
    ASSERT_TRUE(PumpUntil([&] { return !frame.IsRefreshRunning(); }));
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    ASSERT_TRUE(fixture.PumpUntilRunsFinished(2));
    after = StoredHosts();
    EXPECT_EQ(0x0A000002u, after[0].IPAddress);
    EXPECT_EQ(0x0A0000FEu, after[0].BroadcastAddress);
    EXPECT_EQ(0x7F000009u, after[1].IPAddress);
    EXPECT_EQ(0x7F000009u, after[1].BroadcastAddress);
    EXPECT_EQ(static_cast<DWORD>(PowerStatusUnknown), after[1].PowerStatus);
}

// The user deletes a host after the run took the ids of the hosts it reads: the run passes it over and checks the
// others, as a read of all hosts a moment later would have had them (it used to fail the whole read and start no
// run, and with no refresh timer nothing tried again).
TEST(MainFrameRun, AHostDeletedWhileTheRunReadsTheStoreIsPassedOver)
{
    const int kHosts = 5;
    RunFixture fixture(kHosts, {});
    CMainFrame& frame = *fixture.frame;
    GUID deleted = GUID_NULL;
    frame.SetHostIdsTakenHook([&] {
        CGavelinRegistryDB user(kStoreVersion2015);
        std::vector<GUID> ids;
        EXPECT_EQ(S_OK, user.GetHostIds(ids));
        if (ids.size() < 3) return;
        deleted = ids[2];
        EXPECT_EQ(S_OK, user.DeleteHosts({deleted}));
    });
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    ASSERT_TRUE(fixture.PumpUntilRunsFinished(1));
    frame.SetHostIdsTakenHook({});
    EXPECT_EQ(static_cast<unsigned>(kHosts - 1), frame.GetStatusWriteCount());
    EXPECT_FALSE(KeyExists(L"Software\\Tanwick\\Gavelin 2015\\Settings\\Hosts\\" + GuidToString(deleted)));
    const std::vector<CHost> after = StoredHosts();
    ASSERT_EQ(static_cast<size_t>(kHosts - 1), after.size());
    for (const CHost& host : after) EXPECT_EQ(static_cast<DWORD>(PowerStatusUnknown), host.PowerStatus);
}

// The run's threads have ended, and its last events (its items' ends and its own) still wait for the window: the run
// is still going. A refresh asked for then (Shift+F5, a timer tick) is dropped, and the events write their statuses
// and end the run; the next request starts the next run. (It used to start a new run at once, which dropped them.)
TEST(MainFrameRun, ARefreshAskedForWhileTheRunsLastEventsWaitLeavesThemToTheRun)
{
    const int kHosts = 20;
    RunFixture fixture(kHosts, {});
    CMainFrame& frame = *fixture.frame;
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    ASSERT_TRUE(fixture.PumpUntilRunsFinished(1));
    ASSERT_TRUE(PumpUntil([&] { return !frame.IsRefreshRunning(); }));
    const UINT run = frame.GetRunSerial();
    const unsigned writes = frame.GetStatusWriteCount();
    EXPECT_EQ(static_cast<unsigned>(kHosts), writes);
    std::vector<CHost> hosts = StoredHosts();
    for (CHost& host : hosts) host.PowerStatus = PowerStatusOn;
    CGavelinRegistryDB other = OwnStore();
    ASSERT_EQ(S_OK, other.UpdateHostStatus(hosts));

    // The events of the run's last items and of its end, as its threads leave them: their notice is in the queue.
    CWorkerEvents<RunEvent>& events = frame.RunEvents();
    for (UINT item = 0; item < kHosts; ++item) ASSERT_TRUE(events.Post(run, {ActionEventItemFinished, item}));
    ASSERT_TRUE(events.Post(run, {ActionEventRunFinished, 0}));
    EXPECT_TRUE(frame.IsRefreshRunning());
    EXPECT_FALSE(fixture.Enabled(ID_REFRESH_ALL_HOSTS));
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    EXPECT_EQ(run, frame.GetRunSerial());

    ASSERT_TRUE(fixture.PumpUntilRunsFinished(2));
    EXPECT_EQ(run, frame.GetRunSerial());
    EXPECT_EQ(writes + kHosts, frame.GetStatusWriteCount());
    for (const CHost& host : StoredHosts()) EXPECT_EQ(static_cast<DWORD>(PowerStatusUnknown), host.PowerStatus);
    ASSERT_TRUE(PumpUntil([&] { return !frame.IsRefreshRunning(); }));
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    EXPECT_EQ(run + 1, frame.GetRunSerial());
}

// The window is busy while the user stops the run: the end of a check that found its host off before the stop waits
// with the run's other events until the run's threads have ended. It is written all the same, while the check the
// stop cut short writes nothing and the host the run had not reached keeps its status. (Whether the stop cut an item
// short used to be decided when its status was written, so a host found off before the stop kept its old status.)
TEST(MainFrameRun, AStopLeavesTheChecksThatEndedBeforeItToBeWrittenHoweverLateTheirWrite)
{
    RunFixture fixture(3, [](std::vector<CHost>& hosts) {
        RunFixture::CheckedByKit(hosts[0], L"RESULT=0x80004005");   // found off at once
        RunFixture::CheckedByKit(hosts[1], kCutShortByTheStop);
    });
    CMainFrame& frame = *fixture.frame;
    // The notice of the read hosts is taken; the run's own events are kept from the window, in their order.
    std::vector<RunEvent> kept;
    bool hostsRead = false;
    frame.SetRunNoticeHook([&] {
        if (!hostsRead) {
            hostsRead = true;
            return true;
        }
        for (const RunEvent& event : frame.RunEvents().Take()) kept.push_back(event);
        return false;
    });
    auto keptHas = [&](DWORD event, UINT index) {
        return std::any_of(kept.begin(), kept.end(),
                           [&](const RunEvent& e) { return e.Event == event && e.Index == index; });
    };
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    // One worker: the second host's check waits in its plug-in call once the first host's check has finished.
    ASSERT_TRUE(PumpUntil([&] { return keptHas(ActionEventItemStarted, 1); }, 30000));
    ASSERT_TRUE(keptHas(ActionEventItemFinished, 0));
    frame.OnCommand(ID_REFRESH_STOP);
    ASSERT_TRUE(PumpUntil([&] { return keptHas(ActionEventRunFinished, 0); }, 30000));
    EXPECT_EQ(0u, frame.GetStatusWriteCount());

    // The window takes the run's events now.
    frame.SetRunNoticeHook({});
    for (const RunEvent& event : kept) ASSERT_TRUE(frame.RunEvents().Post(frame.GetRunSerial(), event));
    ASSERT_TRUE(fixture.PumpUntilRunsFinished(1));
    EXPECT_EQ(1u, frame.GetStatusWriteCount());
    const std::vector<CHost> after = StoredHosts();
    ASSERT_EQ(3u, after.size());
    EXPECT_EQ(static_cast<DWORD>(PowerStatusOff), after[0].PowerStatus) << "found off before the stop";
    EXPECT_EQ(static_cast<DWORD>(PowerStatusOn), after[1].PowerStatus) << "cut short by the stop";
    EXPECT_EQ(static_cast<DWORD>(PowerStatusOn), after[2].PowerStatus) << "not reached";
}

// The run stores the asset values it fetches, and the host list shows them: in a list grouped by an asset item, the
// row of a host whose asset values were written moves to the group of its new value as the run goes on; the row of a
// host that got a status alone stays in the group of the value the store holds. (The row used to stay in its old
// group until the list was read again.)
TEST(MainFrameRun, TheRowOfAHostWhoseAssetValuesWereWrittenMovesToTheGroupOfItsNewValue)
{
    RunFixture fixture(
        3,
        [](std::vector<CHost>& hosts) {
            for (CHost& host : hosts) host.AssetInfo.SetProperty(L"OSName", L"old");
            RunFixture::CheckedByKit(hosts[0], kAnswersAssets);
            hosts[0].UpdateAssetByModule = 1;
            hosts[2].UpdateAssetByModule = 1;   // no module: its asset update fails and writes nothing
        },
        [](CAppConfig& settings) {
            settings.SaveWindowPosition = 1;
            settings.HostListViewGroupingGroupSortItem = kGroupingByAssetItem;
            settings.HostListViewGroupingCustomSortKey = L"OSName";
        });
    CMainFrame& frame = *fixture.frame;
    // The hosts in the order `shape` had them.
    const std::vector<CHost> before = StoredHosts();
    ASSERT_EQ(3u, before.size());
    auto* list = static_cast<CGavelinView*>(frame.GetView(0));
    auto groupOfRow = [&](const CHost& host) {
        const int rows = static_cast<int>(SendMessageW(list->m_hWnd, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < rows; ++row) {
            GUID id = GUID_NULL;
            int group = -1;
            if (list->GetRowHost(row, id, group) && GuidEquals(id, host.HostId)) {
                return list->GetGroups().GetHeader(group);
            }
        }
        return std::wstring(L"(no row)");
    };
    frame.OnCommand(ID_REFRESH_ALL_HOSTS);
    ASSERT_TRUE(fixture.PumpUntilRunsFinished(1));
    EXPECT_EQ(L"kit", groupOfRow(before[0]));
    EXPECT_EQ(L"old", groupOfRow(before[1])) << "a status alone";
    EXPECT_EQ(L"old", groupOfRow(before[2])) << "an asset update without a module";
    const std::vector<CHost> after = StoredHosts();
    ASSERT_EQ(3u, after.size());
    EXPECT_EQ(L"kit", after[0].AssetInfo.GetProperty(L"OSName"));
    EXPECT_EQ(static_cast<DWORD>(PowerStatusOn), after[0].PowerStatus);
}
