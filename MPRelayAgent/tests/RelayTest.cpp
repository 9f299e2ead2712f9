// The relay service's server on 127.0.0.1, with its broadcasts going to a UDP listener on 127.0.0.1 that the settings
// name in place of the real broadcast address.

#include "protocol/AgentChannel.h"
#include "protocol/AgentPacket.h"
#include "relay/MPRelayAgent.h"
#include "relay/RelayMagicPacket.h"
#include "service/ServiceLog.h"
#include "support/LoopbackPeer.h"
#include "support/RecordingEventSink.h"
#include "support/ResetFlood.h"
#include "support/ScratchMachineRegistry.h"

#include "base/RegKeyEx.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <atomic>
#include <memory>
#include <thread>

namespace {

// Six distinct bytes, so a datagram with shifted or swapped bytes would not compare equal to the
// built packet.
constexpr BYTE kMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

// A vector copy can be spoiled byte by byte and compared directly with the received datagrams,
// which are vectors too.
std::vector<BYTE> PacketBytes(const BYTE (&mac)[6])
{
    MagicPacket packet = BuildMagicPacket(mac);
    return std::vector<BYTE>(packet.begin(), packet.end());
}

TEST(MagicPacketTest, SixBytesFFThenTheMacSixteenTimes)
{
    MagicPacket packet = BuildMagicPacket(kMac);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(packet[i], 0xFF);
    // Group g starts at 6 + 6g, so the sixteenth group (g = 15) fills bytes 96 to 101, the last of
    // the 102.
    for (size_t group = 0; group < 16; ++group) {
        EXPECT_EQ(memcmp(packet.data() + 6 + group * 6, kMac, 6), 0) << group;
    }
}

TEST(MagicPacketTest, BroadcastAddressIsParsedIntoNetworkOrder)
{
    // inet_addr returns network order, so the four bytes in memory read like the dotted text from
    // left to right. The empty text, a word and an octet of 300 are all rejected and give
    // INADDR_NONE, whose bytes are all 255.
    struct Case {
        const wchar_t* text;
        BYTE wire[4];
    } cases[] = {
        {L"192.168.10.255", {192, 168, 10, 255}},
        {L"127.0.0.1", {127, 0, 0, 1}},
        {L"255.255.255.255", {255, 255, 255, 255}},
        {L"", {255, 255, 255, 255}},          // no address: the limited broadcast
        {L"subnet", {255, 255, 255, 255}},
        {L"10.0.0.300", {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        ULONG address = ParseBroadcastAddress(c.text);
        EXPECT_EQ(memcmp(&address, c.wire, 4), 0) << testing::PrintToString(std::wstring(c.text));
    }
}

class RelayServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Logging is set before the relay starts, so the sink holds the start message under the
        // GVRELAYSVC source.
        ServiceLogSettings log;
        log.logLevel = 0;
        log.eventSource = L"GVRELAYSVC";
        ConfigureServiceLog(log);
        StartRelay(m_listener.Port());
    }
    void TearDown() override
    {
        // The relay is stopped while this test's log settings still hold. Fault injection and the
        // log then return to their defaults for the next test.
        if (m_relay) m_relay->Stop();
        TcpServerFaultInjector::Clear();
        ConfigureServiceLog(ServiceLogSettings());
    }

    void StartRelay(DWORD udpPort)
    {
        // A second call stops the running relay first, so only one server accepts connections.
        if (m_relay) m_relay->Stop();
        CMPRelayAgentConfig config;
        // Port 0 lets the system pick a free TCP port, which is read back through ListeningPort.
        config.Port = 0;
        config.BindAddress = L"127.0.0.1";
        config.BroadcastAddress = L"127.0.0.1";  // never the real broadcast in tests
        config.MagicPacketPort = udpPort;
        m_relay = std::make_unique<CMPRelayAgent>(config);
        TcpServerLimits limits;
        limits.receiveTimeoutMs = 1500;
        // 1500 ms for the first packet keeps the silent-client case well inside the 3000 ms that
        // its log wait allows.
        limits.firstPacketTimeoutMs = 1500;
        m_relay->SetLimits(limits);
        ASSERT_EQ(m_relay->Start(), S_OK);
        m_port = m_relay->ListeningPort();
    }

    // Runs `client` on a connection to the relay and waits until the relay has closed it; the relay answers nothing.
    void Exchange(const std::function<void(SOCKET)>& client)
    {
        ScopedSocket s = ConnectLoopback(m_port);
        ASSERT_TRUE(s.IsValid());
        BOOL noDelay = TRUE;
        // With Nagle off, small writes such as the two 51-byte halves leave at once instead of
        // being held back to merge.
        setsockopt(s.Get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
        client(s.Get());
        char answer[16];
        // Zero or below is accepted, since any positive count would mean the relay wrote something
        // back.
        EXPECT_LE(ReceiveBytes(s.Get(), answer, sizeof(answer), 5000), 0) << "the relay sends nothing back";
    }

    // The datagrams that reach the listener within a short while.
    std::vector<std::vector<BYTE>> Broadcasts(DWORD waitMs = 500)
    {
        std::vector<std::vector<BYTE>> datagrams;
        // Collects datagrams until one wait of waitMs passes with none, so an empty result means
        // nothing arrived within waitMs.
        for (;;) {
            std::vector<BYTE> buffer(1024);
            int n = m_listener.Receive(buffer.data(), static_cast<int>(buffer.size()), waitMs);
            if (n < 0) break;
            buffer.resize(n);
            datagrams.push_back(buffer);
        }
        return datagrams;
    }

    // Declared first, so Winsock is up before the listener and relay are built, and members are
    // destroyed in reverse order.
    WinsockInit m_winsock;
    ScopedRecordingSink m_sink;
    CLoopbackDatagramListener m_listener;
    // Destroyed before the listener, and the CMPRelayAgent destructor stops the server.
    std::unique_ptr<CMPRelayAgent> m_relay;
    // The TCP port of the running relay, 0 until StartRelay has succeeded.
    USHORT m_port = 0;
};

TEST_F(RelayServerTest, ValidPacketIsBroadcastOnce)
{
    std::vector<BYTE> packet = PacketBytes(kMac);
    Exchange([&](SOCKET s) { SendBytes(s, packet.data(), 102); });
    auto datagrams = Broadcasts();
    // Exactly one datagram, so a repeated send of the same packet would fail here.
    ASSERT_EQ(datagrams.size(), 1u);
    EXPECT_EQ(datagrams[0], packet);
    // The server logs no processing error for a packet it relays.
    EXPECT_EQ(m_sink->Count(L"Error occurred"), 0u);
}

TEST_F(RelayServerTest, EveryPacketLeavesFromTheOneBroadcastSocket)
{
    // One socket made at the start serves every packet, from every connection thread.
    std::vector<BYTE> packet = PacketBytes(kMac);
    std::vector<USHORT> ports;
    for (int i = 0; i < 3; ++i) {
        Exchange([&](SOCKET s) { SendBytes(s, packet.data(), 102); });
        std::vector<BYTE> buffer(1024);
        sockaddr_in sender = {};
        // A datagram's sender port is the local port of the socket it left from.
        ASSERT_EQ(m_listener.Receive(buffer.data(), static_cast<int>(buffer.size()), 2000, &sender), 102);
        ports.push_back(ntohs(sender.sin_port));
    }
    EXPECT_NE(ports[0], 0);
    // Equal ports over three connections show that the socket opened at start was used each time,
    // not a new socket per packet.
    EXPECT_EQ(ports[1], ports[0]);
    EXPECT_EQ(ports[2], ports[0]);
}

TEST_F(RelayServerTest, InvalidPacketsAreRefusedWithoutBroadcast)
{
    struct Case {
        const char* name;
        void (*spoil)(std::vector<BYTE>&);
        size_t bytes;
        HRESULT logged;
    } cases[] = {
        {"16th group differs in its last byte", [](std::vector<BYTE>& p) { p[101] ^= 1; }, 102, AGENT_E_HEADER_SIZE},
        {"no sync bytes", [](std::vector<BYTE>& p) { p[0] = 0xFE; }, 102, AGENT_E_HEADER_SIZE},
        {"101 bytes, then closed", [](std::vector<BYTE>&) {}, 101, AGENT_E_HEADER_SIZE},
        {"nothing, then closed", [](std::vector<BYTE>&) {}, 0, AGENT_E_HEADER_SIZE},
    };
    for (const Case& c : cases) {
        // Clearing the sink keeps a line from the previous case from satisfying this case's wait.
        m_sink->Clear();
        std::vector<BYTE> packet = PacketBytes(kMac);
        c.spoil(packet);
        Exchange([&](SOCKET s) {
            SendBytes(s, packet.data(), static_cast<int>(c.bytes));
            // Closing the send side makes the relay's read end at once instead of at the
            // first-packet time-out.
            shutdown(s, SD_SEND);
        });
        // The server's failure line carries the code in the form (0x%08X), so the wait matches
        // that part.
        EXPECT_TRUE(m_sink->WaitFor(Format(L"(0x%08X)", static_cast<unsigned>(c.logged)), 3000)) << c.name;
        EXPECT_TRUE(Broadcasts(300).empty()) << c.name;
    }
}

TEST_F(RelayServerTest, PacketInTwoSegmentsIsRelayed)
{
    // Remote subnets are where a packet arrives in pieces; the relay waits for the rest.
    std::vector<BYTE> packet = PacketBytes(kMac);
    const unsigned long seen = CAgentChannel::PartialReceiveCount();
    // 51 + 51 = 102. The counter is read before connecting, so the wait shows that the first 51
    // bytes were taken by a read of their own before the rest was sent.
    Exchange([&](SOCKET s) {
        SendBytes(s, packet.data(), 51);
        EXPECT_TRUE(WaitForPartialReceive(seen, 5000)) << "the first half is taken on its own";
        SendBytes(s, packet.data() + 51, 51);
    });
    auto datagrams = Broadcasts();
    ASSERT_EQ(datagrams.size(), 1u);
    EXPECT_EQ(datagrams[0], packet);
}

TEST_F(RelayServerTest, ExtraByteAfterThePacketIsIgnored)
{
    std::vector<BYTE> packet = PacketBytes(kMac);
    std::vector<BYTE> sent = packet;
    sent.push_back(0xAB);
    // The relay reads exactly 102 bytes, so the broadcast matches the packet without the trailing
    // 0xAB.
    Exchange([&](SOCKET s) { SendBytes(s, sent.data(), 103); });
    auto datagrams = Broadcasts();
    ASSERT_EQ(datagrams.size(), 1u);
    EXPECT_EQ(datagrams[0], packet);
}

TEST_F(RelayServerTest, SilentClientIsDroppedAtTheTimeOut)
{
    // Nothing is sent, so after the 1500 ms first-packet limit the receive fails with
    // WSAETIMEDOUT, logged as its HRESULT.
    Exchange([](SOCKET) {});
    EXPECT_TRUE(m_sink->WaitFor(Format(L"(0x%08X)", static_cast<unsigned>(HRESULT_FROM_WIN32(WSAETIMEDOUT))), 3000));
    EXPECT_TRUE(Broadcasts(300).empty());
}

TEST_F(RelayServerTest, ManyClientsAtOnceAreAllServed)
{
    // Connections that arrive while the accept thread is busy must not be left in the backlog.
    std::vector<BYTE> packet = PacketBytes(kMac);
    std::atomic<int> served{0}, stuck{0};
    std::vector<std::thread> clients;
    // 16 threads times 40 connections gives 640.
    for (int t = 0; t < 16; ++t) {
        clients.emplace_back([&] {
            for (int i = 0; i < 40; ++i) {
                ScopedSocket s = ConnectLoopback(m_port);
                if (!s.IsValid() || !SendBytes(s.Get(), packet.data(), 102)) {
                    ++stuck;
                    continue;
                }
                // A connection counts as served only when the relay closes it within 10 s. Failed
                // connects, failed sends and closes that never came all count as stuck.
                if (WaitForClose(s.Get(), 10000)) {
                    ++served;
                } else {
                    ++stuck;
                }
            }
        });
    }
    for (auto& client : clients) client.join();
    EXPECT_EQ(stuck, 0);
    EXPECT_EQ(served, 640);
    // Every served connection must yield exactly one broadcast.
    EXPECT_EQ(Broadcasts().size(), 640u);
}

TEST_F(RelayServerTest, PeersThatConnectAndResetDoNotHoldRelayedPackets)
{
    // As for the agent: connections reset while they wait in the backlog end there, without a pause of the accepts
    // that would hold every packet behind them. The first resets wait in the backlog while the accepts are held; the
    // flood (bounded in peers and time) goes on while packets are relayed, each of which must be broadcast within
    // what the test gives one datagram anyway.
    m_relay->Stop();  // so that only the new server's accept thread can take the hold
    // The restart is passed in as a callback that returns the new port. A result of 0 fails the
    // test.
    ASSERT_NE(StartWithResetsInBacklog([this] { StartRelay(m_listener.Port()); return m_port; }, 20), 0);
    CResetFlood flood(m_port, 5000, 30000);
    std::vector<BYTE> packet = PacketBytes(kMac);
    for (int i = 0; i < 10; ++i) {
        ScopedSocket s = ConnectLoopback(m_port);
        ASSERT_TRUE(s.IsValid());
        ASSERT_TRUE(SendBytes(s.Get(), packet.data(), 102));
        // The client resets its end right after sending, yet the packet must still reach the
        // listener within 5000 ms.
        s.Reset();
        std::vector<BYTE> buffer(1024);
        EXPECT_EQ(m_listener.Receive(buffer.data(), static_cast<int>(buffer.size()), 5000), 102) << i;
    }
    flood.Stop();
    // At least one flood peer must have connected, or no resets were exercised.
    EXPECT_GT(flood.Peers(), 0u);
    ExpectResetsDroppedWithoutPause(m_relay->AcceptCounts(), *m_sink);
}

TEST_F(RelayServerTest, FailedBroadcastIsLoggedWithTheSocketError)
{
    StartRelay(0);  // no datagram can go to port 0
    std::vector<BYTE> packet = PacketBytes(kMac);
    Exchange([&](SOCKET s) { SendBytes(s, packet.data(), 102); });
    EXPECT_TRUE(m_sink->WaitFor(L"] sendto() error. (0x80072726)", 3000));  // WSAEINVAL
    // One failure gives two lines: the relay logs the socket error, and the server logs the code
    // that RelayMagicPacket returned in its place.
    EXPECT_TRUE(m_sink->WaitFor(L"] Error occurred while processing client request. (0x8007F231)", 3000));
}

TEST_F(RelayServerTest, LogsHaveNoLocalizedPart)
{
    // The port is read before Stop, whose stopped message must be the last event.
    USHORT port = m_port;
    m_relay->Stop();
    auto events = m_sink->Events();
    ASSERT_GE(events.size(), 2u);
    // The first event, the start message, is expected to begin with two line breaks and to carry
    // this relay's port.
    EXPECT_EQ(events.front().text.substr(0, 2), L"\n\n");
    EXPECT_NE(events.front().text.find(Format(L"] Varud Ozurer Uvave Rodur started on port %u", port)),
              std::wstring::npos);
    EXPECT_EQ(events.front().source, L"GVRELAYSVC");
    EXPECT_NE(events.back().text.find(L"] Varud Ozurer Uvave Rodur stopped."), std::wstring::npos);
}

class RelaySettingsTest : public testing::Test {
protected:
    ScratchMachineRegistry m_machine;
};

TEST_F(RelaySettingsTest, EveryValuePresentIsRead)
{
    // Load is called rather than Instance, because Instance would keep its first values for the
    // whole process. The Settings key does not exist yet, so every value is a default.
    CMPRelayAgentConfig defaults = CMPRelayAgentConfig::Load();
    EXPECT_EQ(defaults.Port, 8109u);
    EXPECT_EQ(defaults.MagicPacketPort, 8019u);
    EXPECT_EQ(defaults.BroadcastAddress, L"255.255.255.255");
    EXPECT_EQ(defaults.LogLevel, 3u);

    CRegKeyEx key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kRelaySettingsKey), ERROR_SUCCESS);
    key.SetDWORD(L"Port", 9109);
    key.SetDWORD(L"MagicPacketPort", 0x10009);  // the low 16 bits: 9
    key.SetString(L"BroadcastAddress", L"192.168.10.255");
    key.SetString(L"LogFile", L"C:\\relay.log");
    CMPRelayAgentConfig config = CMPRelayAgentConfig::Load();
    // 9109 fits in 16 bits and comes back unchanged.
    EXPECT_EQ(config.TcpPort(), 9109);
    EXPECT_EQ(config.UdpPort(), 9);
    EXPECT_EQ(config.BroadcastAddress, L"192.168.10.255");
    EXPECT_EQ(config.LogFile, L"C:\\relay.log");
    // LogLevel and BindAddress were never written, so they keep their defaults of 3 and empty.
    EXPECT_EQ(config.LogLevel, 3u);
    EXPECT_EQ(config.BindAddress, L"");
}

} // namespace
