// The agent server on 127.0.0.1 against the real client and against a hostile peer that writes raw packets.

#include "agent/GVAgentServer.h"
#include "GavelinModule/GVAgentClient.h"
#include "protocol/AgentChannel.h"
#include "protocol/AgentCommands.h"
#include "protocol/AgentPacket.h"
#include "service/ServiceLog.h"
#include "support/LoopbackPeer.h"
#include "support/RawAgentPackets.h"
#include "support/RecordingEventSink.h"
#include "support/ResetFlood.h"
#include "support/RunTogether.h"
#include "support/TestCommandDispatcher.h"

#include "base/Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Short enough that the time-out cases run quickly, long enough for a loaded machine.
TcpServerLimits QuickLimits()
{
    TcpServerLimits limits;
    limits.receiveTimeoutMs = 3000;
    limits.firstPacketTimeoutMs = 3000;
    limits.clientWaitMs = 2000;
    limits.acceptWaitMs = 5000;
    return limits;
}

std::wstring HexCode(HRESULT hr)
{
    return Format(L"(0x%08X)", static_cast<unsigned>(hr));
}

class AgentServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ServiceLogSettings log;
        log.logLevel = 0;  // everything, so that the tests see every entry
        log.eventSource = L"GVAGENTSVC";
        ConfigureServiceLog(log);
    }
    void TearDown() override
    {
        if (m_server) m_server->Stop();
        // Failures a test armed and did not use up must not reach the next test's server.
        TcpServerFaultInjector::Clear();
        ConfigureServiceLog(ServiceLogSettings());
    }

    void StartServer(const std::wstring& key = L"secret", KeyCodeState state = KeyCodeState::Deciphered,
                     const TcpServerLimits& limits = QuickLimits())
    {
        CGVAgentSvrConfig config;
        config.Key = key;
        config.KeyState = state;
        config.Port = 0;
        config.BindAddress = L"127.0.0.1";
        m_dispatcher = std::make_shared<CTestCommandDispatcher>();
        m_server = std::make_unique<CGVAgentServer>(config, m_dispatcher);
        m_server->SetLimits(limits);
        ASSERT_EQ(m_server->Start(), S_OK);
        m_port = m_server->ListeningPort();
        ASSERT_NE(m_port, 0);
    }

    HRESULT Noop(const wchar_t* key, DWORD& result)
    {
        CGVAgentClient client;
        HRESULT hr = client.Connect(L"127.0.0.1", m_port, key);
        if (FAILED(hr)) return hr;
        return client.ExecuteCommand(CMD_NOOP, result);
    }

    // Request and challenge on a new raw connection.
    ScopedSocket OpenExchange(DWORD commandCode, AgentPacket& challenge)
    {
        ScopedSocket s = ConnectLoopback(m_port);
        EXPECT_TRUE(s.IsValid());
        EXPECT_TRUE(SendAgentPacket(s.Get(), MakeAgentPacket(PT_REQUEST, commandCode)));
        EXPECT_TRUE(ReceiveAgentPacket(s.Get(), challenge));
        EXPECT_EQ(challenge.PacketType, PT_CHALLENGE);
        EXPECT_EQ(challenge.PayloadLength, 16u);
        EXPECT_EQ(challenge.CommandCode, commandCode);
        return s;
    }

    // The result the agent sends after this auth packet.
    DWORD ResultAfter(SOCKET s, const AgentPacket& auth)
    {
        EXPECT_TRUE(SendAgentPacket(s, auth));
        AgentPacket result;
        EXPECT_TRUE(ReceiveAgentPacket(s, result));
        EXPECT_EQ(result.PacketType, PT_RESULT);
        EXPECT_EQ(result.PayloadLength, 4u);
        return AgentPacketValue(result);
    }

    WinsockInit m_winsock;
    ScopedRecordingSink m_sink;
    std::shared_ptr<CTestCommandDispatcher> m_dispatcher;
    std::unique_ptr<CGVAgentServer> m_server;
    USHORT m_port = 0;
};

TEST_F(AgentServerTest, NoopAnswersOnlyTheRightKeyCode)
{
    struct Case {
        const wchar_t* serverKey;
        const wchar_t* clientKey;
        DWORD expected;
    } cases[] = {
        {L"secret", L"secret", S_OK},
        {L"secret", L"Secret", static_cast<DWORD>(AGENT_E_KEY_MISMATCH)},
        {L"secret", L"", static_cast<DWORD>(AGENT_E_KEY_MISMATCH)},
        {L"", L"", S_OK},  // the empty key code is a key code: the digest covers the challenge alone
        {L"鍵コード", L"鍵コード", S_OK},
    };
    for (const Case& c : cases) {
        StartServer(c.serverKey);
        DWORD result = 0x12345678;
        EXPECT_EQ(Noop(c.clientKey, result), S_OK);
        EXPECT_EQ(result, c.expected) << testing::PrintToString(std::wstring(c.clientKey));
        m_server->Stop();
    }
}

