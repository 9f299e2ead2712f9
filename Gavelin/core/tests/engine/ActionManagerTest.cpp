/*
 * Exercises the action manager end to end through the EngineTest fixture. Each case builds a fresh
 * manager from m_config and queues hosts served by the kit power module, whose option strings
 * steer the plug-in (RESULT, DELAY, RENDEZVOUS, WAITCANCEL, CANCELRESULT). Each case then drives
 * Start/Wait, Cancel, Stop, the destructor or an open queue. It checks item states and results,
 * the plug-in call log, the listener's event stream and the action-log files. Thread-start and
 * log-write fault injectors are set through static calls and cleared right after each run, so they
 * cannot reach the next case.
 */
#include "EngineTestSupport.h"

#include "engine/ActionLogFiles.h"
#include "engine/ActionManagerFileLogReader.h"

#include "model/ResultCodes.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using ActionManagerTest = EngineTest;

// Keeps only the "call" events of one plug-in export, so counts ignore every other call the log
// holds.
std::vector<TestPluginEvent> Calls(const CTestPluginLog& log, const wchar_t* exportName)
{
    return log.Events(L"call", exportName);
}

// min(ActionThreads, 15) plug-in calls run at once, never more: each item waits at the plug-in until as many calls
// as there should be workers have arrived.
TEST_F(ActionManagerTest, RunsAtMostMinOfActionThreadsAnd15PluginCallsAtOnce)
{
    // actionThreads is the setting under test; workers is the parallelism the case expects,
    // min(actionThreads, 15).
    struct Case {
        DWORD actionThreads;
        DWORD workers;
    };
    // The kit counts rendezvous arrivals per DLL for the whole process, in batches of n: the cases are ordered so
    // that the calls before each case (2n per case) are a whole number of its batches.
    const Case cases[] = {{15, 15}, {40, 15}, {4, 4}, {2, 2}, {1, 1}};
    // Each case gets a manager and a plug-in log named after its thread count, so one case's calls
    // are never counted in another's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actionThreads);
        CTestPluginLog log(m_scratch.Path(Format(L"workers-%lu.log", c.actionThreads)));
        m_config.ActionThreads = c.actionThreads;
        auto manager = NewManager();
        // Twice as many hosts as workers makes two full rendezvous batches. For {40, 15} that is
        // 30 items, each waiting until 15 calls have arrived; more than 15 at once would show as
        // INFLIGHT above 15.
        ASSERT_EQ(manager->AddAction(ActionTypeShutdown,
                                     ModuleHosts(2 * c.workers, Format(L"RENDEZVOUS=%lu&DELAY=20", c.workers)),
                                     nullptr),
                  S_OK);
        const auto items = Run(*manager);

        const auto calls = Calls(log, L"GVMShutdownW");
        ASSERT_EQ(calls.size(), 2 * c.workers);
        DWORD maxInFlight = 0;
        std::set<std::wstring> threads;
        for (const auto& call : calls) {
            // REACHED must be 1 on every call; a call that ran with fewer partners than the
            // expected workers fails here.
            EXPECT_EQ(call.Number(L"REACHED"), 1u) << "fewer calls ran at once than there are workers";
            maxInFlight = std::max(maxInFlight, call.Number(L"INFLIGHT"));
            threads.insert(call.Get(L"THREAD"));
        }
        // The peak must equal the worker count exactly: lower means too few ran together, higher
        // means the cap of 15 was passed.
        EXPECT_EQ(maxInFlight, c.workers);
        // A worker can serve several items, so the distinct thread count is bounded by the worker
        // count rather than equal to it.
        EXPECT_LE(threads.size(), c.workers);
        for (const auto& item : items) EXPECT_EQ(item.State, static_cast<DWORD>(ActionItemSucceeded));
    }
}

// With a single worker, the plug-in is called in queue order and item events never overlap.
TEST_F(ActionManagerTest, OneWorkerRunsTheItemsInQueueOrder)
{
    m_config.ActionThreads = 1;
    auto manager = NewManager();
    // Two actions of different types go in back to back, with prefixes "first" and "second",
    // giving 10 items whose queue order is known.
    ASSERT_EQ(manager->AddAction(ActionTypeReboot, ModuleHosts(5, L"", L"first"), nullptr), S_OK);
    ASSERT_EQ(manager->AddAction(ActionTypeLogoff, ModuleHosts(5, L"", L"second"), nullptr), S_OK);
    RecordingListener listener(*manager);
    manager->SetListener(&listener);
    Run(*manager);

    std::vector<std::wstring> called;
    // All call events are read regardless of export, because the reboot and logoff items call
    // different exports.
    for (const auto& call : m_pluginLog.Events(L"call")) called.push_back(call.Get(L"HOSTNAME"));
    std::vector<std::wstring> expected;
    for (const wchar_t* prefix : {L"first", L"second"}) {
        // Expected names are first00000..first00004, then second00000..second00004, matching the
        // zero-padded names from ModuleHosts.
        for (unsigned i = 0; i < 5; ++i) expected.push_back(Format(L"%ls%05u", prefix, i));
    }
    EXPECT_EQ(called, expected);

    // One item after the other: each item's events end before the next item's begin.
    UINT expectedIndex = 0;
    for (const auto& e : listener.Events()) {
        // A Started event must carry the index that the previous Finished moved to; item k
        // starting before item k-1 finished fails here.
        if (e.event == ActionEventItemStarted) { EXPECT_EQ(e.index, expectedIndex); }
        if (e.event == ActionEventItemFinished) { EXPECT_EQ(e.index, expectedIndex++); }
    }
    // All 10 items must have finished, otherwise the loop above could pass on a truncated stream.
    EXPECT_EQ(expectedIndex, 10u);
}

