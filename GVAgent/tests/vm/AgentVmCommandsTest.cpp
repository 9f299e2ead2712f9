// The agent's virtual-machine commands over the real protocol: the agent server with its own dispatcher on
// 127.0.0.1, the real client, and the tests' fake WMI server in place of this computer's WMI.

#include "agent/AgentVmCommands.h"
#include "agent/GVAgentCommandDispatcher.h"
#include "agent/GVAgentServer.h"
#include "fakewmi/FakeWmiTest.h"
#include "GavelinModule/GVAgentClient.h"
#include "protocol/AgentCommands.h"
#include "protocol/AgentPacket.h"
#include "service/ServiceLog.h"
#include "support/RecordingEventSink.h"
#include "support/RunTogether.h"

#include "base/ScopedSocket.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each row gives a ReturnValue, the code the general mapping yields and the code the start mapping
// yields. The two agree except at 4096, which only the start mapping turns into 0; values outside
// 0, 4096 and 32768 to 32779, such as 1, 4095, 32767 and 0xFFFFFFFF, fall to the same code as
// 32779.
TEST(AgentVmResults, ReturnValuesMapToTheAgentsCodes)
{
    struct Case {
        DWORD returnValue;
        DWORD general;
        DWORD start;
    } cases[] = {
        {0, 0, 0},
        {4096, 0x8007F295, 0},
        {32768, 0x8007F296, 0x8007F296},
        {32769, 0x8007F297, 0x8007F297},
        {32770, 0x8007F298, 0x8007F298},
        {32771, 0x8007F299, 0x8007F299},
        {32772, 0x8007F29A, 0x8007F29A},
        {32773, 0x8007F29B, 0x8007F29B},
        {32774, 0x8007F29C, 0x8007F29C},
        {32775, 0x8007F29D, 0x8007F29D},
        {32776, 0x8007F29E, 0x8007F29E},
        {32777, 0x8007F29F, 0x8007F29F},
        {32778, 0x8007F2A0, 0x8007F2A0},
        {32779, 0x8007F2A1, 0x8007F2A1},
        {1, 0x8007F2A1, 0x8007F2A1},
        {4095, 0x8007F2A1, 0x8007F2A1},
        {32767, 0x8007F2A1, 0x8007F2A1},
        {0xFFFFFFFF, 0x8007F2A1, 0x8007F2A1},
    };
    for (const Case& c : cases) {
        // Both checks run for every row and name the value on failure, so one run shows every
        // mismatch.
        EXPECT_EQ(static_cast<DWORD>(AgentVmResultFromReturnValue(c.returnValue)), c.general) << c.returnValue;
        EXPECT_EQ(static_cast<DWORD>(AgentVmStartResult(c.returnValue)), c.start) << c.returnValue;
    }
}

TEST(AgentVmResults, EveryCodeHasItsTextInTheAgentsStringTable)
{
    // The codes are HRESULT_FROM_WIN32 of their string's number.
    HMODULE self = GetModuleHandleW(nullptr);
    // Thirteen ids, 62101 through 62113; each must load a non-empty text from this executable's
    // string table.
    for (DWORD id = 62101; id <= 62113; ++id) {
        wchar_t text[128] = {};
        EXPECT_GT(LoadStringW(self, id, text, 128), 0) << id;
    }
    wchar_t text[128] = {};
    // One entry is compared in full, so a table that loads but holds the wrong text still fails.
    ASSERT_GT(LoadStringW(self, 62109, text, 128), 0);
    EXPECT_STREQ(text, L"この操作に対して無効な状態です。");
}

