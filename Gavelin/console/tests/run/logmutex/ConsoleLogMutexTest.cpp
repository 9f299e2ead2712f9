// GavelinConsole.exe while another process holds the action log mutex: it runs every item, prints every result, waits
// a bounded time for its log lines at the end, and says on its error output how many it could not write and why,
// with its exit code unchanged. The mutex is held for seconds, and every other test of the prefix that logs would
// wait meanwhile: this program's tests run alone (RUN_SERIAL).
#include "harness/ConsoleHarness.h"

#include "base/Guid.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"
#include "support/TestPaths.h"
#include "kit/TestPluginLog.h"

#include "generated/ConsoleKitIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The name every Gavelin program of the machine serializes its action log writes on.
constexpr const wchar_t* kActionLogMutexName = L"Global\\{A012FDB7-56C1-40DA-AE41-ED55CF382E90}";

size_t LineCount(const std::string& text)
{
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    return lines;
}

// The action log's lines, one per LF.
size_t LogLineCount(const std::wstring& path)
{
    const std::string bytes = ReadFileBytes(path);
    return static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

TEST(ConsoleLogMutex, ReportsTheLogLinesItCouldNotWriteAndKeepsItsExitCode)
{
    struct Case {
        const char* name;
        bool held;
        std::vector<std::wstring> arguments;
        DWORD exitCode;
        size_t resultLines;
        size_t calls;
        std::wstring errors;
    };
    const std::wstring busy = L"アクションログがほかのプロセスに使用されたままです。 (0xA0042721)\r\n";
    const Case cases[] = {
        {"held", true, {L"/REBOOT:group", L"A"}, 0, 3, 3, L"アクションログに 3 行を書き込めませんでした。" + busy},
        {"held, silent, an item failed", true, {L"/S", L"/REBOOT:group", L"AB"}, 1, 0, 4,
         L"アクションログに 4 行を書き込めませんでした。" + busy},
        {"free", false, {L"/REBOOT:group", L"A"}, 0, 3, 3, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        CTestPluginLog calls(scratch.Path(L"plugins.log"));
        ConsoleTree tree;
        tree.AddPlugin(L"GavelinModule", BuildPath(L"Gavelin\\console\\tests\\run\\kit\\ConsoleKitModule.dll"));
        ConsoleUserKey key;
        key.Settings.ActionThreads = 1;
        key.Settings.EnableActionLog = 1;
        key.Settings.SetLogOutputFolder(scratch.Path(L"logs").c_str());
        for (const wchar_t* name : {L"PC1", L"PC2", L"PC3", L"FAILS"}) {
            CHost host;
            host.DisplayName = name;
            host.HostName = name;
            const bool fails = name == std::wstring(L"FAILS");
            host.GroupFlag = fails ? 0x2 : 0x1;
            host.IPAddress = 0x7F000001;
            GuidFromString(kConsoleKitModuleId, &host.ModuleId);
            if (fails) host.ModuleOption = L"RESULT=0xA0049999";
            key.AddHost(host, L"/");
        }
        ASSERT_EQ(S_OK, key.SaveSettings());

        // Held by this process, as any program that creates the name would hold it.
        ScopedHandle mutex;
        if (c.held) {
            SetLastError(ERROR_SUCCESS);
            mutex.Reset(CreateMutexW(nullptr, TRUE, kActionLogMutexName));
            ASSERT_TRUE(mutex.IsValid());
            ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError()) << "another writer holds the log mutex";
        }
        const ConsoleRun run = tree.Run(c.arguments, ConsoleOutputTo::PipesApart, 60000);
        if (mutex.IsValid()) {
            ReleaseMutex(mutex.Get());
            mutex.Reset();
        }

        ASSERT_TRUE(run.Finished) << "the console was still running after a minute";
        EXPECT_EQ(c.exitCode, run.ExitCode) << std::hex << run.ExitCode;
        EXPECT_EQ(c.resultLines, LineCount(run.Output)) << run.Output;
        EXPECT_EQ(c.errors, FromCodePage(run.Errors, 932));
        EXPECT_EQ(c.calls, calls.Events(L"call", L"GVMRebootW").size());
        // The lines given up are not written once the mutex is free: the program has ended with them.
        EXPECT_EQ(c.held ? 0u : c.calls, LogLineCount(scratch.Path(L"logs\\ActionLog.log")));
    }
}

} // namespace