TEST_F(AgentServerTest, UndecipherableStoredKeyRefusesEveryRequest)
{
    // The key code could not be read: nobody may pass, not even with the empty key code that anybody knows.
    StartServer(L"", KeyCodeState::Undecipherable);
    DWORD result = 0;
    ASSERT_EQ(Noop(L"", result), S_OK);
    EXPECT_EQ(result, static_cast<DWORD>(AGENT_E_KEY_MISMATCH));
    ASSERT_EQ(Noop(L"secret", result), S_OK);
    EXPECT_EQ(result, static_cast<DWORD>(AGENT_E_KEY_MISMATCH));
}

TEST_F(AgentServerTest, MalformedRequestIsDroppedWithoutAnswer)
{
    StartServer();
    struct Case {
        const char* name;
        void (*spoil)(AgentPacket&);
        int bytes;  // sent before the peer stops sending
        HRESULT logged;
    } cases[] = {
        {"short and closed", [](AgentPacket&) {}, 275, AGENT_E_HEADER_SIZE},
        {"signature", [](AgentPacket& p) { p.Signature[1] = 'X'; }, 276, AGENT_E_PROTOCOL_HEADER},
        {"major version", [](AgentPacket& p) { p.VersionMajor = 2; }, 276, AGENT_E_PROTOCOL_VERSION},
        {"minor version", [](AgentPacket& p) { p.VersionMinor = 1; }, 276, AGENT_E_PROTOCOL_VERSION},
        {"type", [](AgentPacket& p) { p.PacketType = PT_AUTH; }, 276, AGENT_E_PROTOCOL_VIOLATION},
    };
    for (const Case& c : cases) {
        m_sink->Clear();
        AgentPacket request = MakeAgentPacket(PT_REQUEST, CMD_NOOP);
        c.spoil(request);
        ScopedSocket s = ConnectLoopback(m_port);
        ASSERT_TRUE(s.IsValid());
        ASSERT_TRUE(SendBytes(s.Get(), &request, c.bytes));
        if (c.bytes < 276) shutdown(s.Get(), SD_SEND);
        char answer[276];
        EXPECT_EQ(ReceiveBytes(s.Get(), answer, sizeof(answer), 5000), 0) << c.name << ": no answer, then closed";
        EXPECT_TRUE(m_sink->WaitFor(L"] Error occurred while processing client request. " + HexCode(c.logged), 5000))
            << c.name;
    }
}

TEST_F(AgentServerTest, ClientSeesHeaderSizeWhenTheAgentDropsItsRequest)
{
    // A peer that closes before 276 bytes: the client reports the short packet.
    CScriptedPeer agent([](SOCKET s) {
        AgentPacket request;
        ReceiveAgentPacket(s, request);
    });
    CGVAgentClient client;
    ASSERT_EQ(client.Connect(L"127.0.0.1", agent.Port(), L"secret"), S_OK);
    DWORD result = 0;
    EXPECT_EQ(client.ExecuteCommand(CMD_NOOP, result), AGENT_E_HEADER_SIZE);
}

TEST_F(AgentServerTest, AuthenticationNeedsExactly20DigestBytes)
{
    StartServer(L"secret");
    struct Case {
        DWORD payloadLength;
        DWORD expected;
    } cases[] = {
        {20, S_OK},
        {0, static_cast<DWORD>(AGENT_E_KEY_MISMATCH)},
        {19, static_cast<DWORD>(AGENT_E_KEY_MISMATCH)},
        {21, static_cast<DWORD>(AGENT_E_KEY_MISMATCH)},
    };
    for (const Case& c : cases) {
        AgentPacket challenge;
        ScopedSocket s = OpenExchange(CMD_NOOP, challenge);
        AgentPacket auth = MakeAuthPacket("secret", challenge, CMD_NOOP);  // the right digest in the first 20 bytes
        auth.PayloadLength = c.payloadLength;
        EXPECT_EQ(ResultAfter(s.Get(), auth), c.expected) << c.payloadLength;
    }
}