// Runs the real agent server with its real dispatcher on a loopback port the system picks, against
// the fake WMI that FakeWmiTest sets up; every exchange connects a fresh CGVAgentClient with the
// server's key.
class AgentVmCommandsTest : public FakeWmiTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FakeWmiTest::SetUp());
        FakeWmiHost host;
        host.OsVersion = L"10.0.14393";
        // By the cases below, the fourth value is the state a state query reports and the fifth
        // the ReturnValue a state change meets: "Off VM" reports 3, and starting "Running VM"
        // meets 32775.
        host.Vms = {
            {L"A1", L"Running VM", L"", 2, 32775},
            {L"B2", L"Off VM", L"", 3, 4096},
            {L"C3", L"Paused VM", L"", 32768, 0},
            {L"D4", L"Bob's VM", L"", 3, 0},
            {L"E5", L"Broken VM", L"", 3, 40000},
        };
        m_fake.SetHost(L".", host);

        ServiceLogSettings log;
        // Log settings under the agent's event source; TearDown puts the defaults back.
        log.logLevel = 4;
        log.eventSource = L"GVAGENTSVC";
        ConfigureServiceLog(log);
        CGVAgentSvrConfig config;
        config.Key = L"secret";
        config.KeyState = KeyCodeState::Deciphered;
        // Port 0: the port actually bound is read back after Start.
        config.Port = 0;
        config.BindAddress = L"127.0.0.1";
        m_server = std::make_unique<CGVAgentServer>(config, std::make_shared<CGVAgentCommandDispatcher>());
        ASSERT_EQ(m_server->Start(), S_OK);
        m_port = m_server->ListeningPort();
    }
    void TearDown() override
    {
        // The server is missing when SetUp failed before creating it.
        if (m_server) m_server->Stop();
        ConfigureServiceLog(ServiceLogSettings());
    }

    // The command's result and reply text; a transport failure fails the test.
    DWORD Run(DWORD command, const wchar_t* options, std::wstring& reply)
    {
        // A sentinel that no case expects, so a result the client never set fails the comparison.
        DWORD result = 0xDEADBEEF;
        EXPECT_EQ(Exchange(command, options, CGVAgentClient::kDefaultTimeoutMs, result, reply), S_OK);
        return result;
    }
    // One exchange on a connection of its own, safe from any thread: the transport's result.
    HRESULT Exchange(DWORD command, const wchar_t* options, DWORD timeoutMs, DWORD& result, std::wstring& reply)
    {
        CGVAgentClient client;
        client.SetTimeout(timeoutMs);
        reply.clear();
        // On a failed connect the query never runs, and the reply stays empty because it was
        // cleared first.
        HRESULT hr = client.Connect(L"127.0.0.1", m_port, L"secret");
        if (FAILED(hr)) return hr;
        return client.ExecuteTextQuery(command, options, result, reply);
    }

    // In this declaration order the server is destroyed first, before the sink and Winsock.
    WinsockInit m_winsock;
    ScopedRecordingSink m_sink;
    std::unique_ptr<CGVAgentServer> m_server;
    USHORT m_port = 0;
};

// The machines from SetUp answer every case; "Bob's VM" checks that a quote in the name still
// finds its machine.
TEST_F(AgentVmCommandsTest, CommandsAnswerForTheMachineOnThisHost)
{
    struct Case {
        const char* what;
        DWORD command;
        const wchar_t* options;
        DWORD result;
        const wchar_t* reply;
        long requested;  // the state asked for, -1 when no state change may run
    } cases[] = {
        {"check finds the machine", CMD_VM_CHECK, L"VMTYPE=HYPERV&VMNAME=Off+VM", 0, L"", -1},
        {"VMTYPE in any case", CMD_VM_CHECK, L"VMTYPE=hyperv&VMNAME=Off+VM", 0, L"", -1},
        {"another VMTYPE", CMD_VM_CHECK, L"VMTYPE=VMware&VMNAME=Off+VM", 0x8007F238, L"", -1},
        {"no VMTYPE", CMD_VM_START, L"VMNAME=Off+VM", 0x8007F238, L"", -1},
        {"no such machine", CMD_VM_CHECK, L"VMTYPE=HYPERV&VMNAME=Nobody", 0x80041002, L"", -1},
        {"no such machine to start", CMD_VM_START, L"VMTYPE=HYPERV&VMNAME=Nobody", 0x80041002, L"", -1},
        {"a quote in the name", CMD_VM_CHECK, L"VMTYPE=HYPERV&VMNAME=Bob's+VM", 0, L"", -1},
        {"state of a machine that is off", CMD_VM_STATE, L"VMTYPE=HYPERV&VMNAME=Off+VM", 0, L"3", -1},
        {"state of a paused machine", CMD_VM_STATE, L"VMTYPE=HYPERV&VMNAME=Paused+VM", 0, L"32768", -1},
        {"no state for an unknown machine", CMD_VM_STATE, L"VMTYPE=HYPERV&VMNAME=Nobody", 0x80041002, L"", -1},
        {"start: the job runs on", CMD_VM_START, L"VMTYPE=HYPERV&VMNAME=Off+VM", 0, L"", 2},
        {"start of a paused machine resumes it", CMD_VM_START, L"VMTYPE=HYPERV&VMNAME=Paused+VM", 0, L"", 32777},
        {"start of a running machine: invalid state", CMD_VM_START, L"VMTYPE=HYPERV&VMNAME=Running+VM", 0x8007F29D,
         L"", 2},
        {"an unknown ReturnValue", CMD_VM_START, L"VMTYPE=HYPERV&VMNAME=Broken+VM", 0x8007F2A1, L"", 2},
    };
    // Each case checks the command's result and reply, then the state changes the fake saw: a case
    // marked -1 must cause none, any other exactly one asking for its state, such as 32777 when
    // starting "Paused VM".
    for (const auto& c : cases) {
        // Calls are cleared per case, so each count belongs to this case alone.
        m_fake.ClearCalls();
        std::wstring reply;
        EXPECT_EQ(Run(c.command, c.options, reply), c.result) << c.what;
        EXPECT_EQ(reply, c.reply) << c.what;
        auto methods = m_fake.Calls(FakeWmiCallKind::ExecMethod);
        if (c.requested < 0) {
            EXPECT_TRUE(methods.empty()) << c.what;
            continue;
        }
        // ASSERT ends the test at a wrong count, so methods[0] is never read from an empty list.
        ASSERT_EQ(methods.size(), 1u) << c.what;
        EXPECT_EQ(methods[0].RequestedState, c.requested) << c.what;
    }
}

