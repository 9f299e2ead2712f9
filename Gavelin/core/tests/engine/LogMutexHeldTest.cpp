// The action log while another process holds its machine-wide mutex. These tests hold it for seconds, and every other
// test of the prefix that logs would wait meanwhile: they run alone (RUN_SERIAL).
#include "ActionLogTestSupport.h"
#include "EngineTestSupport.h"
#include "LogMutexHolder.h"

#include "engine/ActionLogFileWriter.h"
#include "engine/ActionLogWriterThread.h"
#include "engine/ActionManagerFileLogReader.h"
#include "model/ResultCodes.h"

#include <set>

namespace {

TEST(LogMutexHolderChild, HoldsTheMutexUntilReleased)
{
    HoldLogMutexForParent();
}

TEST(LogMutexBusyWriterChild, WritesInShortHoldsUntilStopped)
{
    WriteBusilyForParent();
}

// Every line of the log, newest first; a line that is not whole fails the read.
std::vector<CActionLogRecord> LogRecords(const std::wstring& folder)
{
    std::vector<CActionLogRecord> records;
    CActionLogReaderNullFilter all;
    EXPECT_EQ(SUCCEEDED(CActionManagerFileLogReader(folder.c_str()).Read(records, all, 100000)), true);
    return records;
}

size_t LogRecordCount(const std::wstring& folder)
{
    return LogRecords(folder).size();
}

// The display names of the lines, oldest first; each must be there once.
std::vector<std::wstring> LoggedNamesOnce(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    std::set<std::wstring> seen;
    for (const CActionLogRecord& record : LogRecords(folder)) {
        EXPECT_TRUE(seen.insert(record.DisplayName).second) << ToUtf8(record.DisplayName) << " twice";
        names.insert(names.begin(), record.DisplayName);
    }
    return names;
}

// Polls the condition until it holds, at most timeoutMs.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const ULONGLONG start = GetTickCount64();
    while (!condition()) {
        if (GetTickCount64() - start > timeoutMs) return false;
        Sleep(20);
    }
    return true;
}

// Waits for the run's end, at most timeoutMs; a run that does not end is reported, not waited for forever.
bool WaitForRunEnd(CActionManager& manager, DWORD timeoutMs)
{
    return WaitUntil([&] { return !manager.IsRunning(); }, timeoutMs) && manager.Wait() == S_OK;
}

using LogMutexHeldTest = EngineTest;

// With one worker every item starts at once and the run ends within the bound, its lines still waiting in the writer;
// a line of a later writer queues behind them. Once the holder lets go they all go out, in their order, each once.
TEST_F(LogMutexHeldTest, RunEndsWithinTheBoundAndItsLinesGoOutWhenTheHolderLetsGo)
{
    ChildLogMutexHolder holder;
    ASSERT_TRUE(holder.WaitHeld());
    m_config.ActionThreads = 1;
    m_config.EnableActionLog = 1;
    auto manager = NewManager();
    ASSERT_EQ(manager->AddAction(ActionTypeShutdown, ModuleHosts(5, L""), nullptr), S_OK);
    RecordingListener listener(*manager);
    manager->SetListener(&listener);

    const ULONGLONG start = GetTickCount64();
    ASSERT_EQ(manager->Start(), S_OK);
    const bool ended = WaitForRunEnd(*manager, 60000);
    const ULONGLONG elapsed = GetTickCount64() - start;
    EXPECT_TRUE(ended) << "the run was still going after a minute";
    EXPECT_EQ(m_pluginLog.Events(L"call", L"GVMShutdownW").size(), 5u) << "every item started while the mutex was held";
    if (!ended) {
        holder.Release();
        manager->Wait();
        return;
    }
    EXPECT_LT(elapsed, static_cast<ULONGLONG>(kActionLogMutexDeadlineMs + kActionLogLinesBoundMs));
    for (UINT i = 0; i < 5; ++i) {
        CActionItem item;
        ASSERT_EQ(manager->GetActionItem(i, item), S_OK);
        EXPECT_EQ(item.State, static_cast<DWORD>(ActionItemSucceeded)) << i;
    }
    ActionLogCounts counts = manager->GetActionLogCounts();
    EXPECT_EQ(counts.Posted, 5u);
    EXPECT_EQ(counts.Written, 0u);
    EXPECT_EQ(counts.Lost, 0u);
    EXPECT_EQ(counts.Waiting, 5u);
    EXPECT_EQ(listener.Events().back().event, ActionEventRunFinished);
    EXPECT_EQ(LogRecordCount(m_config.LogOutputFolder), 0u);
    CActionLogFileWriter later(m_config.LogOutputFolder.c_str(), 10);
    EXPECT_EQ(later.Write(LogItem(L"later")), E_PENDING);

    EXPECT_EQ(holder.Release(), 0u);
    EXPECT_TRUE(WaitUntil([&] { return manager->GetActionLogCounts().Written == 5; }, 30000));
    counts = manager->GetActionLogCounts();
    EXPECT_EQ(counts.Lost, 0u);
    EXPECT_EQ(counts.Waiting, 0u);
    EXPECT_TRUE(WaitUntil([&] { return LogRecordCount(m_config.LogOutputFolder) == 6; }, 30000));
    EXPECT_EQ(LoggedNamesOnce(m_config.LogOutputFolder),
              (std::vector<std::wstring>{L"host00000", L"host00001", L"host00002", L"host00003", L"host00004",
                                         L"later"}));
    manager.reset();

    auto next = NewManager();
    ASSERT_EQ(next->AddAction(ActionTypeShutdown, ModuleHosts(2, L"", L"next"), nullptr), S_OK);
    Run(*next);
    EXPECT_EQ(next->GetActionLogCounts().Written, 2u);
    EXPECT_EQ(LogRecordCount(m_config.LogOutputFolder), 8u);
}