// 10,000 items on 15 workers: every host is called once, every item gets its four events in order, and every event
// lies between RunStarted and RunFinished. The counters the front ends read on every event follow the items.
TEST_F(ActionManagerTest, TenThousandItemsOnFifteenWorkers)
{
    // At 10,000 items the run hits races between 15 workers and the shared counters that small
    // runs would hide.
    constexpr UINT kItems = 10000;
    m_config.ActionThreads = 15;
    auto manager = NewManager();
    ASSERT_EQ(manager->AddAction(ActionTypeShutdown, ModuleHosts(kItems, L""), nullptr), S_OK);
    RecordingListener listener(*manager);
    UINT started = 0;
    UINT maxStartedSeen = 0;
    // The callback runs under the manager's item lock. GetStartedItemCount and HasFailedItem are
    // therefore read at the same moments the front ends would read them.
    listener.m_onEvent = [&](ActionEvent event, UINT) {
        if (event == ActionEventItemStarted) ++started;
        // The highest count seen during events must reach kItems, so the last events already see
        // every item counted as started.
        maxStartedSeen = std::max(maxStartedSeen, manager->GetStartedItemCount());
        // Started items (not Waiting) can never be fewer than the items a worker has begun.
        EXPECT_GE(manager->GetStartedItemCount(), started);
        // Every item succeeds here, so the failed flag must stay false throughout the run.
        EXPECT_FALSE(manager->HasFailedItem());
    };
    manager->SetListener(&listener);
    const auto items = Run(*manager);
    // Detaches the listener before the checks, so nothing calls into it while its recorded events
    // are read.
    manager->SetListener(nullptr);

    std::map<std::wstring, int> calledHosts;
    // Counts calls per host name; any host called twice or not at all shows up in the next two
    // checks.
    for (const auto& call : Calls(m_pluginLog, L"GVMShutdownW")) ++calledHosts[call.Get(L"HOSTNAME")];
    ASSERT_EQ(calledHosts.size(), kItems);
    for (const auto& entry : calledHosts) ASSERT_EQ(entry.second, 1) << ToUtf8(entry.first);

    const auto events = listener.Events();
    // Four events per item plus RunStarted and RunFinished: 4 × 10000 + 2 = 40002.
    ASSERT_EQ(events.size(), 4 * kItems + 2);
    EXPECT_EQ(events.front().event, ActionEventRunStarted);
    EXPECT_EQ(events.back().event, ActionEventRunFinished);
    std::vector<std::vector<ActionEvent>> perItem(kItems);
    // Skips the first and last events; no run-level event may appear between them.
    for (size_t i = 1; i + 1 < events.size(); ++i) {
        ASSERT_NE(events[i].event, ActionEventRunStarted);
        ASSERT_NE(events[i].event, ActionEventRunFinished);
        // Events are grouped by item index so each item's own sequence can be compared, whatever
        // the interleaving across workers.
        perItem[events[i].index].push_back(events[i].event);
    }
    const std::vector<ActionEvent> expected = {ActionEventItemStarted, ActionEventItemUpdated,
                                               ActionEventItemUpdated, ActionEventItemFinished};
    for (UINT i = 0; i < kItems; ++i) ASSERT_EQ(perItem[i], expected) << i;
    for (const auto& item : items) ASSERT_EQ(item.State, static_cast<DWORD>(ActionItemSucceeded));
    EXPECT_EQ(manager->GetStartedItemCount(), kItems);
    // Both counts must end at kItems: every item is counted as started once the run is over.
    EXPECT_EQ(maxStartedSeen, kItems);
}