TEST_F(AgentServerTest, ReplayedAuthenticationIsRefused)
{
    StartServer(L"secret");
    AgentPacket firstChallenge;
    ScopedSocket first = OpenExchange(CMD_NOOP, firstChallenge);
    AgentPacket recorded = MakeAuthPacket("secret", firstChallenge, CMD_NOOP);
    ASSERT_EQ(ResultAfter(first.Get(), recorded), S_OK);

    AgentPacket secondChallenge;
    ScopedSocket second = OpenExchange(CMD_NOOP, secondChallenge);
    EXPECT_NE(memcmp(firstChallenge.Payload, secondChallenge.Payload, 16), 0);
    EXPECT_EQ(ResultAfter(second.Get(), recorded), static_cast<DWORD>(AGENT_E_KEY_MISMATCH));
}

TEST_F(AgentServerTest, TextsTravelInChunksBothWays)
{
    StartServer(L"secret");
    for (size_t characters : {0u, 1u, 99u, 100u, 1000u}) {
        std::wstring text;
        for (size_t i = 0; i < characters; ++i) text.push_back(static_cast<wchar_t>(L'ぁ' + i % 80));
        CGVAgentClient client;
        ASSERT_EQ(client.Connect(L"127.0.0.1", m_port, L"secret"), S_OK);
        DWORD result = 0x12345678;
        std::wstring reply = L"stale";
        ASSERT_EQ(client.ExecuteTextQuery(TEST_CMD_ECHO, text.c_str(), result, reply), S_OK) << characters;
        EXPECT_EQ(result, S_OK);
        EXPECT_EQ(reply, text) << characters;
    }
    CGVAgentClient client;
    ASSERT_EQ(client.Connect(L"127.0.0.1", m_port, L"secret"), S_OK);
    DWORD result = 0;
    ASSERT_EQ(client.ExecuteTextCommand(TEST_CMD_TEXT_LENGTH, nullptr, result), S_OK);
    EXPECT_EQ(result, 0u) << "no text is sent as the empty text";
}

TEST_F(AgentServerTest, FaultyChunksBecomeTheCommandsResult)
{
    StartServer(L"secret");
    std::vector<BYTE> bytes = AgentTextToBytes(std::wstring(150, L'x'));
    struct Case {
        const char* name;
        std::vector<AgentDataChunk> chunks;
        HRESULT expected;
    };
    auto chunk = [&](DWORD index) {
        AgentDataChunk c;
        memcpy(&c, MakeAgentDataPacket(TEST_CMD_TEXT_LENGTH, bytes, index).Payload, sizeof(c));
        return c;
    };
    AgentDataChunk big = chunk(0);
    big.ByteCount = 201;
    AgentDataChunk wrongLast = chunk(1);
    wrongLast.LastChunkIndex = 0;
    Case cases[] = {
        {"first chunk has index 1", {chunk(1)}, E_FAIL},
        {"byte count 201", {big}, AGENT_E_BUFFER_SIZE},
        {"last index below the index", {chunk(0), wrongLast}, E_FAIL},
        {"whole text", {chunk(0), chunk(1)}, static_cast<HRESULT>(150)},
    };
    for (const Case& c : cases) {
        AgentPacket challenge;
        ScopedSocket s = OpenExchange(TEST_CMD_TEXT_LENGTH, challenge);
        ASSERT_TRUE(SendAgentPacket(s.Get(), MakeAuthPacket("secret", challenge, TEST_CMD_TEXT_LENGTH)));
        AgentPacket packet;
        ASSERT_TRUE(ReceiveAgentPacket(s.Get(), packet));
        ASSERT_EQ(packet.PacketType, PT_READY) << c.name;
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            ASSERT_TRUE(SendAgentPacket(s.Get(), MakeAgentPacket(PT_DATA, TEST_CMD_TEXT_LENGTH, &c.chunks[i], 256)));
            ASSERT_TRUE(ReceiveAgentPacket(s.Get(), packet));
            if (i + 1 < c.chunks.size()) {
                ASSERT_EQ(packet.PacketType, PT_DATA_ACK) << c.name;
                EXPECT_EQ(AgentPacketValue(packet), c.chunks[i].ChunkIndex);
            }
        }
        if (packet.PacketType == PT_DATA_ACK) {
            ASSERT_TRUE(ReceiveAgentPacket(s.Get(), packet));
        }
        ASSERT_EQ(packet.PacketType, PT_RESULT) << c.name;
        EXPECT_EQ(static_cast<HRESULT>(AgentPacketValue(packet)), c.expected) << c.name;
    }
}

