// Runs only inside the network namespace that run-in-netns.sh makes, with a wineserver of its own in there:
//   127.213.0.0/24 is routed to the loopback device but holds no address, so echoes to it go unanswered;
//   behind a tun device a router stand-in answers echoes to 192.0.2.2 with "destination host unreachable" and echoes
//   to 192.0.2.4 with an echo reply.
#include "net/SimplePing.h"

#include <gtest/gtest.h>

#include <winsock2.h>
#include <ipexport.h>
#include <icmpapi.h>

#include <cstdlib>
#include <vector>

namespace {

class PingInNamespace : public testing::Test {
protected:
    void SetUp() override
    {
        const char* marker = getenv("GAVELIN_NETNS");
        ASSERT_TRUE(marker && *marker == '1') << "run through run-in-netns.sh";
        ASSERT_TRUE(m_ping.Load());
    }
    CSimplePing m_ping;
};

TEST_F(PingInNamespace, LoopbackIsOn)
{
    EXPECT_TRUE(m_ping.Ping(0x7F000001, 2000)) << m_ping.LastError();
}

TEST_F(PingInNamespace, HostBehindTheRouterIsOn)
{
    EXPECT_TRUE(m_ping.Ping(0xC0000204, 2000)) << m_ping.LastError();
}

TEST_F(PingInNamespace, SilentHostIsOff)
{
    EXPECT_FALSE(m_ping.Ping(0x7FD50002, 1000));
    EXPECT_NE(m_ping.LastError(), static_cast<DWORD>(IP_SUCCESS));
}

// The echo does get a reply here, but it says "destination host unreachable": counting every reply as an answer would
// call such a host on.
TEST_F(PingInNamespace, UnreachableAnswerIsNoSignOfTheHost)
{
    HANDLE icmp = IcmpCreateFile();
    ASSERT_NE(icmp, INVALID_HANDLE_VALUE);
    char data[32] = {};
    std::vector<BYTE> reply(1024);
    DWORD replies = IcmpSendEcho(icmp, htonl(0xC0000202), data, sizeof(data), nullptr, reply.data(),
                                 static_cast<DWORD>(reply.size()), 1000);
    IcmpCloseHandle(icmp);
    ASSERT_EQ(replies, 1u) << "the namespace no longer answers with an unreachable reply";
    EXPECT_EQ(reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data())->Status,
              static_cast<ULONG>(IP_DEST_HOST_UNREACHABLE));

    EXPECT_FALSE(m_ping.Ping(0xC0000202, 1000));
    EXPECT_EQ(m_ping.LastError(), static_cast<DWORD>(IP_DEST_HOST_UNREACHABLE));
}

} // namespace
