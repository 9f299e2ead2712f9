// GavelinConsole.exe with the shipped agent power module against the agent's server on 127.0.0.1 in this process,
// whose platform calls are recorded (nothing reaches the machine): each power option reaches the agent with the
// module's command code, under the key code of the host's options.
#include "harness/ConsoleHarness.h"

#include "agent/GVAgentCommandDispatcher.h"
#include "agent/GVAgentServer.h"
#include "base/Guid.h"
#include "base/ScopedSocket.h"
#include "base/Text.h"
#include "support/AgentPlatformRecorder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Parsed into each host's ModuleId by AgentHost, so every host made here names the same power
// module.
const wchar_t* const kAgentModuleId = L"{7D22660E-5E7D-4CDF-A42B-B4EE09BBD269}";

class ConsoleAgentTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the server starts, so platform calls recorded by an earlier test do not
        // count here.
        AgentPlatformRecorder::Reset();
        CGVAgentSvrConfig config;
        // The key code the agent is started with; a host's KEY option has to match it, which
        // "wrong-key" in the second test does not.
        config.Key = L"console-key";
        config.KeyState = KeyCodeState::Deciphered;
        // Port 0 lets the system choose a free port; AgentHost reads the chosen one back through
        // ListeningPort.
        config.Port = 0;
        config.BindAddress = L"127.0.0.1";
        m_server = std::make_unique<CGVAgentServer>(config, std::make_shared<CGVAgentCommandDispatcher>());
        ASSERT_EQ(S_OK, m_server->Start());
        // The agent power module goes into the GavelinModule plug-in folder of this test's own
        // program tree.
        m_tree.AddPlugin(L"GavelinModule", BinPath(L"GavelinModule\\GVMGVAgent.dll"));
    }
    void TearDown() override
    {
        // Stops the server even when an assertion ended the test early.
        if (m_server) m_server->Stop();
    }

    CHost AgentHost(const wchar_t* name, const std::wstring& key)
    {
        CHost host;
        host.DisplayName = name;
        host.HostName = name;
        host.GroupFlag = 0x1;
        host.IPAddress = 0x7F000001;
        EXPECT_EQ(S_OK, GuidFromString(kAgentModuleId, &host.ModuleId));
        host.ModuleOption = Format(L"USEIPADDR=1&PORT=%u&KEY=%ls", m_server->ListeningPort(), key.c_str());
        return host;
    }

    // Declared first, so it is destroyed after m_server and sockets stay usable until the server
    // has stopped.
    WinsockInit m_winsock;
    std::unique_ptr<CGVAgentServer> m_server;
    ConsoleTree m_tree;
};

TEST_F(ConsoleAgentTest, EachPowerOptionReachesTheAgentAsItsPlatformCall)
{
    struct Case {
        const wchar_t* option;
        const wchar_t* typeText;
        const wchar_t* call;  // the recorded platform call that must be among the agent's calls
    } cases[] = {
        {L"/OFF:host", L"電源オフ", L"ExitWindowsEx flags=0x0000000C"},
        {L"/REBOOT:host", L"再起動", L"ExitWindowsEx flags=0x00000006"},
        {L"/SUSPEND:host", L"スリープ", L"SetSystemPowerState suspend=1"},
        {L"/HIBERNATE:host", L"休止状態", L"SetSuspendState hibernate=1"},
    };
    ConsoleUserKey key;
    key.Settings.EnableActionLog = 0;
    ASSERT_EQ(S_OK, key.SaveSettings());
    key.AddHost(AgentHost(L"server1", L"console-key"), L"/本社");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.option)));
        // Cleared per case, so each case's check sees only the calls made during its own run.
        AgentPlatformRecorder::Reset();
        const ConsoleRun run = m_tree.Run({c.option, L"/本社/server1"});
        ASSERT_TRUE(run.Finished);
        // Without /U the console's redirected output is in code page 932, so it is decoded before
        // searching.
        const std::wstring output = FromCodePage(run.Output, 932);
        EXPECT_EQ(0u, run.ExitCode) << output;
        // A result line reads " <type> <display name>(<host name>) <state> \r\n"; the time in
        // front of it is not matched.
        EXPECT_NE(std::wstring::npos, output.find(std::wstring(L" ") + c.typeText + L" server1(server1) 成功 \r\n"))
            << output;
        const auto calls = AgentPlatformRecorder::Calls();
        // rfind with position 0 is a prefix test, so a recorded call may carry more text after the
        // expected part.
        EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                                [&](const std::wstring& call) { return call.rfind(c.call, 0) == 0; }))
            << testing::PrintToString(calls);
    }
}

TEST_F(ConsoleAgentTest, AWrongKeyCodeFailsTheItemAndTouchesNothing)
{
    ConsoleUserKey key;
    key.Settings.EnableActionLog = 0;
    ASSERT_EQ(S_OK, key.SaveSettings());
    key.AddHost(AgentHost(L"server2", L"wrong-key"), L"/本社");
    // Group A selects server2 through its group flag 0x1, the only host in this registry key.
    const ConsoleRun run = m_tree.Run({L"/OFF:group", L"A"});
    ASSERT_TRUE(run.Finished);
    const std::wstring output = FromCodePage(run.Output, 932);
    // One failed item is enough to make the exit code 1.
    EXPECT_EQ(1u, run.ExitCode) << output;
    EXPECT_NE(std::wstring::npos, output.find(L" 電源オフ server2(server2) 失敗 ")) << output;
    // The agent refused the key, so not one platform call may have been recorded.
    EXPECT_TRUE(AgentPlatformRecorder::Calls().empty()) << testing::PrintToString(AgentPlatformRecorder::Calls());
}

} // namespace