TEST_F(AgentServerTest, PacketSplitIntoTwoSegmentsIsPutTogether)
{
    StartServer(L"secret");
    ScopedSocket s = ConnectLoopback(m_port);
    ASSERT_TRUE(s.IsValid());
    BOOL noDelay = TRUE;
    setsockopt(s.Get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    AgentPacket request = MakeAgentPacket(PT_REQUEST, CMD_NOOP);
    const char* bytes = reinterpret_cast<const char*>(&request);
    // Each first piece is taken on its own before the rest follows, so the server really puts the packet together.
    unsigned long seen = CAgentChannel::PartialReceiveCount();
    ASSERT_TRUE(SendBytes(s.Get(), bytes, 100));
    ASSERT_TRUE(WaitForPartialReceive(seen, 5000));
    ASSERT_TRUE(SendBytes(s.Get(), bytes + 100, 176));
    AgentPacket challenge;
    ASSERT_TRUE(ReceiveAgentPacket(s.Get(), challenge));
    EXPECT_EQ(challenge.PacketType, PT_CHALLENGE);

    // The authentication in two pieces as well.
    AgentPacket auth = MakeAuthPacket("secret", challenge, CMD_NOOP);
    const char* authBytes = reinterpret_cast<const char*>(&auth);
    seen = CAgentChannel::PartialReceiveCount();
    ASSERT_TRUE(SendBytes(s.Get(), authBytes, 10));
    ASSERT_TRUE(WaitForPartialReceive(seen, 5000));
    ASSERT_TRUE(SendBytes(s.Get(), authBytes + 10, 266));
    AgentPacket result;
    ASSERT_TRUE(ReceiveAgentPacket(s.Get(), result));
    EXPECT_EQ(result.PacketType, PT_RESULT);
    EXPECT_EQ(AgentPacketValue(result), 0u);
}

TEST_F(AgentServerTest, SilentConnectionIsClosedAfterTheTimeOut)
{
    TcpServerLimits limits = QuickLimits();
    limits.receiveTimeoutMs = 1000;
    limits.firstPacketTimeoutMs = 1000;
    StartServer(L"secret", KeyCodeState::Deciphered, limits);
    ScopedSocket s = ConnectLoopback(m_port);
    ULONGLONG start = GetTickCount64();
    EXPECT_TRUE(WaitForClose(s.Get(), 10000));
    EXPECT_GE(GetTickCount64() - start, 900u);
    EXPECT_TRUE(m_sink->WaitFor(HexCode(HRESULT_FROM_WIN32(WSAETIMEDOUT)), 2000));
}

TEST_F(AgentServerTest, TricklingPeerIsCutOffByThePacketTimeOut)
{
    // One byte every 200 ms would keep a per-receive time-out waiting forever; the packet's time-out does not.
    TcpServerLimits limits = QuickLimits();
    limits.receiveTimeoutMs = 1000;
    limits.firstPacketTimeoutMs = 1000;
    StartServer(L"secret", KeyCodeState::Deciphered, limits);
    ScopedSocket s = ConnectLoopback(m_port);
    AgentPacket request = MakeAgentPacket(PT_REQUEST, CMD_NOOP);
    const char* bytes = reinterpret_cast<const char*>(&request);
    ULONGLONG start = GetTickCount64();
    int sent = 0;
    while (sent < 30 && send(s.Get(), bytes + sent, 1, 0) == 1) {
        ++sent;
        Sleep(200);
    }
    EXPECT_LT(sent, 30) << "the agent closed the connection";
    EXPECT_LT(GetTickCount64() - start, 4000u);
}

TEST_F(AgentServerTest, ClientIsServedWhileAnIdleFloodHoldsEveryConnection)
{
    // The idle peers would be let go only after a minute: the client must get in by taking the place of the one
    // that has waited longest.
    TcpServerLimits limits = QuickLimits();
    limits.receiveTimeoutMs = 60000;
    limits.firstPacketTimeoutMs = 60000;
    StartServer(L"secret", KeyCodeState::Deciphered, limits);
    ASSERT_EQ(limits.maxConnections, 256);
    std::vector<ScopedSocket> idle;
    for (int i = 0; i < 1000; ++i) {
        ScopedSocket s = ConnectLoopback(m_port);
        if (s.IsValid()) idle.push_back(std::move(s));
    }
    EXPECT_GE(idle.size(), 900u);
    // Until the server has taken every idle connection, each beyond the cap in the place of an older one.
    const size_t beyondCap = idle.size() - 256;
    EXPECT_TRUE(m_sink->WaitFor(L"Too many client connections", 60000, beyondCap));
    EXPECT_EQ(m_sink->Count(L"Too many client connections"), beyondCap);
    DWORD result = 1;
    EXPECT_EQ(Noop(L"secret", result), S_OK);
    EXPECT_EQ(result, 0u);
    EXPECT_TRUE(m_server->IsRunning());
    // The newest idle connections still hold their places.
    EXPECT_FALSE(WaitForClose(idle.back().Get(), 100));
}

TEST_F(AgentServerTest, IdleFloodDoesNotStopTheServer)
{
    TcpServerLimits limits = QuickLimits();
    limits.receiveTimeoutMs = 2000;
    limits.firstPacketTimeoutMs = 2000;
    limits.maxConnections = 64;
    StartServer(L"secret", KeyCodeState::Deciphered, limits);
    std::vector<ScopedSocket> idle;
    for (int i = 0; i < 1000; ++i) {
        ScopedSocket s = ConnectLoopback(m_port);
        if (s.IsValid()) idle.push_back(std::move(s));
    }
    EXPECT_GE(idle.size(), 900u);
    ULONGLONG deadline = GetTickCount64() + 20000;
    DWORD result = 1;
    HRESULT hr = E_FAIL;
    while (GetTickCount64() < deadline) {
        hr = Noop(L"secret", result);
        if (SUCCEEDED(hr)) break;
        Sleep(200);
    }
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(result, 0u);
    EXPECT_TRUE(m_server->IsRunning());
    EXPECT_GT(m_sink->Count(L"Too many client connections"), 0u);
}

TEST_F(AgentServerTest, FirstPacketHasAShortDeadlineOfItsOwn)
{
    TcpServerLimits limits = QuickLimits();
    limits.receiveTimeoutMs = 30000;
    limits.firstPacketTimeoutMs = 500;
    StartServer(L"secret", KeyCodeState::Deciphered, limits);
    ScopedSocket silent = ConnectLoopback(m_port);
    ULONGLONG start = GetTickCount64();
    EXPECT_TRUE(WaitForClose(silent.Get(), 10000));
    EXPECT_LT(GetTickCount64() - start, 5000u);

    // Its twin: a peer that sent its request has the long time-out for the rest of the exchange.
    AgentPacket challenge;
    ScopedSocket slow = OpenExchange(CMD_NOOP, challenge);
    ASSERT_TRUE(slow.IsValid());
    EXPECT_FALSE(WaitForClose(slow.Get(), 1500));
    ASSERT_TRUE(SendAgentPacket(slow.Get(), MakeAuthPacket("secret", challenge, CMD_NOOP)));
    AgentPacket resultPacket;
    ASSERT_TRUE(ReceiveAgentPacket(slow.Get(), resultPacket));
    EXPECT_EQ(resultPacket.PacketType, PT_RESULT);
    EXPECT_EQ(resultPacket.Payload[0], 0);
}

TEST_F(AgentServerTest, FailedAcceptsAndThreadStartsDoNotStopTheServer)
{
    // The failures are armed before the server starts, so that its first two accepts take them: armed while an
    // accept already waits, they were taken only after the next connection, and the count below raced the log.
    TcpServerFaultInjector::FailAccepts(2);
    StartServer(L"secret");
    // A failed accept leaves the connection waiting; it is taken after a short pause.
    DWORD result = 1;
    EXPECT_EQ(Noop(L"secret", result), S_OK);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(m_sink->Count(L"] accept() error. (0x80072747)"), 2u);

    // A connection whose thread cannot start is closed at once; the next one is served.
    TcpServerFaultInjector::FailThreadStarts(2);
    for (int i = 0; i < 2; ++i) {
        ScopedSocket s = ConnectLoopback(m_port);
        EXPECT_TRUE(WaitForClose(s.Get(), 3000));
    }
    EXPECT_EQ(Noop(L"secret", result), S_OK);
    EXPECT_EQ(result, 0u);
    std::vector<CRecordingEventSink::Event> failures;
    for (const auto& event : m_sink->Events()) {
        if (event.text.find(L"] Failed to create client thread.") != std::wstring::npos) failures.push_back(event);
    }
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].type, EVENTLOG_ERROR_TYPE);
    EXPECT_EQ(failures[0].text.substr(0, 24), L"クライアント通信用スレッドの作成に失敗しました。");
}

