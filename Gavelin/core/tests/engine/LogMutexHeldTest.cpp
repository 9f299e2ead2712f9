// The action log while another process holds its machine-wide mutex. These tests hold it for seconds, and every other
// test of the prefix that logs would lose its lines meanwhile: they run alone (RUN_SERIAL).
#include "ActionLogTestSupport.h"
#include "EngineTestSupport.h"
#include "LogMutexHolder.h"

#include "engine/ActionLogFileWriter.h"
#include "engine/ActionLogWriterThread.h"
#include "engine/ActionManagerFileLogReader.h"

namespace {

TEST(LogMutexHolderChild, HoldsTheMutexUntilReleased)
{
    HoldLogMutexForParent();
}

size_t LogRecordCount(const std::wstring& folder)
{
    std::vector<CActionLogRecord> records;
    CActionLogReaderNullFilter all;
    CActionManagerFileLogReader(folder.c_str()).Read(records, all, 100000);
    return records.size();
}

// Waits for the run's end, at most timeoutMs; a run that does not end is reported, not waited for forever.
bool WaitForRunEnd(CActionManager& manager, DWORD timeoutMs)
{
    const ULONGLONG start = GetTickCount64();
    while (manager.IsRunning()) {
        if (GetTickCount64() - start > timeoutMs) return false;
        Sleep(20);
    }
    return manager.Wait() == S_OK;
}

using LogMutexHeldTest = EngineTest;

// With one worker every item starts at once, the run ends within the bound, and its lines are reported lost; once
// the holder lets go, the next run's lines are written again.
TEST_F(LogMutexHeldTest, OneWorkerRunEndsWithinTheBoundAndReportsItsLostLines)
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
    const ActionLogCounts counts = manager->GetActionLogCounts();
    EXPECT_EQ(counts.Posted, 5u);
    EXPECT_EQ(counts.Written, 0u);
    EXPECT_EQ(counts.Lost, 5u);
    EXPECT_EQ(counts.FirstError, HRESULT_FROM_WIN32(ERROR_TIMEOUT));
    EXPECT_EQ(listener.Events().back().event, ActionEventRunFinished);
    EXPECT_EQ(LogRecordCount(m_config.LogOutputFolder), 0u);
    manager.reset();

    EXPECT_EQ(holder.Release(), 0u);
    auto next = NewManager();
    ASSERT_EQ(next->AddAction(ActionTypeShutdown, ModuleHosts(2, L"", L"next"), nullptr), S_OK);
    Run(*next);
    EXPECT_EQ(next->GetActionLogCounts().Written, 2u);
    EXPECT_EQ(LogRecordCount(m_config.LogOutputFolder), 2u);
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

// A write waits for the mutex until the deadline and fails; during the back-off the next one fails at once; once the
// holder lets go, a line is written again.
TEST(LogMutexHeldWriter, GivesUpAtTheDeadlineThenBacksOff)
{
    ScratchFolder scratch;
    ChildLogMutexHolder holder;
    ASSERT_TRUE(holder.WaitHeld());
    CActionLogFileWriter writer(scratch.Path().c_str(), 10);

    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(writer.Write(LogItem(L"first")), HRESULT_FROM_WIN32(ERROR_TIMEOUT));
    EXPECT_GE(GetTickCount64() - start, static_cast<ULONGLONG>(kActionLogMutexDeadlineMs - 100)) << "it waited";

    start = GetTickCount64();
    EXPECT_EQ(writer.Write(LogItem(L"second")), HRESULT_FROM_WIN32(ERROR_TIMEOUT));
    EXPECT_LT(GetTickCount64() - start, static_cast<ULONGLONG>(kActionLogMutexDeadlineMs / 2)) << "it did not wait";
    EXPECT_EQ(writer.Clear(), HRESULT_FROM_WIN32(ERROR_TIMEOUT));

    EXPECT_EQ(holder.Release(), 0u);
    EXPECT_EQ(writer.Write(LogItem(L"third")), S_OK);
    std::vector<CActionLogRecord> records;
    CActionLogReaderNullFilter all;
    ASSERT_EQ(CActionManagerFileLogReader(scratch.Path().c_str()).Read(records, all, 10), S_OK);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].DisplayName, L"third");
}

} // namespace
