// The general page's MAC query (FindHostMac on the page's table of queries) with the platform's node-status query,
// against a host answering on port 137 of a loopback address inside a network namespace of its own
// (tools/run-in-netns.sh): the port is the whole machine's, and no query may leave it. ARP and the NetBIOS adapter
// call, which have no answer on this platform, are told to fail, so the answer can only come from the node status.
#include "dialogs/HostSheetRules.h"

#include "net/NodeStatusQuery.h"
#include "net/NodeStatusReplies.h"
#include "testing/MacQueryStubs.h"

#include "base/ScopedSocket.h"
#include "base/SystemInfo.h"

#include <gtest/gtest.h>

#include <thread>

using namespace nbstat_test;
using namespace MacQueryStubs;

namespace {

constexpr DWORD kHost = 0x7F000001;  // 127.0.0.1

const MacQueryTable kQueries = {NoArp, QueryNodeStatusMac, NoAdapter, IsVistaOrLater};

// The host: answers the one query it gets with its recorded reply, or stays silent.
class Host {
public:
    explicit Host(bool answers)
    {
        m_socket.Reset(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        local.sin_port = htons(137);
        local.sin_addr.s_addr = htonl(kHost);
        m_bound = bind(m_socket.Get(), reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0;
        if (!m_bound) return;
        m_thread = std::thread([this, answers] {
            DWORD waitMs = 10000;
            setsockopt(m_socket.Get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&waitMs), sizeof(waitMs));
            BYTE request[512];
            sockaddr_in from = {};
            int fromLength = sizeof(from);
            const int n = recvfrom(m_socket.Get(), reinterpret_cast<char*>(request), sizeof(request), 0,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n < 2 || !answers) return;
            const Bytes reply = MakeReply(static_cast<WORD>(request[0] << 8 | request[1]));
            sendto(m_socket.Get(), reinterpret_cast<const char*>(reply.data()), static_cast<int>(reply.size()), 0,
                   reinterpret_cast<const sockaddr*>(&from), sizeof(from));
        });
    }
    ~Host()
    {
        if (m_thread.joinable()) m_thread.join();
    }
    bool IsBound() const { return m_bound; }

private:
    ScopedSocket m_socket;
    bool m_bound = false;
    std::thread m_thread;
};

}  // namespace

TEST(HostMacInNamespace, TheNodeStatusAnswerIsTheMacAndSilenceIsNone)
{
    WinsockInit winsock;
    ASSERT_EQ(0, winsock.Error());
    {
        Host host(true);
        ASSERT_TRUE(host.IsBound()) << WSAGetLastError();
        BYTE mac[6] = {};
        EXPECT_TRUE(FindHostMac(kQueries, true, kHost, L"pc05", mac));
        EXPECT_EQ(Mac(kMac), Mac(mac));
    }
    {
        Host host(false);
        ASSERT_TRUE(host.IsBound()) << WSAGetLastError();
        BYTE mac[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_FALSE(FindHostMac(kQueries, true, kHost, L"pc05", mac));
        EXPECT_EQ(Bytes(6, 9), Mac(mac));
    }
}
