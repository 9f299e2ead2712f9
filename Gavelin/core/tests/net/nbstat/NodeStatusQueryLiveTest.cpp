#include "net/NodeStatusQuery.h"

#include "net/NodeStatusReplies.h"

#include "base/ScopedSocket.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace nbstat_test;

constexpr DWORD kLoopback = 0x7F000001;
constexpr DWORD kOtherLoopback = 0x7F000002;
// Another tree's live tests hold the port for a few seconds each.
constexpr ULONGLONG kPortWaitMs = 60000;

ScopedSocket BindUdp(DWORD address, WORD port)
{
    ScopedSocket s(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(address);
    if (bind(s.Get(), reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) return ScopedSocket();
    return s;
}

void SendTo(SOCKET s, const Bytes& data, const sockaddr_in& to)
{
    sendto(s, reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()), 0,
           reinterpret_cast<const sockaddr*>(&to), sizeof(to));
}

bool ReceiveFrom(SOCKET s, Bytes& data, sockaddr_in& from, DWORD waitMs)
{
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&waitMs), sizeof(waitMs));
    BYTE buffer[1024];
    int fromLength = sizeof(from);
    int n = recvfrom(s, reinterpret_cast<char*>(buffer), sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from),
                     &fromLength);
    if (n <= 0) return false;
    data.assign(buffer, buffer + n);
    return true;
}

WORD TransactionId(const Bytes& request) { return static_cast<WORD>((request[0] << 8) | request[1]); }

// The queried host: a name service stand-in on port 137 of a loopback address. Port 137 is fixed, so this program
// runs serially, and waits its turn while the test run of another build tree holds the port.
class NodeStatusQueryLive : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_winsock.Error(), 0);
        // Linux gives a port below 1024 to root alone: for another user the bind fails with WSAEACCES, which no wait
        // ends (a port that another tree's test holds fails with WSAEADDRINUSE).
        if (!BindUdp(kLoopback, 137).IsValid() && WSAGetLastError() == WSAEACCES) {
            GTEST_SKIP() << "port 137 is root's alone on this machine";
        }
    }

    // Queries `target` while a responder bound there gets the request and its sender and sends what it likes.
    template <typename Answer>
    HRESULT Query(DWORD target, BYTE mac[6], Answer answer)
    {
        ScopedSocket responder = BindUdp(target, 137);
        for (const ULONGLONG start = GetTickCount64(); !responder.IsValid() && GetTickCount64() - start < kPortWaitMs;) {
            Sleep(100);
            responder = BindUdp(target, 137);
        }
        if (!responder.IsValid()) {
            ADD_FAILURE() << "port 137 of the loopback address is taken: " << WSAGetLastError();
            return E_UNEXPECTED;
        }
        HRESULT hr = E_UNEXPECTED;
        std::thread query([&] { hr = QueryNodeStatusMac(target, mac); });
        Bytes request;
        sockaddr_in from = {};
        if (ReceiveFrom(responder.Get(), request, from, 10000)) {
            EXPECT_EQ(request.size(), kNodeStatusRequestSize);
            if (request.size() >= 2) answer(responder.Get(), request, from);
        } else {
            ADD_FAILURE() << "no request reached the responder";
        }
        query.join();
        return hr;
    }

    WinsockInit m_winsock;
};

TEST_F(NodeStatusQueryLive, ValidReplyGivesTheMac)
{
    BYTE mac[6] = {};
    HRESULT hr = Query(kLoopback, mac, [](SOCKET s, const Bytes& request, const sockaddr_in& from) {
        SendTo(s, MakeReply(TransactionId(request)), from);
    });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Mac(mac), Mac(kMac));
}

TEST_F(NodeStatusQueryLive, MalformedRepliesFromTheHostFail)
{
    struct Case {
        const char* what;
        bool truncate;
        ReplyShape shape;
    } cases[] = {
        {"truncated", true, ReplyShape{}},
        {"another record type", false, ReplyShape{.type = 0x0020}},
        {"no answer record", false, ReplyShape{.answers = 0}},
        {"an all-zero unit id", false, ReplyShape{.mac = kZeroMac}},
    };
    for (const auto& c : cases) {
        BYTE mac[6] = {9, 9, 9, 9, 9, 9};
        HRESULT hr = Query(kLoopback, mac, [&](SOCKET s, const Bytes& request, const sockaddr_in& from) {
            Bytes reply = MakeReply(TransactionId(request), c.shape);
            if (c.truncate) reply.resize(12 + 34 + 10 + 20);
            SendTo(s, reply, from);
        });
        EXPECT_EQ(hr, E_FAIL) << c.what;
        EXPECT_EQ(Mac(mac), Bytes(6, 9)) << c.what;
    }
}

TEST_F(NodeStatusQueryLive, AnswerToAnotherQueryIsIgnored)
{
    BYTE mac[6] = {};
    HRESULT hr = Query(kLoopback, mac, [](SOCKET s, const Bytes& request, const sockaddr_in& from) {
        WORD id = TransactionId(request);
        SendTo(s, MakeReply(static_cast<WORD>(id + 1), ReplyShape{.mac = kOtherMac}), from);
        Sleep(100);
        SendTo(s, MakeReply(id), from);
    });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Mac(mac), Mac(kMac));
}

// Another host answers with the right id: ignored, and the query waits on to its time-out.
TEST_F(NodeStatusQueryLive, AnswerFromAnotherAddressIsIgnored)
{
    // Wine binds a UDP socket to its interface rather than to its address, so every datagram sent here leaves from
    // 127.0.0.1 whatever address the socket was bound to: query 127.0.0.2, and make sure the reply's sender really
    // differs from it.
    ScopedSocket probe = BindUdp(kLoopback, 0);
    sockaddr_in probeAddress = {};
    int length = sizeof(probeAddress);
    ASSERT_EQ(getsockname(probe.Get(), reinterpret_cast<sockaddr*>(&probeAddress), &length), 0);
    probeAddress.sin_addr.s_addr = htonl(kLoopback);

    BYTE mac[6] = {9, 9, 9, 9, 9, 9};
    bool foreign = false;
    HRESULT hr = Query(kOtherLoopback, mac, [&](SOCKET s, const Bytes& request, const sockaddr_in& from) {
        Bytes seen;
        sockaddr_in sender = {};
        SendTo(s, Bytes{1}, probeAddress);
        foreign = ReceiveFrom(probe.Get(), seen, sender, 2000) && sender.sin_addr.s_addr != htonl(kOtherLoopback);
        SendTo(s, MakeReply(TransactionId(request)), from);
    });
    if (!foreign) GTEST_SKIP() << "replies leave from the queried address itself here";
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(WSAETIMEDOUT));
    EXPECT_EQ(Mac(mac), Bytes(6, 9));
}

TEST_F(NodeStatusQueryLive, SilenceEndsInTheTimeOutAfterFiveSeconds)
{
    BYTE mac[6] = {9, 9, 9, 9, 9, 9};
    ULONGLONG start = GetTickCount64();
    HRESULT hr = Query(kLoopback, mac, [](SOCKET, const Bytes&, const sockaddr_in&) {});
    ULONGLONG elapsed = GetTickCount64() - start;
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(WSAETIMEDOUT));
    EXPECT_GE(elapsed, 4500u);
    EXPECT_EQ(Mac(mac), Bytes(6, 9));
}

} // namespace