TEST_F(AgentServerTest, FailedAcceptPausesOnlyWhenTheServerItselfFailed)
{
    // An accept whose one connection is gone (its peer reset it in the backlog) ends that connection only: the next
    // is taken at once, without an error entry. Only a failure for want of sockets, handles or memory is logged and
    // paused after. An injected failure takes no connection, so the no-op's waits in the backlog meanwhile.
    struct Case {
        const char* name;
        int error;
        bool ofTheServer;
    } cases[] = {
        {"reset in the backlog, as Wine reports it", WSAENOTCONN, false},
        {"aborted in the backlog", WSAECONNABORTED, false},
        {"reset in the backlog, as Windows reports it", WSAECONNRESET, false},
        {"gone, as an overlapped accept reports it", ERROR_NETNAME_DELETED, false},
        {"no buffer space", WSAENOBUFS, true},
        {"no socket handles", WSAEMFILE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_sink->Clear();
        TcpServerFaultInjector::FailAccepts(1, c.error);
        StartServer(L"secret");
        DWORD result = 1;
        EXPECT_EQ(Noop(L"secret", result), S_OK);
        EXPECT_EQ(result, 0u);
        const TcpServerAcceptCounts counts = m_server->AcceptCounts();
        EXPECT_EQ(counts.pauses, c.ofTheServer ? 1u : 0u);
        EXPECT_EQ(counts.dropped, c.ofTheServer ? 0u : 1u);
        const std::wstring logged = L"] accept() error. " + HexCode(HRESULT_FROM_WIN32(c.error));
        EXPECT_EQ(m_sink->Count(logged), c.ofTheServer ? 1u : 0u);
        size_t errors = 0;
        for (const auto& event : m_sink->Events()) errors += event.type == EVENTLOG_ERROR_TYPE;
        EXPECT_EQ(errors, c.ofTheServer ? 1u : 0u);
        m_server->Stop();
    }
}

TEST_F(AgentServerTest, PeersThatConnectAndResetDoNotHoldGenuineClients)
{
    // Peers that connect and reset over and over, as a port scanner does. The first of them reset while the accepts
    // are held, so that those certainly wait reset in the backlog (Wine's accept then fails with WSAENOTCONN); then
    // the flood goes on while genuine clients call. Had each such accept cost a pause, the clients would wait behind
    // the pauses until their own time-out. The flood is bounded in peers and time; each no-op must answer within
    // the client's own receive time-out, and the server's counts say that no pause was made.
    ASSERT_NE(StartWithResetsInBacklog([this] { StartServer(L"secret"); return m_port; }, 20), 0);
    CResetFlood flood(m_port, 5000, 30000);
    for (int i = 0; i < 10; ++i) {
        DWORD result = 1;
        EXPECT_EQ(Noop(L"secret", result), S_OK) << i;
        EXPECT_EQ(result, 0u) << i;
    }
    flood.Stop();
    EXPECT_GT(flood.Peers(), 0u);
    ExpectResetsDroppedWithoutPause(m_server->AcceptCounts(), *m_sink);
    EXPECT_TRUE(m_server->IsRunning());
}

TEST_F(AgentServerTest, OldestUnauthenticatedConnectionMakesRoom)
{
    TcpServerLimits limits = QuickLimits();
    limits.receiveTimeoutMs = 30000;
    limits.firstPacketTimeoutMs = 30000;
    limits.maxConnections = 2;
    StartServer(L"secret", KeyCodeState::Deciphered, limits);
    ScopedSocket first = ConnectLoopback(m_port);
    ASSERT_TRUE(m_sink->WaitFor(L"Request Recieved from 127.0.0.1.", 5000));
    ScopedSocket second = ConnectLoopback(m_port);
    ASSERT_TRUE(m_sink->WaitFor(L"Request Recieved from 127.0.0.1.", 5000, 2));
    DWORD result = 1;
    EXPECT_EQ(Noop(L"secret", result), S_OK);
    EXPECT_EQ(result, 0u);
    EXPECT_TRUE(WaitForClose(first.Get(), 3000)) << "the one that waited longest";
    EXPECT_FALSE(WaitForClose(second.Get(), 100));
    EXPECT_TRUE(m_sink->WaitFor(L"Too many client connections; connection from 127.0.0.1 closed. (2)", 2000));
    // Closed to make room is not an error of the exchange.
    EXPECT_EQ(m_sink->Count(L"Error occurred while processing client request"), 0u);
}

TEST_F(AgentServerTest, ExtraConnectionsAreClosedAtOnceWhenEveryPeerProvedItself)
{
    TcpServerLimits limits = QuickLimits();
    limits.receiveTimeoutMs = 30000;
    limits.maxConnections = 2;
    StartServer(L"secret", KeyCodeState::Deciphered, limits);
    m_dispatcher->sleepMs = 3000;
    std::vector<std::thread> busy;
    for (int i = 0; i < 2; ++i) {
        // One at a time, so that the dispatcher's event tells that each is past its key check.
        ResetEvent(m_dispatcher->sleeping.Get());
        busy.emplace_back([this] {
            DWORD result = 0;
            CGVAgentClient client;
            client.SetTimeout(10000);
            if (SUCCEEDED(client.Connect(L"127.0.0.1", m_port, L"secret"))) client.ExecuteCommand(TEST_CMD_SLEEP, result);
        });
        ASSERT_EQ(WaitForSingleObject(m_dispatcher->sleeping.Get(), 5000), WAIT_OBJECT_0);
    }
    ScopedSocket third = ConnectLoopback(m_port);
    ASSERT_TRUE(third.IsValid());
    EXPECT_TRUE(WaitForClose(third.Get(), 2000));
    EXPECT_TRUE(m_sink->WaitFor(L"Too many client connections; connection from 127.0.0.1 closed. (2)", 2000));
    for (auto& t : busy) t.join();
}

TEST_F(AgentServerTest, StopEndsIdleConnectionsAtOnce)
{
    TcpServerLimits limits = QuickLimits();
    limits.receiveTimeoutMs = 60000;
    StartServer(L"secret", KeyCodeState::Deciphered, limits);
    std::vector<ScopedSocket> idle;
    for (int i = 0; i < 5; ++i) idle.push_back(ConnectLoopback(m_port));
    ASSERT_TRUE(m_sink->WaitFor(L"Request Recieved from 127.0.0.1.", 5000, idle.size()));
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(m_server->Stop(), S_OK);
    EXPECT_LT(GetTickCount64() - start, 2000u);
    EXPECT_FALSE(m_server->IsRunning());
    for (auto& s : idle) EXPECT_TRUE(WaitForClose(s.Get(), 2000));
    EXPECT_TRUE(m_sink->WaitFor(HexCode(HRESULT_FROM_WIN32(ERROR_INVALID_FUNCTION)), 2000));
    EXPECT_EQ(m_sink->Count(L"Client thread timedout"), 0u);
    EXPECT_EQ(m_sink->Count(L"] Gavelin Agent stopped."), 1u);
}

TEST_F(AgentServerTest, StopEndsConnectionsHalfwayThroughAPacketAtOnce)
{
    // A peer that sent part of its request holds a receive bounded by what is left of a long time-out; the stop ends
    // it at once all the same, as a stop and not as a failure of the peer.
    TcpServerLimits limits = QuickLimits();
    limits.firstPacketTimeoutMs = 60000;
    StartServer(L"secret", KeyCodeState::Deciphered, limits);
    std::vector<ScopedSocket> halfway;
    AgentPacket request = MakeAgentPacket(PT_REQUEST, CMD_NOOP);
    for (int i = 0; i < 3; ++i) {
        unsigned long seen = CAgentChannel::PartialReceiveCount();
        halfway.push_back(ConnectLoopback(m_port));
        ASSERT_TRUE(SendBytes(halfway.back().Get(), &request, 100));
        ASSERT_TRUE(WaitForPartialReceive(seen, 5000));
    }
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(m_server->Stop(), S_OK);
    EXPECT_LT(GetTickCount64() - start, 2000u);
    for (auto& s : halfway) EXPECT_TRUE(WaitForClose(s.Get(), 2000));
    EXPECT_EQ(m_sink->Count(HexCode(HRESULT_FROM_WIN32(ERROR_INVALID_FUNCTION))), halfway.size());
    EXPECT_EQ(m_sink->Count(L"Client thread timedout"), 0u);
}

TEST_F(AgentServerTest, BurstOfConnectionsIsServedWhole)
{
    // Forty-eight clients released at once: every connection waits in the backlog until it is taken, none is left
    // there for want of a wake-up.
    StartServer(L"secret");
    constexpr int kClients = 48;
    std::vector<HRESULT> results(kClients, E_PENDING);
    RunTogether(kClients, 60000, [&](int i) {
        DWORD result = 1;
        results[i] = Noop(L"secret", result);
        if (SUCCEEDED(results[i]) && result != 0) results[i] = E_UNEXPECTED;
    });
    for (int i = 0; i < kClients; ++i) EXPECT_EQ(results[i], S_OK) << i;
}

TEST_F(AgentServerTest, StopWhileConnectionsArriveEndsTheAcceptThreadEveryTime)
{
    // Stops at every moment of the accept: waiting, just returned, handing a connection to its thread. A stop that
    // the accept thread missed would show as a stop that waits out its bound.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        StartServer(L"secret");
        std::atomic<bool> done{false};
        std::thread clients([&, port = m_port] {
            while (!done) {
                ScopedSocket s = ConnectLoopback(port);
                if (s.IsValid()) SendAgentPacket(s.Get(), MakeAgentPacket(PT_REQUEST, CMD_NOOP));
            }
        });
        Sleep(5 * round);
        ULONGLONG start = GetTickCount64();
        EXPECT_EQ(m_server->Stop(), S_OK);
        EXPECT_LT(GetTickCount64() - start, 2500u);
        done = true;
        clients.join();
        EXPECT_EQ(m_sink->Count(L"Listening socket timedout"), 0u);
        // The port is free again once Stop has returned.
        EXPECT_FALSE(ConnectLoopback(m_port).IsValid());
    }
}