// Cancel while two items wait at their plug-in: those two keep what the plug-in answered, every later item ends
// Cancelled with its three events and its log line, and none of them reaches the plug-in.
TEST_F(ActionManagerTest, CancelLetsRunningItemsFinishAndCancelsTheRest)
{
    // Two workers with six items: items 0 and 1 are held at the plug-in by WAITCANCEL, and items 2
    // to 5 stay queued.
    m_config.ActionThreads = 2;
    m_config.EnableActionLog = 1;
    auto manager = NewManager();
    // CANCELRESULT is the answer the plug-in gives when cancelled; the items it held are expected
    // to end with E_ABORT.
    ASSERT_EQ(manager->AddAction(ActionTypeShutdown, ModuleHosts(6, L"WAITCANCEL=1&CANCELRESULT=0x80004004"), nullptr),
              S_OK);
    RecordingListener listener(*manager);
    ScopedHandle bothRunning(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    int running = 0;
    listener.m_onEvent = [&](ActionEvent event, UINT index) {
        CActionItem item;
        manager->GetActionItem(index, item);
        // The event fires on the second Updated event that reads Running, so Cancel comes only
        // after both workers hold an item.
        if (event == ActionEventItemUpdated && item.State == ActionItemRunning && ++running == 2) {
            SetEvent(bothRunning.Get());
        }
    };
    manager->SetListener(&listener);
    ASSERT_EQ(manager->Start(), S_OK);
    // A 30-second bound turns a run that never reaches two running items into a failure instead of
    // a hang.
    ASSERT_EQ(WaitForSingleObject(bothRunning.Get(), 30000), WAIT_OBJECT_0);
    manager->Cancel();
    ASSERT_EQ(manager->Wait(), S_OK);

    std::vector<CActionItem> items(6);
    for (UINT i = 0; i < 6; ++i) ASSERT_EQ(manager->GetActionItem(i, items[i]), S_OK);
    for (UINT i = 0; i < 2; ++i) {
        // The held items take the plug-in's answer, a failure code, so they end Failed rather than
        // Cancelled.
        EXPECT_EQ(items[i].State, static_cast<DWORD>(ActionItemFailed)) << i;
        EXPECT_EQ(items[i].Result, E_ABORT) << i;
    }
    const std::vector<ActionEvent> cancelledEvents = {ActionEventItemStarted, ActionEventItemUpdated,
                                                      ActionEventItemFinished};
    for (UINT i = 2; i < 6; ++i) {
        EXPECT_EQ(items[i].State, static_cast<DWORD>(ActionItemCancelled)) << i;
        // Cancelled items never reached the plug-in, so their Result stays S_OK. Their events are
        // Started, Updated and Finished, without a second Updated.
        EXPECT_EQ(items[i].Result, S_OK) << i;
        EXPECT_EQ(listener.ItemEvents(i), cancelledEvents) << i;
    }
    std::set<std::wstring> called;
    for (const auto& call : Calls(m_pluginLog, L"GVMShutdownW")) called.insert(call.Get(L"HOSTNAME"));
    // Only the two held hosts were called; a cancelled item reaching the plug-in would add a name
    // here.
    EXPECT_EQ(called, (std::set<std::wstring>{L"host00000", L"host00001"}));

    std::vector<CActionLogRecord> records;
    CActionLogReaderNullFilter all;
    // The null filter reads everything, up to 100 records. All six items log a line: two with the
    // plug-in's answer, four Cancelled.
    ASSERT_EQ(CActionManagerFileLogReader(m_config.LogOutputFolder.c_str()).Read(records, all, 100), S_OK);
    EXPECT_EQ(records.size(), 6u);
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const CActionLogRecord& r) { return r.State == ActionItemCancelled; }),
              4);
}

// What the plug-in answers decides the item's state; the system's own refusals too.
TEST_F(ActionManagerTest, ResultDecidesTheState)
{
    // Each case pairs one host's plug-in answer, power settings and action type with the state and
    // result the item must end with.
    struct Case {
        const wchar_t* name;
        DWORD type;
        std::wstring options;
        DWORD skipPowerOff;
        DWORD powerStatus;
        DWORD expectedState;
        HRESULT expectedResult;
    };
    // Traced: RESULT=1 (S_FALSE) gives Cancelled, and RESULT=2 is a success code that still fails
    // the item with Result 2. SkipPowerOff skips only hosts known to be off, not unknown ones.
    // Types 99 and 0 fail with E_FAIL, and a status check with no check method succeeds.
    const Case cases[] = {
        {L"S_OK", ActionTypeShutdown, L"RESULT=0", 0, PowerStatusOn, ActionItemSucceeded, S_OK},
        {L"S_FALSE", ActionTypeShutdown, L"RESULT=1", 0, PowerStatusOn, ActionItemCancelled, S_FALSE},
        {L"skipped by the plug-in", ActionTypeShutdown, L"RESULT=0x20042710", 0, PowerStatusOn, ActionItemSkipped,
         S_ACTION_SKIPPED},
        {L"another success code", ActionTypeShutdown, L"RESULT=2", 0, PowerStatusOn, ActionItemFailed, 2},
        {L"failure", ActionTypeShutdown, L"RESULT=0x80070005", 0, PowerStatusOn, ActionItemFailed,
         HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)},
        {L"skipped host that is off", ActionTypeShutdown, L"", 1, PowerStatusOff, ActionItemSkipped, S_OK},
        {L"unknown status is not skipped", ActionTypeShutdown, L"", 1, PowerStatusUnknown, ActionItemSucceeded, S_OK},
        {L"no action type", 99, L"", 0, PowerStatusOn, ActionItemFailed, E_FAIL},
        {L"type 0", 0, L"", 0, PowerStatusOn, ActionItemFailed, E_FAIL},
        {L"status check without method", ActionTypeStatusCheck, L"", 0, PowerStatusOn, ActionItemSucceeded, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        // SkipPowerOff comes from the config, so it is set before NewManager for each case.
        m_config.SkipPowerOff = c.skipPowerOff;
        auto manager = NewManager();
        CHost host = ModuleHost(c.name, c.options);
        host.PowerStatus = c.powerStatus;
        // The power status is set by hand and no check method is given; the "without method" case
        // relies on this.
        host.PowerCheckMethod = PowerCheckNone;
        ASSERT_EQ(manager->AddAction(c.type, {host}, nullptr), S_OK);
        const auto items = Run(*manager);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].State, c.expectedState);
        EXPECT_EQ(items[0].Result, c.expectedResult);
        // The failed flag follows exactly the cases that end Failed, including the success code 2.
        EXPECT_EQ(manager->HasFailedItem(), c.expectedState == ActionItemFailed);
        // Skipped and refused items are still counted as started.
        EXPECT_EQ(manager->GetStartedItemCount(), 1u);
        // Texts explain failure codes; a success code that fails the item has none.
        EXPECT_EQ(items[0].Message.empty(), SUCCEEDED(c.expectedResult));
    }
}

