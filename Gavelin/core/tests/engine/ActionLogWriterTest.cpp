/*
 * Tests the writing side of the action log: the exact bytes and CSV quoting of a formatted line,
 * and appends by CActionLogFileWriter with rotation to the backup past a size limit. It also
 * covers the shared mutex that serializes writers, error reporting through a fault injector, and
 * the loss counts the writer thread reports at program end. The last test starts two more copies
 * of this test program, which run ActionLogWriterChild.WriteLines because an environment variable
 * is set. Together with the parent's own threads, it checks that 900 lines from three processes
 * all arrive whole and distinct.
 */
#include "ActionLogTestSupport.h"
#include "support/TestPaths.h"

#include "engine/ActionLogFileWriter.h"
#include "engine/ActionLogMutex.h"
#include "engine/ActionLogWriterThread.h"
#include "engine/ActionManagerFileLogReader.h"

#include "base/ProgramPaths.h"

#include <gtest/gtest.h>

#include <aclapi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <thread>

namespace {

// Set only for the child processes; its value is the folder they write to.
constexpr const wchar_t* kChildFolderVariable = L"GAVELIN_ENGINE_LOG_CHILD_FOLDER";
constexpr int kWriterThreads = 15;
constexpr int kLinesPerThread = 20;
constexpr int kWriterProcesses = 3;

TEST(ActionLogLine, GoldenBytes)
{
    // The comma, quotes and line breaks exercise quoting and CR/LF removal, and the non-ASCII text
    // exercises UTF-8 encoding.
    CActionItem item = LogItem(L"会議室,\"A\" 1");
    item.Host.HostName = L"pc\r\n-01";
    item.Message = L"失敗しました。\r\n";
    // Fields in order: type, display name, host name, host id, start, end, state, plugin id,
    // result, message, user, program, process id, thread id. Strings are quoted and numbers bare,
    // and the result 0xA0042713 appears as the unsigned decimal 2684626707.
    const std::string expected =
        "3,\"\xE4\xBC\x9A\xE8\xAD\xB0\xE5\xAE\xA4,\"\"A\"\" 1\",\"pc-01\",{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9},"
        "1700000000,1700000005,2,{F42E9D52-2ABB-4940-9958-68B955423380},2684626707,"
        "\"\xE5\xA4\xB1\xE6\x95\x97\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82\","
        "\"DOMAIN\\user\",\"Gavelin.exe\",1234,5678\n";
    EXPECT_EQ(LogLineBytes(item), expected);

    struct Case {
        HRESULT result;
        const char* text;
    };
    // S_OK is written as 0 and 0x20042710 as 537143056; the quote after the comma shows the quoted
    // message field follows.
    const Case results[] = {{S_OK, ",0,\""}, {static_cast<HRESULT>(0x20042710), ",537143056,\""}};
    for (const Case& c : results) {
        item.Result = c.result;
        EXPECT_NE(LogLineBytes(item).find(c.text), std::string::npos) << c.text;
    }
}

TEST(ActionLogLine, QuoteCsvField)
{
    // Each field is wrapped in quotes, with inner quotes doubled and CR and LF dropped; nullptr
    // gives an empty quoted field.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"", L"\"\""},
        {L"plain", L"\"plain\""},
        {L"a,b", L"\"a,b\""},
        {L"say \"hi\"", L"\"say \"\"hi\"\"\""},
        {L"\"", L"\"\"\"\""},
        {L"line\r\nbreak\n", L"\"linebreak\""},
        {nullptr, L"\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteCsvField(c.first), c.second);
}

class ActionLogWriterTest : public testing::Test {
protected:
    std::wstring Log() const { return m_scratch.Path(L"ActionLog.log"); }
    std::wstring Backup() const { return m_scratch.Path(L"ActionLog.bak"); }
    ScratchFolder m_scratch;
};

TEST_F(ActionLogWriterTest, WritesOneLineOfTheWritingThread)
{
    const CActionItem item = LogItem(L"host");
    CActionLogFileWriter writer(m_scratch.Path().c_str(), 10);
    ASSERT_EQ(writer.Write(item), S_OK);
    ASSERT_EQ(writer.Write(item), S_OK);
    // The writer uses the running program's identity, so the expected line is built with
    // GetActionLogWriterIdentity rather than the fixed identity.
    const std::string line = LogLineBytes(item, GetActionLogWriterIdentity());
    EXPECT_EQ(ReadRawFile(Log()), line + line);
    EXPECT_NE(line.find(",\"" + ToUtf8(GetProgramFileName()) + "\","), std::string::npos);
    // Two short lines stay far below 10 MB, so no backup is made.
    EXPECT_FALSE(FileExists(Backup()));
}

// The log moves aside when it is larger than the limit, not when it is exactly as large.
TEST_F(ActionLogWriterTest, RotatesPastTheSizeLimit)
{
    struct Case {
        const char* name;
        DWORD limitMB;
        ULONGLONG size;
        bool rotated;
    };
    // Limits are in MB, 1 meaning 1048576 bytes; with limit 0 an empty log stays put, but one byte
    // makes it rotate. 4096 × 1048576 is 4294967296, one past the DWORD range, so a 32-bit product
    // would be 0; the 2,000,000-byte log must still not rotate.
    const Case cases[] = {
        {"exactly at the limit", 1, 1048576, false},
        {"one byte past it", 1, 1048577, true},
        {"limit 0, empty log", 0, 0, false},
        {"limit 0, any content", 0, 1, true},
        {"limit 4096 MB does not wrap to 0", 4096, 2000000, false},
        {"limit 4097 MB", 4097, 2000000, false},
    };
    const CActionItem item = LogItem(L"rotation");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string old(static_cast<size_t>(c.size), 'x');
        ASSERT_TRUE(WriteRawFile(Log(), old));
        // A stale backup shows whether rotation replaced it.
        ASSERT_TRUE(WriteRawFile(Backup(), "stale backup\n"));
        ASSERT_EQ(CActionLogFileWriter(m_scratch.Path().c_str(), c.limitMB).Write(item), S_OK);
        const std::string line = LogLineBytes(item, GetActionLogWriterIdentity());
        if (c.rotated) {
            // After rotation the new line starts a fresh log and the old log has replaced the
            // backup.
            EXPECT_EQ(ReadRawFile(Log()), line);
            EXPECT_EQ(ReadRawFile(Backup()), old);
        } else {
            EXPECT_EQ(ReadRawFile(Log()).size(), old.size() + line.size());
            EXPECT_EQ(ReadRawFile(Backup()), "stale backup\n");
        }
    }
}

// Lines written together by one holder of the mutex end up as if written one by one: each with its own size test,
// each in its own folder.
TEST_F(ActionLogWriterTest, LinesWrittenTogetherKeepTheirOwnRotationAndFolder)
{
    const std::wstring other = m_scratch.Path(L"other");
    struct LineCase {
        std::wstring folder;
        ULONGLONG limit;
        const char* text;
    };
    const LineCase cases[] = {
        {m_scratch.Path(), 1048576, "1\n"},
        {m_scratch.Path(), 0, "2\n"},   // rotates: the log holds "1"
        {other, 0, "x\n"},              // a folder of its own, created on the way
        {m_scratch.Path(), 0, "3\n"},   // rotates again: the backup becomes "2"
        {m_scratch.Path(), 1048576, "4\n"},
    };
    std::vector<std::unique_ptr<ActionLogLine>> lines;
    std::vector<ActionLogLine*> batch;
    for (const LineCase& c : cases) {
        auto line = std::make_unique<ActionLogLine>();
        line->Folder = std::make_shared<const std::wstring>(c.folder);
        line->SizeLimit = c.limit;
        // Each text is two bytes, a digit or x followed by its LF.
        ASSERT_EQ(line->Bytes.Assign(reinterpret_cast<const BYTE*>(c.text), 2), S_OK);
        batch.push_back(line.get());
        lines.push_back(std::move(line));
    }
    CActionLogMutex mutex;
    // AppendActionLogLines is called with the mutex held, as a writer holding it would call it;
    // Acquire returns 0 on success.
    ASSERT_EQ(mutex.Acquire(), 0u);
    AppendActionLogLines(batch);
    mutex.Release();
    for (const auto& line : lines) {
        // Every line in the batch is marked done and carries its own result.
        EXPECT_TRUE(line->Done);
        EXPECT_EQ(line->Result, S_OK);
    }
    EXPECT_EQ(ReadRawFile(Log()), "3\n4\n");
    EXPECT_EQ(ReadRawFile(Backup()), "2\n");
    EXPECT_EQ(ReadRawFile(other + L"\\ActionLog.log"), "x\n");
}

TEST_F(ActionLogWriterTest, EmptyFolderIsTheDefaultFolderAndIsCreated)
{
    wchar_t saved[MAX_PATH] = {};
    // Saves LOCALAPPDATA, then points it at the scratch folder, under which the default log folder
    // is expected to be made.
    const DWORD savedLength = GetEnvironmentVariableW(L"LOCALAPPDATA", saved, MAX_PATH);
    SetEnvironmentVariableW(L"LOCALAPPDATA", m_scratch.Path(L"appdata").c_str());
    const HRESULT hr = CActionLogFileWriter(L"", 10).Write(LogItem(L"default"));
    const std::wstring expected = m_scratch.Path(L"appdata\\Tanwick\\Gavelin 2015\\LogFiles\\ActionLog.log");
    std::vector<CActionLogRecord> records;
    CActionLogReaderNullFilter all;
    // A null folder makes the reader use the same default folder that the writer used for an empty
    // string.
    const HRESULT read = CActionManagerFileLogReader(nullptr).Read(records, all, 10);
    // Restores the variable before any assertion can end the test; a saved length of 0 means it
    // was unset, so it is removed.
    SetEnvironmentVariableW(L"LOCALAPPDATA", savedLength ? saved : nullptr);

    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(FileExists(expected));
    EXPECT_EQ(read, S_OK);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].DisplayName, L"default");
}

