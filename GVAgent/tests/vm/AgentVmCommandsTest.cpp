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

#include "base/ScopedSocket.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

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
        EXPECT_EQ(static_cast<DWORD>(AgentVmResultFromReturnValue(c.returnValue)), c.general) << c.returnValue;
        EXPECT_EQ(static_cast<DWORD>(AgentVmStartResult(c.returnValue)), c.start) << c.returnValue;
    }
}

TEST(AgentVmResults, EveryCodeHasItsTextInTheAgentsStringTable)
{
    // The codes are HRESULT_FROM_WIN32 of their string's number.
    HMODULE self = GetModuleHandleW(nullptr);
    for (DWORD id = 62101; id <= 62113; ++id) {
        wchar_t text[128] = {};
        EXPECT_GT(LoadStringW(self, id, text, 128), 0) << id;
    }
    wchar_t text[128] = {};
    ASSERT_GT(LoadStringW(self, 62109, text, 128), 0);
    EXPECT_STREQ(text, L"この操作に対して無効な状態です。");
}

class AgentVmCommandsTest : public FakeWmiTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FakeWmiTest::SetUp());
        FakeWmiHost host;
        host.OsVersion = L"10.0.14393";
        host.Vms = {
            {L"A1", L"Running VM", L"", 2, 32775},
            {L"B2", L"Off VM", L"", 3, 4096},
            {L"C3", L"Paused VM", L"", 32768, 0},
            {L"D4", L"Bob's VM", L"", 3, 0},
            {L"E5", L"Broken VM", L"", 3, 40000},
        };
        m_fake.SetHost(L".", host);

        ServiceLogSettings log;
        log.logLevel = 4;
        log.eventSource = L"GVAGENTSVC";
        ConfigureServiceLog(log);
        CGVAgentSvrConfig config;
        config.Key = L"secret";
        config.KeyState = KeyCodeState::Deciphered;
        config.Port = 0;
        config.BindAddress = L"127.0.0.1";
        m_server = std::make_unique<CGVAgentServer>(config, std::make_shared<CGVAgentCommandDispatcher>());
        ASSERT_EQ(m_server->Start(), S_OK);
        m_port = m_server->ListeningPort();
    }
    void TearDown() override
    {
        if (m_server) m_server->Stop();
        ConfigureServiceLog(ServiceLogSettings());
    }

    // The command's result and reply text; a transport failure fails the test.
    DWORD Run(DWORD command, const wchar_t* options, std::wstring& reply)
    {
        CGVAgentClient client;
        EXPECT_EQ(client.Connect(L"127.0.0.1", m_port, L"secret"), S_OK);
        DWORD result = 0xDEADBEEF;
        reply.clear();
        EXPECT_EQ(client.ExecuteTextQuery(command, options, result, reply), S_OK);
        return result;
    }

    WinsockInit m_winsock;
    ScopedRecordingSink m_sink;
    std::unique_ptr<CGVAgentServer> m_server;
    USHORT m_port = 0;
};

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
    for (const auto& c : cases) {
        m_fake.ClearCalls();
        std::wstring reply;
        EXPECT_EQ(Run(c.command, c.options, reply), c.result) << c.what;
        EXPECT_EQ(reply, c.reply) << c.what;
        auto methods = m_fake.Calls(FakeWmiCallKind::ExecMethod);
        if (c.requested < 0) {
            EXPECT_TRUE(methods.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(methods.size(), 1u) << c.what;
        EXPECT_EQ(methods[0].RequestedState, c.requested) << c.what;
    }
}

TEST_F(AgentVmCommandsTest, TheLocalComputerIsAskedWithoutCredentials)
{
    std::wstring reply;
    ASSERT_EQ(Run(CMD_VM_STATE, L"VMTYPE=HYPERV&VMNAME=Off+VM", reply), 0u);
    auto connects = m_fake.Calls(FakeWmiCallKind::Connect);
    ASSERT_EQ(connects.size(), 2u);
    EXPECT_EQ(connects[0].Server, L".");
    EXPECT_EQ(connects[0].Namespace, L"root\\cimv2");
    EXPECT_EQ(connects[1].Server, L".");
    EXPECT_EQ(connects[1].Namespace, L"root\\virtualization\\v2");
    for (const FakeWmiCall& call : connects) EXPECT_FALSE(call.Credentials);
    auto queries = m_fake.Calls(FakeWmiCallKind::Query);
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[1].Text, L"select * from Msvm_ComputerSystem where ElementName='Off VM'");
}

TEST_F(AgentVmCommandsTest, AnOlderHostUsesTheFirstNamespace)
{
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
    EXPECT_EQ(Run(CMD_VM_CHECK, L"VMTYPE=HYPERV&VMNAME=Any", reply), static_cast<DWORD>(WBEM_E_INVALID_NAMESPACE));
}

} // namespace
