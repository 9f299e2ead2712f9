// The direct sender's real broadcasts, and the relay sender end to end with the relay service program, in a network
// namespace that run-in-netns.sh makes: every datagram stays inside it.

#include "SenderTestSupport.h"

#include "support/LoopbackPeer.h"
#include "support/RelayServiceProcess.h"

#include "base/MagicPacket.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <mswsock.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr DWORD kInterfaceAddress = 0x0AD60001;  // 10.214.0.1
constexpr DWORD kSubnetBroadcast = 0x0AD600FF;   // 10.214.0.255

class SenderInNamespaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("GAVELIN_NETNS")) GTEST_SKIP() << "runs only inside the namespace of run-in-netns.sh";
    }
    static HRESULT Send(CMagicPacketSender* sender, DWORD broadcast, const std::wstring& options)
    {
        const SenderTarget target = MakeTarget(broadcast);
        PluginRequest request = {sizeof(PluginRequest)};
        return sender->SendPacket(&target, options.c_str(), &request);
    }

    WinsockInit m_winsock;
    ShippedSenders m_senders;
};

// A UDP socket on every address of the namespace that reports where each datagram was sent to.
class CDestinationListener {
public:
    explicit CDestinationListener(USHORT port) : m_socket(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP))
    {
        DWORD on = 1;
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = htons(port);
        GUID id = WSAID_WSARECVMSG;
        DWORD bytes = 0;
        m_ready = setsockopt(m_socket.Get(), IPPROTO_IP, IP_PKTINFO, reinterpret_cast<const char*>(&on), sizeof(on)) == 0 &&
                  bind(m_socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof(local)) == 0 &&
                  WSAIoctl(m_socket.Get(), SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof(id), &m_receive,
                           sizeof(m_receive), &bytes, nullptr, nullptr) == 0;
    }
    bool Ready() const { return m_ready; }
    // The datagram's size, its sender and its destination (host order), or -1 when none came within the time-out.
    int Receive(BYTE* buffer, int length, DWORD timeoutMs, DWORD& from, DWORD& to)
    {
        if (!WaitReadable(m_socket.Get(), timeoutMs)) return -1;
        sockaddr_in source = {};
        char control[WSA_CMSG_SPACE(sizeof(IN_PKTINFO))] = {};
        WSABUF data = {static_cast<ULONG>(length), reinterpret_cast<char*>(buffer)};
        WSAMSG message = {};
        message.name = reinterpret_cast<sockaddr*>(&source);
        message.namelen = sizeof(source);
        message.lpBuffers = &data;
        message.dwBufferCount = 1;
        message.Control = {sizeof(control), control};
        DWORD received = 0;
        if (m_receive(m_socket.Get(), &message, &received, nullptr, nullptr) != 0) return -1;
        from = ntohl(source.sin_addr.s_addr);
        to = 0;
        for (WSACMSGHDR* header = WSA_CMSG_FIRSTHDR(&message); header; header = WSA_CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
                to = ntohl(reinterpret_cast<IN_PKTINFO*>(WSA_CMSG_DATA(header))->ipi_addr.s_addr);
            }
        }
        return static_cast<int>(received);
    }

private:
    ScopedSocket m_socket;
    LPFN_WSARECVMSG m_receive = nullptr;
    bool m_ready = false;
};

bool IsMagicPacketOfTestMac(const BYTE* bytes)
{
    const MagicPacket expected = BuildMagicPacket(kTestMac);
    return std::equal(expected.begin(), expected.end(), bytes);
}

TEST_F(SenderInNamespaceTest, DirectSenderBroadcastsToTheHostsSubnetOrTheLimitedBroadcast)
{
    CMagicPacketSender* sender = m_senders.Get(kDirectHopId);
    ASSERT_NE(sender, nullptr);
    struct Case {
        const char* what;
        DWORD broadcast;    // the target's BroadcastAddress
        std::wstring options;
        USHORT port;
        DWORD destination;     // where the datagram must be sent to
    } cases[] = {
        {"no broadcast address, default port 9: the limited broadcast", 0, L"", 9, INADDR_BROADCAST},
        {"the subnet's broadcast address", kSubnetBroadcast, L"PORT=40009", 40009, kSubnetBroadcast},
    };
    for (const auto& c : cases) {
        CDestinationListener listener(c.port);
        ASSERT_TRUE(listener.Ready()) << c.what;
        ASSERT_EQ(Send(sender, c.broadcast, c.options), S_OK) << c.what;

        BYTE datagram[512] = {};
        DWORD from = 0;
        DWORD to = 0;
        ASSERT_EQ(listener.Receive(datagram, sizeof(datagram), 5000, from, to), 102) << c.what;
        EXPECT_TRUE(IsMagicPacketOfTestMac(datagram)) << c.what;
        EXPECT_EQ(from, kInterfaceAddress) << c.what;
        EXPECT_EQ(to, c.destination) << c.what;
        EXPECT_EQ(listener.Receive(datagram, sizeof(datagram), 0, from, to), -1) << "one datagram per send";
    }
}

TEST_F(SenderInNamespaceTest, RelaySenderThroughTheRelayService)
{
    CMagicPacketSender* sender = m_senders.Get(kRelayHopId);
    ASSERT_NE(sender, nullptr);
    CLoopbackDatagramListener listener;
    ASSERT_NE(listener.Port(), 0);
    CRelayServiceProcess relay(listener.Port());
    ASSERT_TRUE(relay.Started());
    ASSERT_TRUE(relay.WaitUntilListening());

    // The relay's host by loopback and by the namespace's interface address; its port is the default.
    for (const wchar_t* host : {L"127.0.0.1", L"10.214.0.1"}) {
        ASSERT_EQ(Send(sender, 0, Format(L"HOSTNAME=%ls", host)), S_OK) << testing::PrintToString(std::wstring(host));
        BYTE datagram[512] = {};
        ASSERT_EQ(listener.Receive(datagram, sizeof(datagram), 10000), 102) << testing::PrintToString(std::wstring(host));
        EXPECT_TRUE(IsMagicPacketOfTestMac(datagram));
    }
}

} // namespace