TEST_F(AgentServerTest, StopDoesNotWaitForeverForALongCommand)
{
    // The command runs until the test lets it end, so that what the stop did is read from the server's own account,
    // not from the clock: it waited its time for running connections, gave up on the command (which still runs when
    // the stop returns) and never had to be given up on itself. A load that slows the stop changes none of that.
    TcpServerLimits limits = QuickLimits();
    limits.clientWaitMs = 500;
    StartServer(L"secret", KeyCodeState::Deciphered, limits);
    m_dispatcher->sleepMs = 30000;
    HRESULT answered = E_PENDING;
    DWORD result = 1;
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        CGVAgentClient client;
        client.SetTimeout(30000);
        answered = client.Connect(L"127.0.0.1", m_port, L"secret");
        if (SUCCEEDED(answered)) answered = client.ExecuteCommand(TEST_CMD_SLEEP, result);
        returned = true;
    });
    ASSERT_EQ(WaitForSingleObject(m_dispatcher->sleeping.Get(), 5000), WAIT_OBJECT_0);
    EXPECT_EQ(m_server->Stop(), S_OK);
    EXPECT_FALSE(returned) << "the stop waited for the command";
    EXPECT_EQ(m_sink->Count(L"Client thread timedout. (500 sec)"), 1u);
    EXPECT_EQ(m_sink->Count(L"Listening socket timedout"), 0u);
    EXPECT_FALSE(m_server->IsRunning());
    SetEvent(m_dispatcher->release.Get());
    caller.join();
    // The command that was running still sends its result.
    EXPECT_EQ(answered, S_OK);
    EXPECT_EQ(result, 0u);
}

