// GavelinConsole.exe while another process holds the action log mutex: it runs every item, prints every result and
// ends; the lines it could not log are lost. The mutex is held for seconds, and every other test of the prefix that
// logs would lose its lines meanwhile: this program's tests run alone (RUN_SERIAL).
#include "harness/ConsoleHarness.h"

#include "base/Guid.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"
#include "support/TestPaths.h"
#include "kit/TestPluginLog.h"

#include "generated/ConsoleKitIds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The name every Gavelin program of the machine serializes its action log writes on.
constexpr const wchar_t* kActionLogMutexName = L"Global\\{A012FDB7-56C1-40DA-AE41-ED55CF382E90}";

TEST(ConsoleLogMutex, EndsWhileAnotherProcessHoldsTheLogMutex)
{
    ScratchFolder scratch;
    CTestPluginLog calls(scratch.Path(L"plugins.log"));
    ConsoleTree tree;
    tree.AddPlugin(L"GavelinModule", BuildPath(L"Gavelin\\console\\tests\\run\\kit\\ConsoleKitModule.dll"));
    ConsoleUserKey key;
    key.Settings.ActionThreads = 1;
    key.Settings.EnableActionLog = 1;
    key.Settings.SetLogOutputFolder(scratch.Path(L"logs").c_str());
    for (const wchar_t* name : {L"PC1", L"PC2", L"PC3"}) {
        CHost host;
        host.DisplayName = name;
        host.HostName = name;
        host.GroupFlag = 0x1;
        host.IPAddress = 0x7F000001;
        GuidFromString(kConsoleKitModuleId, &host.ModuleId);
        key.AddHost(host, L"/");
    }
    ASSERT_EQ(S_OK, key.SaveSettings());

    // Held by this process, as any program that creates the name would hold it.
    SetLastError(ERROR_SUCCESS);
    ScopedHandle mutex(CreateMutexW(nullptr, TRUE, kActionLogMutexName));
    ASSERT_TRUE(mutex.IsValid());
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError()) << "another writer holds the log mutex";
    const ConsoleRun run = tree.Run({L"/REBOOT:group", L"A"}, ConsoleOutputTo::Pipe, 60000);
    ReleaseMutex(mutex.Get());
    mutex.Reset();

    ASSERT_TRUE(run.Finished) << "the console was still running after a minute";
    EXPECT_EQ(0u, run.ExitCode) << std::hex << run.ExitCode;
    size_t resultLines = 0;
    for (size_t at = run.Output.find("\r\n"); at != std::string::npos; at = run.Output.find("\r\n", at + 2)) {
        ++resultLines;
    }
    EXPECT_EQ(3u, resultLines) << run.Output;
    EXPECT_EQ(3u, calls.Events(L"call", L"GVMRebootW").size());
    EXPECT_EQ("", ReadFileBytes(scratch.Path(L"logs\\ActionLog.log")));
}

} // namespace