// A run without any worker must not look successful: every item ends Failed with the reason, with its events, and
// RunFinished still comes.
TEST_F(ActionManagerTest, RunWithoutWorkersFailsEveryItem)
{
    struct Case {
        const wchar_t* name;
        DWORD actionThreads;
        unsigned failedStarts;
        HRESULT reason;
    };
    // Traced from the comments here and in the next test, the second argument of FailThreadStarts
    // lets that many starts through first. With 3 workers, the controller starts and all 3 workers
    // fail; ActionThreads 0 needs no fault at all.
    const Case cases[] = {
        {L"ActionThreads 0", 0, 0, E_INVALIDARG},
        {L"no worker thread starts", 3, 3, HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY)},  // the controller does
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        m_config.ActionThreads = c.actionThreads;
        m_config.EnableActionLog = 1;
        // A folder per case keeps the two cases' log records apart.
        m_config.LogOutputFolder = m_scratch.Path(Format(L"no-workers-%lu", c.actionThreads));
        auto manager = NewManager();
        ASSERT_EQ(manager->AddAction(ActionTypeShutdown, ModuleHosts(3, L""), nullptr), S_OK);
        RecordingListener listener(*manager);
        manager->SetListener(&listener);
        ActionThreadFaultInjector::FailThreadStarts(c.failedStarts, 1);
        const auto items = Run(*manager);
        // The injector is cleared right after the run, so later tests start threads normally.
        ActionThreadFaultInjector::Clear();

        for (UINT i = 0; i < 3; ++i) {
            EXPECT_EQ(items[i].State, static_cast<DWORD>(ActionItemFailed));
            EXPECT_EQ(items[i].Result, c.reason);
            EXPECT_FALSE(items[i].Message.empty());
            // A failed item without a worker still sends Started, Updated and Finished, so
            // listeners see it end.
            EXPECT_EQ(listener.ItemEvents(i), (std::vector<ActionEvent>{ActionEventItemStarted,
                                                                        ActionEventItemUpdated,
                                                                        ActionEventItemFinished}));
        }
        EXPECT_TRUE(manager->HasFailedItem());
        const auto events = listener.Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().event, ActionEventRunFinished);
        // No worker ran, so no plug-in call may appear.
        EXPECT_TRUE(Calls(m_pluginLog, L"GVMShutdownW").empty());
        std::vector<CActionLogRecord> records;
        CActionLogReaderNullFilter all;
        // Each failed item still writes its log line: three records.
        CActionManagerFileLogReader(m_config.LogOutputFolder.c_str()).Read(records, all, 100);
        EXPECT_EQ(records.size(), 3u);
    }
}

// Worker threads that fail to start leave the run to the ones that did.
TEST_F(ActionManagerTest, RunGoesOnWithTheWorkersThatStarted)
{
    m_config.ActionThreads = 4;
    auto manager = NewManager();
    ASSERT_EQ(manager->AddAction(ActionTypeShutdown, ModuleHosts(8, L""), nullptr), S_OK);
    // Four workers plus the controller make five starts: the first passes, the next three fail,
    // and the fifth, one worker, starts.
    ActionThreadFaultInjector::FailThreadStarts(3, 1);  // the controller and one worker start
    const auto items = Run(*manager);
    ActionThreadFaultInjector::Clear();
    for (const auto& item : items) EXPECT_EQ(item.State, static_cast<DWORD>(ActionItemSucceeded));
    std::set<std::wstring> threads;
    for (const auto& call : Calls(m_pluginLog, L"GVMShutdownW")) threads.insert(call.Get(L"THREAD"));
    // All eight items ran on the one worker that started.
    EXPECT_EQ(threads.size(), 1u);
}

