// The agent client against scripted agents on 127.0.0.1 that answer right, wrong, late or not at all, and against the
// real agent server.

#include "agent/GVAgentServer.h"
#include "GavelinModule/GVAgentClient.h"
#include "protocol/AgentCommands.h"
#include "support/LoopbackPeer.h"
#include "support/RawAgentPackets.h"
#include "support/TestCommandDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace {

constexpr DWORD kQuickTimeoutMs = 1000;

class GVAgentClientTest : public testing::Test {
protected:
    HRESULT Execute(USHORT port, DWORD commandCode, DWORD& result)
    {
        CGVAgentClient client;
        client.SetTimeout(kQuickTimeoutMs);
        HRESULT hr = client.Connect(L"127.0.0.1", port, L"secret");
        if (FAILED(hr)) return hr;
        return client.ExecuteCommand(commandCode, result);
    }
    HRESULT Query(USHORT port, DWORD commandCode, const wchar_t* text, DWORD& result, std::wstring& reply)
    {
        CGVAgentClient client;
        client.SetTimeout(kQuickTimeoutMs);
        HRESULT hr = client.Connect(L"127.0.0.1", port, L"secret");
        if (FAILED(hr)) return hr;
        return client.ExecuteTextQuery(commandCode, text, result, reply);
    }

    WinsockInit m_winsock;
};

TEST_F(GVAgentClientTest, ChallengeMustBeExactly16Bytes)
{
    for (DWORD length : {0u, 15u, 17u, 256u}) {
        std::atomic<bool> authSent{true};
        CScriptedPeer agent([&](SOCKET s) { authSent = ServeChallenge(s, length); });
        DWORD result = 7;
        EXPECT_EQ(Execute(agent.Port(), CMD_NOOP, result), AGENT_E_BUFFER_SIZE) << length;
        agent.Join();
        EXPECT_FALSE(authSent) << "no digest over a challenge of " << length << " bytes leaves the client";
        EXPECT_EQ(result, 7u);
    }
}

TEST_F(GVAgentClientTest, ResultMustCarryFourBytes)
{
    for (DWORD length : {0u, 3u, 5u}) {
        CScriptedPeer agent([&](SOCKET s) {
            if (!ServeChallenge(s)) return;
            DWORD value = 0;
            SendAgentPacket(s, MakeAgentPacket(PT_RESULT, CMD_NOOP, &value, length));
            WaitForClose(s, 5000);
        });
        DWORD result = 7;
        EXPECT_EQ(Execute(agent.Port(), CMD_NOOP, result), AGENT_E_BUFFER_SIZE) << length;
    }
}

TEST_F(GVAgentClientTest, LostResultIsSuccessOnlyForPowerCommands)
{
    struct Case {
        DWORD command;
        bool closes;  // the agent closes; otherwise it falls silent
        HRESULT expected;
    } cases[] = {
        {CMD_SHUTDOWN, true, S_OK},
        {CMD_POWEROFF | CMD_FORCE, true, S_OK},
        {CMD_REBOOT | CMD_FORCE, false, S_OK},
        {CMD_LOGOFF, true, S_OK},
        {CMD_SUSPEND, false, S_OK},
        {CMD_HIBERNATE | CMD_FORCE, true, S_OK},
        {CMD_NOOP, true, AGENT_E_HEADER_SIZE},
        {CMD_NOOP, false, HRESULT_FROM_WIN32(WSAETIMEDOUT)},
        {3, true, AGENT_E_HEADER_SIZE},
        {CMD_GET_PROPERTY, true, AGENT_E_HEADER_SIZE},
    };
    for (const Case& c : cases) {
        CScriptedPeer agent([&](SOCKET s) {
            if (ServeChallenge(s) && !c.closes) WaitForClose(s, 5000);
        });
        DWORD result = 7;
        EXPECT_EQ(Execute(agent.Port(), c.command, result), c.expected) << c.command << (c.closes ? " closed" : " silent");
        if (c.expected == S_OK) {
            EXPECT_EQ(result, 0u);
        }
    }
}

TEST_F(GVAgentClientTest, RefusedTextCommandSendsNoText)
{
    std::atomic<bool> sawMore{true};
    CScriptedPeer agent([&](SOCKET s) {
        if (!ServeChallenge(s)) return;
        SendAgentPacket(s, MakeAgentValuePacket(PT_RESULT, CMD_SEND_MESSAGE, static_cast<DWORD>(AGENT_E_KEY_MISMATCH)));
        char byte;
        sawMore = ReceiveBytes(s, &byte, 1, 3000) > 0;
    });
    DWORD result = 0;
    std::wstring reply;
    EXPECT_EQ(Query(agent.Port(), CMD_SEND_MESSAGE, L"MESSAGE=hello", result, reply), S_OK);
    EXPECT_EQ(result, static_cast<DWORD>(AGENT_E_KEY_MISMATCH));
    agent.Join();
    EXPECT_FALSE(sawMore);
}

TEST_F(GVAgentClientTest, FailedAcknowledgementEndsTheTransferAtOnce)
{
    std::atomic<int> chunksSeen{0};
    CScriptedPeer agent([&](SOCKET s) {
        if (!ServeChallenge(s)) return;
        SendAgentPacket(s, MakeAgentPacket(PT_READY, CMD_SEND_MESSAGE));
        AgentPacket packet;
        while (ReceiveAgentPacket(s, packet, 3000)) ++chunksSeen;  // never acknowledged
    });
    DWORD result = 7;
    std::wstring reply;
    std::wstring text(500, L'x');  // six chunks
    EXPECT_EQ(Query(agent.Port(), CMD_SEND_MESSAGE, text.c_str(), result, reply), HRESULT_FROM_WIN32(WSAETIMEDOUT));
    agent.Join();
    EXPECT_EQ(chunksSeen, 1);
}