// Two runs of one process log at the same time while the mutex is held for a moment: each run's lines are in its
// log when its RunFinished comes, whichever thread wrote them.
TEST_F(LogMutexHeldTest, EachRunsLinesAreWrittenBeforeItsOwnRunFinished)
{
    constexpr UINT kItems = 40;
    ChildLogMutexHolder holder;
    ASSERT_TRUE(holder.WaitHeld());
    struct ConcurrentRun {
        std::unique_ptr<CActionManager> manager;
        std::unique_ptr<RecordingListener> listener;
        std::wstring folder;
        size_t linesAtRunFinished = 0;
    };
    ConcurrentRun runs[2];
    for (int r = 0; r < 2; ++r) {
        ConcurrentRun& run = runs[r];
        m_config.ActionThreads = 4;
        m_config.EnableActionLog = 1;
        run.folder = m_scratch.Path(Format(L"run-%d", r));
        m_config.LogOutputFolder = run.folder;
        run.manager = NewManager();
        ASSERT_EQ(run.manager->AddAction(ActionTypeShutdown, ModuleHosts(kItems, L"", Format(L"r%d-", r).c_str()),
                                         nullptr),
                  S_OK);
        run.listener = std::make_unique<RecordingListener>(*run.manager);
        run.listener->m_onEvent = [&run](ActionEvent event, UINT) {
            if (event == ActionEventRunFinished) run.linesAtRunFinished = LogRecordCount(run.folder);
        };
        run.manager->SetListener(run.listener.get());
        ASSERT_EQ(run.manager->Start(), S_OK);  // the settings are copied here
    }
    Sleep(300);
    EXPECT_EQ(holder.Release(), 0u);
    for (ConcurrentRun& run : runs) {
        ASSERT_TRUE(WaitForRunEnd(*run.manager, 60000));
        EXPECT_EQ(run.linesAtRunFinished, kItems) << ToUtf8(run.folder);
        EXPECT_EQ(run.manager->GetActionLogCounts().Written, kItems);
        EXPECT_EQ(LogRecordCount(run.folder), kItems);
    }
}

// A write waits for the mutex to its bound and then leaves its line waiting in the writer; so does the next one, and a
// clear fails at the deadline. Once the holder lets go, a new line goes out after them, each once, in their order.
TEST(LogMutexHeldWriter, WaitingLinesKeepTheirOrderAndGoOutOnce)
{
    ScratchFolder scratch;
    ChildLogMutexHolder holder;
    ASSERT_TRUE(holder.WaitHeld());
    CActionLogFileWriter writer(scratch.Path().c_str(), 10);

    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(writer.Write(LogItem(L"first")), E_PENDING);
    EXPECT_GE(GetTickCount64() - start, static_cast<ULONGLONG>(kActionLogLinesBoundMs - 100)) << "it waited";
    EXPECT_EQ(writer.Write(LogItem(L"second")), E_PENDING);
    start = GetTickCount64();
    EXPECT_EQ(writer.Clear(), HRESULT_FROM_WIN32(ERROR_TIMEOUT));
    EXPECT_GE(GetTickCount64() - start, static_cast<ULONGLONG>(kActionLogMutexDeadlineMs - 100)) << "it waited";

    EXPECT_EQ(holder.Release(), 0u);
    EXPECT_EQ(writer.Write(LogItem(L"third")), S_OK);
    EXPECT_EQ(LoggedNamesOnce(scratch.Path()), (std::vector<std::wstring>{L"first", L"second", L"third"}));
}