TEST_F(AgentServerTest, StartFailures)
{
    StartServer();
    EXPECT_EQ(m_server->Start(), E_FAIL) << "second start";

    // The port of the running server is in use.
    CGVAgentSvrConfig config;
    config.Port = m_port;
    config.BindAddress = L"127.0.0.1";
    config.KeyState = KeyCodeState::Deciphered;
    CGVAgentServer second(config, m_dispatcher);
    EXPECT_EQ(second.Start(), HRESULT_FROM_WIN32(WSAEADDRINUSE));
    EXPECT_FALSE(second.IsRunning());
    EXPECT_EQ(m_sink->Count(L"bind() error. (0x00002740)"), 1u);

    config.Port = 0;
    config.BindAddress = L"not an address";
    CGVAgentServer third(config, m_dispatcher);
    EXPECT_TRUE(FAILED(third.Start()));
    EXPECT_FALSE(third.IsRunning());
}

TEST_F(AgentServerTest, LogsStartRequestAndStop)
{
    StartServer();
    DWORD result = 0;
    ASSERT_EQ(Noop(L"secret", result), S_OK);
    m_server->Stop();
    EXPECT_EQ(m_sink->Count(Format(L"Gavelin Agent started on port %u.", m_port)), 1u);
    EXPECT_EQ(m_sink->Count(L"接続要求を受信しました。\n\n[Thread ID: 0x"), 1u);
    EXPECT_EQ(m_sink->Count(L"] Request Recieved from 127.0.0.1."), 1u);
    EXPECT_EQ(m_sink->Count(L"Gavelin Agent サーバを停止しました。"), 1u);
    for (const auto& event : m_sink->Events()) {
        EXPECT_EQ(event.source, L"GVAGENTSVC");
        EXPECT_EQ(event.type, EVENTLOG_INFORMATION_TYPE);
        EXPECT_EQ(event.eventId, 0x40000000u);
    }
}

} // namespace