TEST_F(AgentVmCommandsTest, MachineNamesAreCheckedBeforeWmiIsAsked)
{
    const std::wstring prefix = L"VMTYPE=HYPERV&VMNAME=";
    // The prefix is 21 characters, so the bound cases put kBound − 20 or kBound − 21 x's after it.
    const size_t kBound = kMaxAgentCommandText;
    struct Case {
        const char* what;
        DWORD command;
        std::wstring options;
        DWORD result;
        bool asked;  // whether WMI was reached
    } cases[] = {
        {"an empty name", CMD_VM_CHECK, prefix, 0x80070057, false},
        {"no name at all", CMD_VM_STATE, L"VMTYPE=HYPERV", 0x80070057, false},
        {"an empty name to start", CMD_VM_START, prefix, 0x80070057, false},
        {"a text one beyond the bound", CMD_VM_CHECK, prefix + std::wstring(kBound + 1 - prefix.size(), L'x'),
         0x80070057, false},
        {"a text of two million characters", CMD_VM_START, prefix + std::wstring(2000000, L'x'), 0x80070057, false},
        {"a text at the bound is looked up", CMD_VM_CHECK, prefix + std::wstring(kBound - prefix.size(), L'x'),
         0x80041002, true},
        {"a one-character name is looked up", CMD_VM_START, prefix + L"x", 0x80041002, true},
    };
    // A rejected name must never reach WMI, with no Connect and no Query; an accepted one connects
    // and runs exactly two queries.
    for (const Case& c : cases) {
        m_fake.ClearCalls();
        std::wstring reply;
        EXPECT_EQ(Run(c.command, c.options.c_str(), reply), c.result) << c.what;
        // Compared as booleans: the connect list is empty exactly when WMI was not asked.
        EXPECT_EQ(m_fake.Calls(FakeWmiCallKind::Connect).empty(), !c.asked) << c.what;
        EXPECT_EQ(m_fake.Calls(FakeWmiCallKind::Query).size(), c.asked ? 2u : 0u) << c.what;
    }
}