// The end of the program waits a bounded time, then gives up the lines still waiting and says how many and why; they
// never reach the log, also once the holder lets go. The next report starts from nothing.
TEST(LogMutexHeldWriter, TheEndOfTheProgramGivesUpWhatStillWaitsAndNeverWritesIt)
{
    ScratchFolder scratch;
    ChildLogMutexHolder holder;
    ASSERT_TRUE(holder.WaitHeld());
    CActionLogFileWriter writer(scratch.Path().c_str(), 10);
    auto tally = std::make_shared<CActionLogTally>();
    for (const wchar_t* name : {L"a", L"b", L"c"}) ASSERT_EQ(writer.Post(LogItem(name), tally), S_OK);

    const ULONGLONG start = GetTickCount64();
    const std::vector<ActionLogLoss> losses = CActionLogWriterThread::Instance().FinishLines(kActionLogFinalWaitMs);
    const ULONGLONG elapsed = GetTickCount64() - start;
    EXPECT_GE(elapsed, static_cast<ULONGLONG>(kActionLogFinalWaitMs - 100));
    EXPECT_LT(elapsed, static_cast<ULONGLONG>(kActionLogFinalWaitMs + kActionLogMutexDeadlineMs));
    ASSERT_EQ(losses.size(), 1u);
    EXPECT_EQ(losses[0].Reason, E_ACTION_LOG_BUSY);
    EXPECT_EQ(losses[0].Lines, 3u);
    const ActionLogCounts counts = tally->Counts();
    EXPECT_EQ(counts.Lost, 3u);
    EXPECT_EQ(counts.Waiting, 0u);
    EXPECT_EQ(counts.FirstError, E_ACTION_LOG_BUSY);
    EXPECT_TRUE(CActionLogWriterThread::Instance().FinishLines(0).empty());

    EXPECT_EQ(holder.Release(), 0u);
    EXPECT_EQ(writer.Write(LogItem(L"after")), S_OK);
    EXPECT_EQ(LoggedNamesOnce(scratch.Path()), std::vector<std::wstring>{L"after"});
    EXPECT_TRUE(CActionLogWriterThread::Instance().FinishLines(0).empty());
}

// A small bound of the writer's waiting bytes for one test; the real one again afterwards.
class WaitingBytesBoundForTest {
public:
    explicit WaitingBytesBoundForTest(size_t bytes)
        : m_previous(CActionLogWriterThread::Instance().SetWaitingBytesBound(bytes))
    {
    }
    ~WaitingBytesBoundForTest() { CActionLogWriterThread::Instance().SetWaitingBytesBound(m_previous); }
    WaitingBytesBoundForTest(const WaitingBytesBoundForTest&) = delete;
    WaitingBytesBoundForTest& operator=(const WaitingBytesBoundForTest&) = delete;

    size_t Previous() const { return m_previous; }

private:
    size_t m_previous;
};

