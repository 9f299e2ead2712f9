// The relay and the agent with their default settings (ports 8109, 8019 and 8147, broadcast 255.255.255.255), in a
// network namespace that run-in-netns.sh makes: the broadcasts reach this namespace's own listener and nothing else.

#include "agent/GVAgentServer.h"
#include "GavelinModule/GVAgentClient.h"
#include "protocol/AgentCommands.h"
#include "relay/MPRelayAgent.h"
#include "relay/RelayMagicPacket.h"
#include "support/LoopbackPeer.h"
#include "support/TestCommandDispatcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

class RelayInNamespaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("GAVELIN_NETNS")) GTEST_SKIP() << "runs only inside the namespace of run-in-netns.sh";
    }
    WinsockInit m_winsock;
};

// A UDP socket on every address of the namespace at the relay's default broadcast port.
class CBroadcastListener {
public:
    CBroadcastListener() : m_socket(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP))
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(kRelayDefaultMagicPacketPort);
        m_bound = bind(m_socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    bool Bound() const { return m_bound; }
    // The datagram and where it was sent from; -1 when none came.
    int Receive(BYTE* buffer, int length, sockaddr_in& from)
    {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_socket.Get(), &readable);
        timeval timeout = {5, 0};
        if (select(0, &readable, nullptr, nullptr, &timeout) != 1) return -1;
        int fromLength = sizeof(from);
        return recvfrom(m_socket.Get(), reinterpret_cast<char*>(buffer), length, 0, reinterpret_cast<sockaddr*>(&from),
                        &fromLength);
    }

private:
    ScopedSocket m_socket;
    bool m_bound = false;
};

TEST_F(RelayInNamespaceTest, DefaultSettingsRelayToTheBroadcast)
{
    CBroadcastListener listener;
    ASSERT_TRUE(listener.Bound());
    const BYTE mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    MagicPacket packet = BuildMagicPacket(mac);
    // The default limited broadcast, and a directed broadcast of the namespace's subnet.
    for (const wchar_t* broadcast : {L"255.255.255.255", L"10.213.0.255"}) {
        CMPRelayAgentConfig config;
        config.BroadcastAddress = broadcast;
        CMPRelayAgent relay(config);
        ASSERT_EQ(relay.Start(), S_OK);
        EXPECT_EQ(relay.ListeningPort(), kRelayDefaultPort);
        ScopedSocket client = ConnectLoopback(kRelayDefaultPort);
        ASSERT_TRUE(client.IsValid());
        ASSERT_TRUE(SendBytes(client.Get(), packet.data(), static_cast<int>(packet.size())));
        EXPECT_TRUE(WaitForClose(client.Get(), 5000));

        BYTE datagram[256];
        sockaddr_in from = {};
        ASSERT_EQ(listener.Receive(datagram, sizeof(datagram), from), 102) << testing::PrintToString(std::wstring(broadcast));
        EXPECT_EQ(memcmp(datagram, packet.data(), 102), 0);
        EXPECT_EQ(ntohl(from.sin_addr.s_addr), 0x0AD50001u) << "sent from the namespace's own interface";
        relay.Stop();
    }
}

TEST_F(RelayInNamespaceTest, AgentAnswersOnItsDefaultPort)
{
    CGVAgentSvrConfig config;  // every default: port 8147, any address, the empty key code
    CGVAgentServer server(config, std::make_shared<CTestCommandDispatcher>());
    ASSERT_EQ(server.Start(), S_OK);
    EXPECT_EQ(server.ListeningPort(), kAgentDefaultPort);
    for (const wchar_t* address : {L"127.0.0.1", L"10.213.0.1"}) {
        CGVAgentClient client;
        ASSERT_EQ(client.Connect(address, kAgentDefaultPort, L""), S_OK);
        DWORD result = 1;
        EXPECT_EQ(client.ExecuteCommand(CMD_NOOP, result), S_OK);
        EXPECT_EQ(result, 0u);
    }
}

} // namespace