TEST_F(ActionLogWriterTest, FolderThatCannotBeMadeFailsTheWrite)
{
    // A file stands where a folder would have to be created, so making file\logs fails.
    ASSERT_TRUE(WriteRawFile(m_scratch.Path(L"file"), "in the way"));
    const HRESULT hr = CActionLogFileWriter(m_scratch.Path(L"file\\logs").c_str(), 10).Write(LogItem(L"x"));
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    // The mutex was let go on the failure path: the next write gets it.
    EXPECT_EQ(CActionLogFileWriter(m_scratch.Path().c_str(), 10).Write(LogItem(L"x")), S_OK);
}

// A write that fails is reported with the system's own error, whatever it is, and leaves the log as it was.
TEST_F(ActionLogWriterTest, FailedAppendReturnsTheSystemsError)
{
    ASSERT_TRUE(WriteRawFile(Log(), "old\n"));
    // A read-only handle: appending through it fails with the system's access-denied error.
    ScopedHandle readOnly(CreateFileW(Log().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(readOnly.IsValid());
    const BYTE line[] = {'x', '\n'};
    EXPECT_EQ(AppendToOpenFile(readOnly.Get(), line, sizeof(line)), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    // Closes the handle so later writers can open the log.
    readOnly.Reset();

    for (DWORD error : {ERROR_DISK_FULL, ERROR_NETNAME_DELETED, ERROR_ACCESS_DENIED}) {
        // Makes the next single write fail with this error.
        ActionLogWriteFaultInjector::FailWrites(error, 1);
        EXPECT_EQ(CActionLogFileWriter(m_scratch.Path().c_str(), 10).Write(LogItem(L"lost")),
                  HRESULT_FROM_WIN32(error));
        ActionLogWriteFaultInjector::Clear();
        EXPECT_EQ(ReadRawFile(Log()), "old\n");
    }
    // With the injector cleared, writes succeed again and the line lands after the old content.
    EXPECT_EQ(CActionLogFileWriter(m_scratch.Path().c_str(), 10).Write(LogItem(L"kept")), S_OK);
    EXPECT_EQ(ReadRawFile(Log()), "old\n" + LogLineBytes(LogItem(L"kept"), GetActionLogWriterIdentity()));
}

// The end of the program tells what never reached the log, by reason in the order first seen, and starts counting
// anew; lines that were written count for nothing.
TEST_F(ActionLogWriterTest, TheEndOfTheProgramTellsTheLinesThatFailedByReason)
{
    CActionLogWriterThread& thread = CActionLogWriterThread::Instance();
    CActionLogFileWriter writer(m_scratch.Path().c_str(), 10);
    ASSERT_EQ(writer.Write(LogItem(L"written")), S_OK);
    // A successfully written line leaves nothing to report.
    EXPECT_TRUE(thread.FinishLines(kActionLogFinalWaitMs).empty());

    ActionLogWriteFaultInjector::FailWrites(ERROR_DISK_FULL, 2);
    EXPECT_EQ(writer.Write(LogItem(L"full-1")), HRESULT_FROM_WIN32(ERROR_DISK_FULL));
    EXPECT_EQ(writer.Write(LogItem(L"full-2")), HRESULT_FROM_WIN32(ERROR_DISK_FULL));
    ActionLogWriteFaultInjector::Clear();
    ASSERT_TRUE(WriteRawFile(m_scratch.Path(L"file"), "in the way"));
    // A folder that cannot be made is a second reason, seen after the disk-full one.
    const HRESULT noFolder = CActionLogFileWriter(m_scratch.Path(L"file\\logs").c_str(), 10).Write(LogItem(L"x"));
    ASSERT_TRUE(FAILED(noFolder));
    ASSERT_EQ(writer.Write(LogItem(L"written too")), S_OK);

    const std::vector<ActionLogLoss> losses = thread.FinishLines(kActionLogFinalWaitMs);
    // Two reasons: disk full with two lines first, then the folder failure with one; the
    // successful writes add nothing.
    ASSERT_EQ(losses.size(), 2u);
    EXPECT_EQ(losses[0].Reason, HRESULT_FROM_WIN32(ERROR_DISK_FULL));
    EXPECT_EQ(losses[0].Lines, 2u);
    EXPECT_EQ(losses[1].Reason, noFolder);
    EXPECT_EQ(losses[1].Lines, 1u);
    // Counting restarts after each report, so a second call finds nothing.
    EXPECT_TRUE(thread.FinishLines(kActionLogFinalWaitMs).empty());
}

TEST_F(ActionLogWriterTest, ClearDeletesBothFiles)
{
    ASSERT_TRUE(WriteRawFile(Log(), "log\n"));
    ASSERT_TRUE(WriteRawFile(Backup(), "bak\n"));
    EXPECT_EQ(CActionLogFileWriter(m_scratch.Path().c_str(), 10).Clear(), S_OK);
    EXPECT_FALSE(FileExists(Log()));
    EXPECT_FALSE(FileExists(Backup()));
    // Clearing when neither file exists still succeeds.
    EXPECT_EQ(CActionLogFileWriter(m_scratch.Path().c_str(), 10).Clear(), S_OK);
}

TEST(ActionLogMutex, AdmitsEveryoneAndAdministrators)
{
    CActionLogMutex mutex;
    ASSERT_EQ(mutex.Acquire(), 0u);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The DACL pointer points into descriptor, so the single LocalFree at the end releases both.
    ASSERT_EQ(GetSecurityInfo(mutex.Handle(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr);
    BYTE everyone[SECURITY_MAX_SID_SIZE];
    BYTE admins[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(everyone);
    ASSERT_TRUE(CreateWellKnownSid(WinWorldSid, nullptr, everyone, &size));
    size = sizeof(admins);
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &size));
    // Exactly two ACEs, Everyone first and Administrators second, each allowing the same access
    // mask.
    ASSERT_EQ(dacl->AceCount, 2);
    PSID expected[] = {everyone, admins};
    for (DWORD i = 0; i < 2; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(ace->Mask, static_cast<ACCESS_MASK>(0x1F0001));
        EXPECT_TRUE(EqualSid(&ace->SidStart, expected[i]));
    }
    LocalFree(descriptor);
}

// While one writer holds the mutex, another waits; it gets the mutex as soon as the first lets go.
TEST(ActionLogMutex, SecondHolderWaitsForTheFirst)
{
    CActionLogMutex first;
    ASSERT_EQ(first.Acquire(), 0u);
    // Manual-reset event that the second thread sets once it holds its own CActionLogMutex.
    ScopedHandle acquired(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread second([&] {
        CActionLogMutex mutex;
        if (mutex.Acquire() == 0) SetEvent(acquired.Get());
    });
    // 300 ms without a signal shows that the second instance is blocked while the first holds the
    // lock.
    EXPECT_EQ(WaitForSingleObject(acquired.Get(), 300), static_cast<DWORD>(WAIT_TIMEOUT));
    first.Release();
    // A long wait, so a slow machine does not fail the test.
    EXPECT_EQ(WaitForSingleObject(acquired.Get(), 30000), WAIT_OBJECT_0);
    second.join();
}

void WriteLinesFromThreads(const std::wstring& folder)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < kWriterThreads; ++t) {
        threads.emplace_back([folder, t] {
            // Half the threads wait for each line, half only hand them over and wait for all of them at the end.
            auto tally = std::make_shared<CActionLogTally>();
            for (int n = 0; n < kLinesPerThread; ++n) {
                const CActionItem item =
                    LogItem(Format(L"p%lu,t%d,\"%d\"", GetCurrentProcessId(), t, n));
                CActionLogFileWriter writer(folder.c_str(), 10);
                // Odd threads post lines against a shared tally, while even threads write each
                // line and wait for it.
                if (t % 2) {
                    EXPECT_EQ(writer.Post(item, tally), S_OK);
                } else {
                    EXPECT_EQ(writer.Write(item), S_OK);
                }
            }
            // Flushes the writer thread, then waits on the tally: no posted line may be lost.
            CActionLogWriterThread::Instance().Flush();
            EXPECT_EQ(tally->WaitForLines(kActionLogLinesBoundMs).Lost, 0u);
        });
    }
    for (auto& thread : threads) thread.join();
}

// Run by the test below in other processes; skipped on its own.
TEST(ActionLogWriterChild, WriteLines)
{
    wchar_t folder[MAX_PATH] = {};
    // Without the variable this runs as an ordinary test and skips itself.
    if (!GetEnvironmentVariableW(kChildFolderVariable, folder, MAX_PATH)) GTEST_SKIP() << "a child of the test below";
    WriteLinesFromThreads(folder);
}

// Three processes with 15 threads each write at once: every line arrives whole, none is lost.
TEST_F(ActionLogWriterTest, ThreeProcessesWithFifteenThreadsEach)
{
    wchar_t program[MAX_PATH] = {};
    ASSERT_TRUE(GetModuleFileNameW(nullptr, program, MAX_PATH));
    // Set before CreateProcessW so the children, which inherit the environment, write to this
    // folder.
    SetEnvironmentVariableW(kChildFolderVariable, m_scratch.Path().c_str());
    std::vector<ScopedHandle> children;
    // Starting at 1 makes two children; this process is the third writer.
    for (int i = 1; i < kWriterProcesses; ++i) {
        std::wstring commandLine = Format(L"\"%ls\" --gtest_filter=ActionLogWriterChild.WriteLines", program);
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &process));
        CloseHandle(process.hThread);
        children.emplace_back(process.hProcess);
    }
    // Cleared once the children have started, so the rest of this process sees it unset.
    SetEnvironmentVariableW(kChildFolderVariable, nullptr);
    WriteLinesFromThreads(m_scratch.Path());
    for (auto& child : children) {
        // Each child must exit within two minutes with exit code 0, which gtest returns when all
        // its tests pass.
        ASSERT_EQ(WaitForSingleObject(child.Get(), 120000), WAIT_OBJECT_0) << "writers did not finish in time";
        DWORD code = 1;
        GetExitCodeProcess(child.Get(), &code);
        EXPECT_EQ(code, 0u);
    }

    const std::string content = ReadRawFile(Log());
    ASSERT_FALSE(content.empty());
    // The file ends with an LF, so no line was left half written.
    EXPECT_EQ(content.back(), '\n');
    std::set<std::wstring> names;
    std::set<std::wstring> processes;
    size_t lines = 0;
    for (size_t start = 0; start < content.size();) {
        size_t end = content.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        CActionLogRecord record;
        // Each line must parse as a whole record; a torn or interleaved line would fail here.
        ASSERT_EQ(ParseActionLogLine(content.data() + start, end - start, record), S_OK)
            << content.substr(start, end - start);
        names.insert(record.DisplayName);
        processes.insert(Format(L"%lu", record.ProcessId));
        ++lines;
        start = end + 1;
    }
    // 3 × 15 × 20 = 900 lines.
    EXPECT_EQ(lines, static_cast<size_t>(kWriterProcesses * kWriterThreads * kLinesPerThread));
    EXPECT_EQ(names.size(), lines) << "every line once";
    // Lines from all three processes appear.
    EXPECT_EQ(processes.size(), static_cast<size_t>(kWriterProcesses));
}

} // namespace