// A bounded wait answers a time-out while an item holds the run, and the run's end once it is over.
TEST_F(ActionManagerTest, ABoundedWaitTellsARunThatGoesOnFromOneThatEnded)
{
    m_config.ActionThreads = 1;
    auto manager = NewManager();
    // One worker and a 20-second delay keep the first item at the plug-in far longer than the 50
    // ms wait below.
    ASSERT_EQ(manager->AddAction(ActionTypeShutdown, ModuleHosts(2, L"WAITCANCEL=1&DELAY=20000"), nullptr), S_OK);
    // Before Start there is no run, so even a short wait answers S_OK at once.
    EXPECT_EQ(manager->Wait(10), S_OK) << "nothing started: nothing to wait for";
    ASSERT_EQ(manager->Start(), S_OK);
    // A wait that ends with the run still going reports ERROR_TIMEOUT, not S_OK.
    EXPECT_EQ(manager->Wait(50), HRESULT_FROM_WIN32(ERROR_TIMEOUT));
    EXPECT_TRUE(manager->IsRunning());
    manager->Cancel();
    // WAITCANCEL makes the held item return on Cancel, so the run ends well within the bound.
    EXPECT_EQ(manager->Wait(30000), S_OK);
    EXPECT_FALSE(manager->IsRunning());
    // Start succeeds again only because the completed Wait released the ended run's controller
    // thread.
    EXPECT_EQ(manager->Start(), S_OK) << "the ended run's thread was let go";
    EXPECT_EQ(manager->Wait(), S_OK);
}

TEST_F(ActionManagerTest, StartFailsWhenTheControllerCannotStart)
{
    auto manager = NewManager();
    // Failing the very first thread start means the controller itself cannot start.
    ActionThreadFaultInjector::FailThreadStarts(1);
    EXPECT_EQ(manager->Start(), HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY));
    ActionThreadFaultInjector::Clear();
    // After a failed Start, Wait has nothing to wait for and a later Start works once the fault is
    // cleared.
    EXPECT_EQ(manager->Wait(), S_OK);
    EXPECT_EQ(manager->Start(), S_OK);
    EXPECT_EQ(manager->Wait(), S_OK);
}

// A run with no items still sends RunStarted and RunFinished, with nothing between them.
TEST_F(ActionManagerTest, EmptyQueueSendsOnlyTheRunEvents)
{
    auto manager = NewManager();
    RecordingListener listener(*manager);
    manager->SetListener(&listener);
    Run(*manager);
    const auto events = listener.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, ActionEventRunStarted);
    EXPECT_EQ(events[1].event, ActionEventRunFinished);
    EXPECT_FALSE(manager->IsRunning());
}

TEST_F(ActionManagerTest, QueueAndStartRules)
{
    auto manager = NewManager();
    // An empty host list is accepted but adds no item, and its parameter goes nowhere.
    EXPECT_EQ(manager->AddAction(ActionTypePowerOn, {}, L"ignored"), S_OK);
    EXPECT_EQ(manager->GetItemCount(), 0u);
    ASSERT_EQ(manager->AddAction(ActionTypeCreateProcess, ModuleHosts(2, L"DELAY=200"), L"CMDLINE=notepad"), S_OK);
    ASSERT_EQ(manager->AddAction(ActionTypeSendMessage, ModuleHosts(1, L""), nullptr), S_OK);
    CActionItem item;
    ASSERT_EQ(manager->GetActionItem(1, item), S_OK);
    EXPECT_EQ(item.Type, static_cast<DWORD>(ActionTypeCreateProcess));
    // The parameter given to AddAction is stored on every item of that action; nullptr is stored
    // as an empty string.
    EXPECT_EQ(item.Parameter, L"CMDLINE=notepad");
    EXPECT_EQ(item.State, static_cast<DWORD>(ActionItemWaiting));
    EXPECT_EQ(item.Host.HostName, L"host00001");
    ASSERT_EQ(manager->GetActionItem(2, item), S_OK);
    EXPECT_EQ(item.Parameter, L"");
    // Index 3 is one past the three items, so the lookup fails with E_FAIL.
    EXPECT_EQ(manager->GetActionItem(3, item), E_FAIL);
    EXPECT_EQ(manager->GetStartedItemCount(), 0u);

    ASSERT_EQ(manager->Start(), S_OK);
    // A second Start before Wait fails even though the run may already be over.
    EXPECT_EQ(manager->Start(), E_FAIL) << "a controller thread exists until Wait";
    EXPECT_EQ(manager->Wait(), S_OK);
    EXPECT_FALSE(manager->IsRunning());
    EXPECT_EQ(manager->GetStartedItemCount(), 3u);

    const auto inputs = m_pluginLog.Events(L"call", L"GVMCreateProcessW");
    ASSERT_EQ(inputs.size(), 2u);
    // The item parameter reaches the plug-in as its INPUT.
    EXPECT_EQ(inputs[0].Get(L"INPUT"), L"CMDLINE=notepad");
}