TEST_F(GVAgentClientTest, FailedReadyOrChunkReceiveFailsTheExchange)
{
    // Without READY the client does not send its text into the void; without the reply's chunks it does not make up
    // an empty text.
    CScriptedPeer silentAfterAuth([](SOCKET s) {
        if (ServeChallenge(s)) WaitForClose(s, 5000);
    });
    DWORD result = 7;
    std::wstring reply;
    EXPECT_EQ(Query(silentAfterAuth.Port(), CMD_SEND_MESSAGE, L"x", result, reply), HRESULT_FROM_WIN32(WSAETIMEDOUT));

    CScriptedPeer closesAfterSize([](SOCKET s) {
        if (!ServeChallenge(s)) return;
        SendAgentPacket(s, MakeAgentPacket(PT_READY, CMD_GET_PROPERTY));
        if (!ReceiveClientText(s, CMD_GET_PROPERTY)) return;
        SendAgentPacket(s, MakeAgentValuePacket(PT_DATA_SIZE, CMD_GET_PROPERTY, 0));
    });
    EXPECT_EQ(Query(closesAfterSize.Port(), CMD_GET_PROPERTY, L"", result, reply), AGENT_E_HEADER_SIZE);
    EXPECT_EQ(reply, L"");
}

TEST_F(GVAgentClientTest, ReplySizeIsChecked)
{
    struct Case {
        const char* name;
        DWORD announced;
        size_t sentBytes;
        int acksExpected;
        HRESULT expected;
    } cases[] = {
        {"1000 bytes announced as 1002", 1002, 1000, 5, AGENT_E_DATA_SIZE},  // found after the last acknowledgement
        {"more than announced", 100, 200, 0, AGENT_E_DATA_SIZE},            // refused at the first chunk
        {"announced beyond any text", static_cast<DWORD>(kAgentMaxTextBytes + 2), 200, 0, AGENT_E_DATA_SIZE},
        {"as announced", 1000, 1000, 5, S_OK},
    };
    for (const Case& c : cases) {
        std::atomic<int> acks{0};
        CScriptedPeer agent([&](SOCKET s) {
            if (!ServeChallenge(s)) return;
            SendAgentPacket(s, MakeAgentPacket(PT_READY, CMD_GET_PROPERTY));
            if (!ReceiveClientText(s, CMD_GET_PROPERTY)) return;
            SendAgentPacket(s, MakeAgentValuePacket(PT_DATA_SIZE, CMD_GET_PROPERTY, c.announced));
            std::vector<BYTE> bytes(c.sentBytes, 0x41);
            for (DWORD index = 0; index < AgentChunkCount(bytes.size()); ++index) {
                SendAgentPacket(s, MakeAgentDataPacket(CMD_GET_PROPERTY, bytes, index));
                AgentPacket ack;
                if (!ReceiveAgentPacket(s, ack, 2000) || ack.PacketType != PT_DATA_ACK) return;
                ++acks;
            }
            SendAgentPacket(s, MakeAgentValuePacket(PT_RESULT, CMD_GET_PROPERTY, 0));
            WaitForClose(s, 3000);
        });
        DWORD result = 7;
        std::wstring reply = L"stale";
        EXPECT_EQ(Query(agent.Port(), CMD_GET_PROPERTY, nullptr, result, reply), c.expected) << c.name;
        agent.Join();
        EXPECT_EQ(acks, c.acksExpected) << c.name;
        EXPECT_EQ(reply, c.expected == S_OK ? std::wstring(500, L'A' | (L'A' << 8)) : L"") << c.name;
    }
}

TEST_F(GVAgentClientTest, LostResultOfATextCommandIsAnError)
{
    CScriptedPeer agent([](SOCKET s) {
        if (!ServeChallenge(s)) return;
        SendAgentPacket(s, MakeAgentPacket(PT_READY, CMD_CREATE_PROCESS));
        ReceiveClientText(s, CMD_CREATE_PROCESS);
    });
    DWORD result = 7;
    std::wstring reply;
    EXPECT_EQ(Query(agent.Port(), CMD_CREATE_PROCESS, L"CMDLINE=notepad", result, reply), AGENT_E_HEADER_SIZE);
}

TEST_F(GVAgentClientTest, RealAgentRefusesTextOfAWrongKeyCode)
{
    CGVAgentSvrConfig config;
    config.Key = L"right";
    config.KeyState = KeyCodeState::Deciphered;
    config.Port = 0;
    config.BindAddress = L"127.0.0.1";
    CGVAgentServer server(config, std::make_shared<CTestCommandDispatcher>());
    ASSERT_EQ(server.Start(), S_OK);
    DWORD result = 0;
    std::wstring reply;
    EXPECT_EQ(Query(server.ListeningPort(), TEST_CMD_ECHO, L"text", result, reply), S_OK);
    EXPECT_EQ(result, static_cast<DWORD>(AGENT_E_KEY_MISMATCH));
    EXPECT_EQ(reply, L"");
}

} // namespace