TEST_F(AgentVmCommandsTest, MixedAssetAndMachineRequestsFromManyThreadsAreAllAnswered)
{
    // This computer's own WMI answers root\cimv2, for the asset requests and for the machine requests' choice of
    // namespace alike, so both kinds reach the WMI that runs inside this process under Wine at the same time.
    FakeWmiHost host;
    host.PlatformCimv2 = true;
    host.Namespaces = {L"root\\virtualization", L"root\\virtualization\\v2"};
    host.Vms = {{L"B2", L"Off VM", L"", 3, 0}};
    m_fake.SetHost(L".", host);

    // 12 threads with 2 requests each make 24 expected answers.
    constexpr int kThreads = 12;
    constexpr int kRequestsPerThread = 2;
    // Generous: the requests take turns at WMI, and the last waits for all the others.
    constexpr DWORD kTimeoutMs = 20000;
    std::atomic<int> answered{0};
    // One failure string per thread, written only by that thread, so no lock is needed.
    std::vector<std::string> failures(kThreads);
    // Every connection is open (and its exchange thread in the agent waiting) before the first request goes out, so
    // that the requests reach WMI as close together as the agent lets them.
    std::latch connected(kThreads);
    // RunTogether gets four times the client time-out as its own bound.
    RunTogether(kThreads, 4 * kTimeoutMs, [&](int i) {
        CGVAgentClient clients[kRequestsPerThread];
        HRESULT connects[kRequestsPerThread];
        // Both connections open before the latch; a failed connect is kept and reported as that
        // request's failure.
        for (int j = 0; j < kRequestsPerThread; ++j) {
            clients[j].SetTimeout(kTimeoutMs);
            connects[j] = clients[j].Connect(L"127.0.0.1", m_port, L"secret");
        }
        connected.arrive_and_wait();
        for (int j = 0; j < kRequestsPerThread; ++j) {
            // The machine requests first, all at once; the asset requests meet the stragglers.
            const bool asset = j == 1;
            DWORD result = 0xDEADBEEF;
            std::wstring reply;
            HRESULT hr = connects[j];
            if (SUCCEEDED(hr)) {
                hr = asset ? clients[j].ExecuteTextQuery(CMD_GET_PROPERTY, L"", result, reply)
                           : clients[j].ExecuteTextQuery(CMD_VM_STATE, L"VMTYPE=HYPERV&VMNAME=Off+VM", result, reply);
            }
            // An asset reply counts when it names the OsName property, a machine reply only when
            // it is exactly "3", the state of "Off VM".
            const bool right =
                hr == S_OK && result == 0 &&
                (asset ? reply.find(L"tanwick.gavelin.v3.OsName") != std::wstring::npos : reply == L"3");
            if (right) {
                ++answered;
            } else {
                // Records hr and result in hex, such as "machine: 0x00000000 0x80041002; ".
                failures[i] += FormatA("%s: 0x%08lX 0x%08lX; ", asset ? "asset" : "machine",
                                       static_cast<unsigned long>(hr), static_cast<unsigned long>(result));
            }
        }
    });
    std::string all;
    for (const std::string& failure : failures) all += failure;
    // The collected failures are shown only when the count falls short.
    EXPECT_EQ(answered.load(), kThreads * kRequestsPerThread) << all;

    // Still serving.
    CGVAgentClient client;
    ASSERT_EQ(client.Connect(L"127.0.0.1", m_port, L"secret"), S_OK);
    DWORD result = 0xDEADBEEF;
    // A fresh connection after the load must still complete a no-op with result 0.
    EXPECT_EQ(client.ExecuteCommand(CMD_NOOP, result), S_OK);
    EXPECT_EQ(result, 0u);
}

TEST_F(AgentVmCommandsTest, TheLocalComputerIsAskedWithoutCredentials)
{
    std::wstring reply;
    ASSERT_EQ(Run(CMD_VM_STATE, L"VMTYPE=HYPERV&VMNAME=Off+VM", reply), 0u);
    auto connects = m_fake.Calls(FakeWmiCallKind::Connect);
    // Two connections, root\cimv2 first and then the virtualization namespace, and neither carries
    // credentials.
    ASSERT_EQ(connects.size(), 2u);
    EXPECT_EQ(connects[0].Server, L".");
    EXPECT_EQ(connects[0].Namespace, L"root\\cimv2");
    EXPECT_EQ(connects[1].Server, L".");
    EXPECT_EQ(connects[1].Namespace, L"root\\virtualization\\v2");
    for (const FakeWmiCall& call : connects) EXPECT_FALSE(call.Credentials);
    auto queries = m_fake.Calls(FakeWmiCallKind::Query);
    ASSERT_EQ(queries.size(), 2u);
    // The second query selects by ElementName, taking the name from the options with "+" read as a
    // space.
    EXPECT_EQ(queries[1].Text, L"select * from Msvm_ComputerSystem where ElementName='Off VM'");
}

TEST_F(AgentVmCommandsTest, AnOlderHostUsesTheFirstNamespace)
{
    // With a FirstGenerationHost the second connection goes to root\virtualization rather than the
    // v2 namespace.
    FakeWmiHost host = FirstGenerationHost(FakeWmiHost());
    host.Vms = {{L"A1", L"Old VM", L"", 2, 0}};
    m_fake.SetHost(L".", host);
    std::wstring reply;
    EXPECT_EQ(Run(CMD_VM_STATE, L"VMTYPE=HYPERV&VMNAME=Old+VM", reply), 0u);
    EXPECT_EQ(reply, L"2");
    auto connects = m_fake.Calls(FakeWmiCallKind::Connect);
    ASSERT_EQ(connects.size(), 2u);
    EXPECT_EQ(connects[1].Namespace, L"root\\virtualization");
}

TEST_F(AgentVmCommandsTest, AHostWithoutHyperVAnswersTheWmiError)
{
    FakeWmiHost host;
    host.Namespaces = {L"root\\cimv2"};
    m_fake.SetHost(L".", host);
    std::wstring reply;
    // With only root\cimv2 present, the WMI error itself becomes the command's result.
    EXPECT_EQ(Run(CMD_VM_CHECK, L"VMTYPE=HYPERV&VMNAME=Any", reply), static_cast<DWORD>(WBEM_E_INVALID_NAMESPACE));
}

} // namespace