// The run reads the settings as they were at Start; changing the caller's object during the run changes nothing.
TEST_F(ActionManagerTest, RunUsesTheSettingsTakenAtStart)
{
    m_config.ActionThreads = 1;
    m_config.EnableActionLog = 1;
    const std::wstring firstFolder = m_scratch.Path(L"first");
    m_config.LogOutputFolder = firstFolder;
    auto manager = NewManager();
    ASSERT_EQ(manager->AddAction(ActionTypeShutdown, ModuleHosts(4, L""), nullptr), S_OK);
    RecordingListener listener(*manager);
    // On RunStarted the whole caller config is replaced with logging off, skipping on and a
    // different folder. A run that re-read it would log nothing and write to the second folder.
    listener.m_onEvent = [&](ActionEvent event, UINT) {
        if (event != ActionEventRunStarted) return;
        CAppConfig changed;
        changed.EnableActionLog = 0;
        changed.SkipPowerOff = 1;
        changed.LogOutputFolder = m_scratch.Path(L"second");
        m_config = changed;
    };
    manager->SetListener(&listener);
    const auto items = Run(*manager);
    for (const auto& item : items) EXPECT_EQ(item.State, static_cast<DWORD>(ActionItemSucceeded));
    std::vector<CActionLogRecord> records;
    CActionLogReaderNullFilter all;
    EXPECT_EQ(CActionManagerFileLogReader(firstFolder.c_str()).Read(records, all, 100), S_OK);
    EXPECT_EQ(records.size(), 4u);
    // The second folder must not exist at all, so no run writes there.
    EXPECT_EQ(GetFileAttributesW(m_scratch.Path(L"second").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Lines that cannot be written are lost, not the run: the items end as the plug-in answered, and the run reports
// how many lines were lost and the system's reason.
TEST_F(ActionManagerTest, RunReportsTheLogLinesItLost)
{
    m_config.ActionThreads = 2;
    m_config.EnableActionLog = 1;
    auto manager = NewManager();
    ASSERT_EQ(manager->AddAction(ActionTypeShutdown, ModuleHosts(6, L""), nullptr), S_OK);
    // Every log write fails with ERROR_DISK_FULL while the injector is set; it is cleared right
    // after the run.
    ActionLogWriteFaultInjector::FailWrites(ERROR_DISK_FULL, 1000);
    const auto items = Run(*manager);
    ActionLogWriteFaultInjector::Clear();
    for (const auto& item : items) EXPECT_EQ(item.State, static_cast<DWORD>(ActionItemSucceeded));
    const ActionLogCounts counts = manager->GetActionLogCounts();
    // Posted counts lines handed to the log, Written those stored and Lost those dropped: 6 posted
    // = 0 written + 6 lost.
    EXPECT_EQ(counts.Posted, 6u);
    EXPECT_EQ(counts.Written, 0u);
    EXPECT_EQ(counts.Lost, 6u);
    // FirstError keeps the system's reason from the first failed write.
    EXPECT_EQ(counts.FirstError, HRESULT_FROM_WIN32(ERROR_DISK_FULL));
}

// The queue keeps EndTime 0; the log line of the same item carries the end time.
TEST_F(ActionManagerTest, EndTimeIsInTheLogLineOnly)
{
    m_config.EnableActionLog = 1;
    auto manager = NewManager();
    ASSERT_EQ(manager->AddAction(ActionTypeNoop, ModuleHosts(1, L""), nullptr), S_OK);
    // Taken before the run, so the item's StartTime can be checked not to predate it.
    const __int64 before = _time64(nullptr);
    const auto items = Run(*manager);
    // The queue copy keeps EndTime 0 even after the item ends.
    EXPECT_EQ(items[0].EndTime, 0);
    EXPECT_GE(items[0].StartTime, before);
    EXPECT_EQ(items[0].State, static_cast<DWORD>(ActionItemSucceeded));

    std::vector<CActionLogRecord> records;
    CActionLogReaderNullFilter all;
    ASSERT_EQ(CActionManagerFileLogReader(m_config.LogOutputFolder.c_str()).Read(records, all, 10), S_OK);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_GE(records[0].EndTime, records[0].StartTime);
    // The log line carries the same start time as the queue copy, so the two can be matched.
    EXPECT_EQ(records[0].StartTime, items[0].StartTime);
    EXPECT_EQ(records[0].Type, static_cast<DWORD>(ActionTypeNoop));
    // The record names the plug-in that served the item, the kit module.
    EXPECT_TRUE(GuidEquals(records[0].PluginId, EngineKitId(kEngineModuleId)));
}

// A run is running from the moment Start returns, not only once its controller thread got going: a caller that asks
// at once (the frame asks before starting another status run) must not take a fresh run for an ended one.
TEST_F(ActionManagerTest, IsRunningFromTheMomentStartReturns)
{
    m_config.ActionThreads = 1;
    // Twenty rounds, each asking right after Start, give the controller thread many chances to lag
    // behind the IsRunning check.
    for (int round = 0; round < 20; ++round) {
        auto manager = NewManager();
        ASSERT_EQ(manager->AddAction(ActionTypeShutdown, ModuleHosts(1, L"WAITCANCEL=1&DELAY=60000"), nullptr), S_OK);
        ASSERT_EQ(manager->Start(), S_OK);
        EXPECT_TRUE(manager->IsRunning()) << "round " << round;
        // Stop ends the held item through WAITCANCEL and returns once the run is over.
        EXPECT_EQ(manager->Stop(), S_OK);
        EXPECT_FALSE(manager->IsRunning()) << "round " << round;
    }
}

TEST_F(ActionManagerTest, DestructorStopsARunThatIsStillGoing)
{
    m_config.ActionThreads = 1;
    auto manager = NewManager();
    // Three items with a 60-second delay; the first is held at the plug-in and the rest wait
    // behind it on the one worker.
    ASSERT_EQ(manager->AddAction(ActionTypeShutdown, ModuleHosts(3, L"WAITCANCEL=1&DELAY=60000"), nullptr), S_OK);
    RecordingListener listener(*manager);
    ScopedHandle running(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    listener.m_onEvent = [&](ActionEvent event, UINT) {
        if (event == ActionEventItemUpdated) SetEvent(running.Get());
    };
    manager->SetListener(&listener);
    ASSERT_EQ(manager->Start(), S_OK);
    ASSERT_EQ(WaitForSingleObject(running.Get(), 30000), WAIT_OBJECT_0);
    EXPECT_TRUE(manager->IsRunning());
    const DWORD start = GetTickCount();
    // Destroying the manager must stop the run: reset returning well inside the 60-second delay
    // shows the held item was cancelled.
    manager.reset();
    EXPECT_LT(GetTickCount() - start, 30000u);
    // Only the held item reached the plug-in; the other two were never started.
    EXPECT_EQ(Calls(m_pluginLog, L"GVMShutdownW").size(), 1u);
}

// Items that come while the run goes on: the run waits for them until the queue is closed, runs each once and, with
// one worker, in queue order; the items given so far are run before the queue is closed.
TEST_F(ActionManagerTest, AnOpenQueueRunsItemsThatComeWhileTheRunGoesOn)
{
    // One worker checks queue order; two workers check that every item still runs exactly once.
    for (DWORD workers : {1u, 2u}) {
        SCOPED_TRACE(workers);
        CTestPluginLog log(m_scratch.Path(Format(L"open-queue-%lu.log", workers)));
        m_config.ActionThreads = workers;
        auto manager = NewManager();
        RecordingListener listener(*manager);
        CriticalSection lock;
        UINT finished = 0;
        UINT wanted = 0;
        // Manual-reset event, set once at least wanted items have finished.
        ScopedHandle reached(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        listener.m_onEvent = [&](ActionEvent event, UINT) {
            ScopedLock hold(lock);
            // Counting and setting happen under the same lock the adding side uses to reset, so a
            // finish cannot slip between its check and the reset.
            if (event == ActionEventItemFinished && ++finished >= wanted) SetEvent(reached.Get());
        };
        manager->SetListener(&listener);
        manager->OpenQueue();
        ASSERT_EQ(manager->Start(), S_OK);
        const auto hosts = ModuleHosts(12, L"");
        for (UINT i = 0; i < hosts.size(); ++i) {
            ASSERT_EQ(manager->AddAction(ActionTypeShutdown, {hosts[i]}, nullptr), S_OK);
            // After every fourth item (i = 3, 7, 11) the test waits until all items given so far
            // have finished.
            if (i % 4 != 3) continue;
            {
                ScopedLock hold(lock);
                // For i = 3 the target is 4 finished items. The event is reset only if fewer have
                // finished, so an already reached target is not missed.
                wanted = i + 1;
                if (finished < wanted) ResetEvent(reached.Get());
            }
            ASSERT_EQ(WaitForSingleObject(reached.Get(), 30000), WAIT_OBJECT_0) << "item " << i << " never ran";
            // After a batch is done the run must still be going, waiting for more items rather
            // than ending on an empty queue.
            EXPECT_TRUE(manager->IsRunning()) << "the run waits for more items";
        }
        // Closing the queue lets the run end once the queued items are done.
        manager->CloseQueue();
        ASSERT_EQ(manager->Wait(), S_OK);
        EXPECT_FALSE(manager->IsRunning());

        std::vector<std::wstring> called;
        for (const auto& call : log.Events(L"call")) called.push_back(call.Get(L"HOSTNAME"));
        std::vector<std::wstring> expected;
        for (const auto& host : hosts) expected.push_back(host.HostName);
        // With two workers the call order is not fixed, so names are sorted. Zero-padded names
        // sort in queue order, which matches expected.
        if (workers > 1) std::sort(called.begin(), called.end());
        EXPECT_EQ(called, expected);
        for (UINT i = 0; i < hosts.size(); ++i) {
            CActionItem item;
            ASSERT_EQ(manager->GetActionItem(i, item), S_OK);
            EXPECT_EQ(item.State, static_cast<DWORD>(ActionItemSucceeded)) << i;
        }
        const auto events = listener.Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front().event, ActionEventRunStarted);
        EXPECT_EQ(events.back().event, ActionEventRunFinished);
    }
}

// CloseQueue(false) ends the run without starting the items still waiting, even those added after
// it.
TEST_F(ActionManagerTest, ClosingTheQueueWithoutItsWaitingItemsStartsNoOtherItem)
{
    m_config.ActionThreads = 1;
    auto manager = NewManager();
    RecordingListener listener(*manager);
    ScopedHandle running(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    listener.m_onEvent = [&](ActionEvent event, UINT index) {
        // Fires when item 0 is reported running, so the queue is closed while that item is held at
        // the plug-in.
        if (event == ActionEventItemUpdated && index == 0) SetEvent(running.Get());
    };
    manager->SetListener(&listener);
    manager->OpenQueue();
    ASSERT_EQ(manager->AddAction(ActionTypeShutdown, ModuleHosts(3, L"WAITCANCEL=1&CANCELRESULT=0x80004004"), nullptr),
              S_OK);
    ASSERT_EQ(manager->Start(), S_OK);
    ASSERT_EQ(WaitForSingleObject(running.Get(), 30000), WAIT_OBJECT_0);
    // Closes the queue with items 1 and 2 still waiting; false drops them instead of running them.
    manager->CloseQueue(false);
    // Adding after the close is still accepted and creates item 3, but nothing takes it.
    ASSERT_EQ(manager->AddAction(ActionTypeShutdown, ModuleHosts(1, L"", L"late"), nullptr), S_OK);
    // The held item ends with the cancel; the waiting ones would end Cancelled, were they taken.
    manager->Cancel();
    ASSERT_EQ(manager->Wait(), S_OK);

    CActionItem first;
    ASSERT_EQ(manager->GetActionItem(0, first), S_OK);
    EXPECT_EQ(first.State, static_cast<DWORD>(ActionItemFailed));
    EXPECT_EQ(first.Result, E_ABORT);
    // Items 1 to 3 were never taken: they stay Waiting and have no events at all.
    for (UINT i = 1; i < 4; ++i) {
        CActionItem item;
        ASSERT_EQ(manager->GetActionItem(i, item), S_OK);
        EXPECT_EQ(item.State, static_cast<DWORD>(ActionItemWaiting)) << i;
        EXPECT_TRUE(listener.ItemEvents(i).empty()) << i;
    }
    // Only the held item reached the plug-in.
    EXPECT_EQ(Calls(m_pluginLog, L"GVMShutdownW").size(), 1u);
    EXPECT_EQ(listener.Events().back().event, ActionEventRunFinished);
}

TEST_F(ActionManagerTest, AQueueLeftOpenNeitherHoldsStopNorTheDestructor)
{
    m_config.ActionThreads = 1;
    // The same open-queue run is ended once by Stop and once by the destructor; neither may wait
    // for CloseQueue.
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destructor" : "Stop");
        auto manager = NewManager();
        RecordingListener listener(*manager);
        manager->SetListener(&listener);
        manager->OpenQueue();
        ASSERT_EQ(manager->AddAction(ActionTypeShutdown, ModuleHosts(2, L""), nullptr), S_OK);
        ASSERT_EQ(manager->Start(), S_OK);
        if (destroy) {
            // The destructor case runs without a listener, so only the teardown itself is under
            // test.
            manager->SetListener(nullptr);
            manager.reset();
            continue;
        }
        EXPECT_EQ(manager->Stop(), S_OK);
        EXPECT_FALSE(manager->IsRunning());
        // Stop still ends with RunFinished although the queue was never closed.
        EXPECT_EQ(listener.Events().back().event, ActionEventRunFinished);
    }
}

TEST_F(ActionManagerTest, ARunWithoutWorkersFailsTheItemsThatCameWhileItsQueueWasOpen)
{
    // No workers and an open queue: items that come after Start must still end Failed, with
    // E_INVALIDARG as the reason.
    m_config.ActionThreads = 0;
    auto manager = NewManager();
    manager->OpenQueue();
    ASSERT_EQ(manager->Start(), S_OK);
    ASSERT_EQ(manager->AddAction(ActionTypeShutdown, ModuleHosts(3, L""), nullptr), S_OK);
    manager->CloseQueue();
    ASSERT_EQ(manager->Wait(), S_OK);
    for (UINT i = 0; i < 3; ++i) {
        CActionItem item;
        ASSERT_EQ(manager->GetActionItem(i, item), S_OK);
        EXPECT_EQ(item.State, static_cast<DWORD>(ActionItemFailed)) << i;
        EXPECT_EQ(item.Result, E_INVALIDARG) << i;
    }
    EXPECT_TRUE(Calls(m_pluginLog, L"GVMShutdownW").empty());
}

} // namespace