// Behind a stuck holder what waits in the writer stops at its bound: a line past it is refused at once, counted lost
// for the busy log, and its owner does not wait for it. The lines within the bound keep their place and go out whole
// and in their order once the holder lets go, and the writer takes lines again.
TEST(LogMutexHeldWriter, WhatWaitsStopsAtItsBoundAndALinePastItIsLostAtOnce)
{
    CActionLogWriterThread& thread = CActionLogWriterThread::Instance();
    ScratchFolder scratch;
    // Every line below is this long: names of one length, every line made on this thread.
    const ActionLogWriterIdentity identity = GetActionLogWriterIdentity();
    const size_t lineBytes = LogLineBytes(LogItem(L"kept-0"), identity).size();
    constexpr size_t kKept = 4;
    const WaitingBytesBoundForTest bound(kKept * lineBytes);
    EXPECT_EQ(bound.Previous(), kActionLogWaitingBytesBound) << "the real bound";
    EXPECT_EQ(kActionLogWaitingBytesBound, static_cast<size_t>(4 * 1024 * 1024));
    EXPECT_TRUE(thread.FinishLines(kActionLogFinalWaitMs).empty());
    ASSERT_EQ(thread.WaitingBytes(), 0u);

    ChildLogMutexHolder holder;
    ASSERT_TRUE(holder.WaitHeld());
    CActionLogFileWriter writer(scratch.Path().c_str(), 10);
    // The first line has waited for the mutex past its deadline: the holder is stuck.
    EXPECT_EQ(writer.Write(LogItem(L"kept-0")), E_PENDING);
    auto kept = std::make_shared<CActionLogTally>();
    // The last of them fills the bound exactly, and fits.
    for (size_t i = 1; i < kKept; ++i) EXPECT_EQ(writer.Post(LogItem(Format(L"kept-%zu", i)), kept), S_OK) << i;
    EXPECT_EQ(thread.WaitingBytes(), kKept * lineBytes);

    auto refused = std::make_shared<CActionLogTally>();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(writer.Post(LogItem(Format(L"lost-%d", i)), refused), E_ACTION_LOG_BUSY) << i;
        EXPECT_EQ(thread.WaitingBytes(), kKept * lineBytes) << i;
    }
    ULONGLONG start = GetTickCount64();
    ActionLogCounts counts = refused->WaitForLines(kActionLogLinesBoundMs);
    EXPECT_LT(GetTickCount64() - start, static_cast<ULONGLONG>(kActionLogMutexDeadlineMs)) << "the owner waited";
    EXPECT_EQ(counts.Posted, 5u);
    EXPECT_EQ(counts.Lost, 5u);
    EXPECT_EQ(counts.Waiting, 0u);
    EXPECT_EQ(counts.FirstError, E_ACTION_LOG_BUSY);
    start = GetTickCount64();
    EXPECT_EQ(writer.Write(LogItem(L"lost-5")), E_ACTION_LOG_BUSY);
    EXPECT_LT(GetTickCount64() - start, static_cast<ULONGLONG>(kActionLogMutexDeadlineMs)) << "the write waited";
    EXPECT_EQ(kept->Counts().Waiting, kKept - 1);

    EXPECT_EQ(holder.Release(), 0u);
    EXPECT_TRUE(WaitUntil([&] { return kept->Counts().Written == kKept - 1; }, 30000));
    EXPECT_EQ(writer.Write(LogItem(L"after")), S_OK);
    EXPECT_EQ(thread.WaitingBytes(), 0u);
    std::string expected;
    for (const wchar_t* name : {L"kept-0", L"kept-1", L"kept-2", L"kept-3", L"after"}) {
        expected += LogLineBytes(LogItem(name), identity);
    }
    EXPECT_EQ(ReadRawFile(scratch.Path(kActionLogFileName)), expected);
    const std::vector<ActionLogLoss> losses = thread.FinishLines(0);
    ASSERT_EQ(losses.size(), 1u);
    EXPECT_EQ(losses[0].Reason, E_ACTION_LOG_BUSY);
    EXPECT_EQ(losses[0].Lines, 6u);
}

// Once a wait of this process has run out, another process that writes busily and healthily, holding the mutex again
// and again for a few milliseconds, never makes it lose a line: its waits keep trying until their deadline instead of
// giving up at the first try that finds the mutex held. Lines of both processes are whole and there once.
TEST_F(LogMutexHeldTest, ABusyHealthyWriterNeverMakesThisProcessLoseLines)
{
    constexpr UINT kItems = 30;
    const std::wstring folder = m_config.LogOutputFolder;
    CActionLogFileWriter writer(folder.c_str(), 10);
    {
        ChildLogMutexHolder holder;
        ASSERT_TRUE(holder.WaitHeld());
        EXPECT_EQ(writer.Write(LogItem(L"first")), E_PENDING);
        ChildLogMutexBusyWriter busy(folder);
        EXPECT_EQ(holder.Release(), 0u);
        ASSERT_TRUE(busy.WaitHeld());

        EXPECT_EQ(CActionLogFileWriter(m_scratch.Path(L"other").c_str(), 10).Clear(), S_OK);
        m_config.ActionThreads = 4;
        m_config.EnableActionLog = 1;
        auto manager = NewManager();
        ASSERT_EQ(manager->AddAction(ActionTypeShutdown, ModuleHosts(kItems, L""), nullptr), S_OK);
        Run(*manager);
        EXPECT_TRUE(WaitUntil([&] { return manager->GetActionLogCounts().Written == kItems; }, 30000));
        const ActionLogCounts counts = manager->GetActionLogCounts();
        EXPECT_EQ(counts.Lost, 0u) << std::hex << counts.FirstError;
        EXPECT_EQ(counts.Waiting, 0u);
        // Lines one at a time, each a hold of its own.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(writer.Write(LogItem(Format(L"one-by-one-%d", i))), S_OK) << i;
        EXPECT_EQ(busy.Release(), 0u);
    }
    EXPECT_TRUE(CActionLogWriterThread::Instance().FinishLines(0).empty());

    std::set<std::wstring> ours;
    size_t busyLines = 0;
    for (const std::wstring& name : LoggedNamesOnce(folder)) {
        if (name.rfind(L"busy-", 0) == 0) {
            ++busyLines;
        } else {
            ours.insert(name);
        }
    }
    std::set<std::wstring> expected = {L"first"};
    for (UINT i = 0; i < kItems; ++i) expected.insert(Format(L"host%05u", i));
    for (int i = 0; i < 10; ++i) expected.insert(Format(L"one-by-one-%d", i));
    EXPECT_EQ(ours, expected);
    EXPECT_GT(busyLines, 0u);
}

} // namespace
