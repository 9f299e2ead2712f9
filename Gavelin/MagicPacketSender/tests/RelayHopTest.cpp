// The relay sender against a relay stand-in on 127.0.0.1: the real DLL from the sender folder, and its client with
// a socket that takes the packet in pieces.

#include "MPSRelayHop/RelayAgentClient.h"
#include "SenderTestSupport.h"

#include "support/LoopbackPeer.h"

#include "base/MagicPacket.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class RelayHopTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_sender = m_senders.Get(kRelayHopId);
        ASSERT_NE(m_sender, nullptr) << "MPSRelayHop.dll did not load from the sender folder";
        ASSERT_NE(m_sender->SendPacket, nullptr);
    }
    HRESULT Send(const std::wstring& options)
    {
        const SenderTarget target = MakeTarget(0);
        PluginRequest request = {sizeof(PluginRequest)};
        return m_sender->SendPacket(&target, options.c_str(), &request);
    }

    WinsockInit m_winsock;
    ShippedSenders m_senders;
    CMagicPacketSender* m_sender = nullptr;
};

TEST_F(RelayHopTest, SendsTheMagicPacketAndNothingElse)
{
    // The port is taken modulo 65536: one case names the listener's port plus 65536.
    for (DWORD extra : {0u, 65536u}) {
        int received = -2;
        BYTE bytes[200] = {};
        bool closed = false;
        CScriptedPeer relay([&](SOCKET s) {
            received = ReceiveBytes(s, bytes, sizeof(bytes), 10000);
            closed = true;
        });
        const std::wstring options = Format(L"HOSTNAME=127.0.0.1&PORT=%u", relay.Port() + extra);
        EXPECT_EQ(Send(options), S_OK) << extra;
        relay.Join();
        ASSERT_TRUE(closed);
        ASSERT_EQ(received, 102) << "the packet, then the sender's close";
        const MagicPacket expected = BuildMagicPacket(kTestMac);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes));
    }
}

TEST_F(RelayHopTest, FailuresAreTheSocketErrors)
{
    const USHORT freePort = FindFreeTcpPort();
    struct Case {
        const char* what;
        std::wstring options;
        HRESULT result;
    } cases[] = {
        {"empty host name: no lookup at all", Format(L"PORT=%u", freePort), HRESULT_FROM_WIN32(WSAHOST_NOT_FOUND)},
        {"no options: empty host name", L"", HRESULT_FROM_WIN32(WSAHOST_NOT_FOUND)},
        {"nobody listens", Format(L"HOSTNAME=127.0.0.1&PORT=%u", freePort), HRESULT_FROM_WIN32(WSAEHOSTDOWN)},
    };
    for (const auto& c : cases) EXPECT_EQ(Send(c.options), c.result) << c.what;

    PluginRequest request = {sizeof(PluginRequest)};
    EXPECT_EQ(m_sender->SendPacket(nullptr, L"HOSTNAME=127.0.0.1", &request), E_INVALIDARG);
}

// Takes at most `piece` bytes per send, and fails once `failAfter` bytes went out.
class PieceSocket : public CTimeoutSocket {
public:
    PieceSocket(int piece, int failAfter) : m_piece(piece), m_failAfter(failAfter) {}
    int Send(const void* data, int length, int flags, DWORD timeoutMs) override
    {
        if (m_sent >= m_failAfter) {
            WSASetLastError(WSAECONNRESET);
            return SOCKET_ERROR;
        }
        int n = CTimeoutSocket::Send(data, std::min(length, m_piece), flags, timeoutMs);
        if (n > 0) m_sent += n;
        return n;
    }

private:
    int m_piece;
    int m_failAfter;
    int m_sent = 0;
};

TEST_F(RelayHopTest, APartialSendIsCompletedOrFails)
{
    struct Case {
        const char* what;
        int piece;
        int failAfter;
        HRESULT result;
        int received;
    } cases[] = {
        {"ten bytes at a time: the whole packet goes out", 10, 1000, S_OK, 102},
        {"one byte at a time", 1, 1000, S_OK, 102},
        {"the connection breaks after 50 bytes: no success", 10, 50, HRESULT_FROM_WIN32(WSAECONNRESET), 50},
    };
    for (const auto& c : cases) {
        int received = -2;
        BYTE bytes[200] = {};
        CScriptedPeer relay([&](SOCKET s) { received = ReceiveBytes(s, bytes, sizeof(bytes), 10000); });
        HRESULT hr = E_FAIL;
        {
            CRelayAgentClient client(std::make_unique<PieceSocket>(c.piece, c.failAfter));
            ASSERT_EQ(client.Connect(L"127.0.0.1", relay.Port()), S_OK) << c.what;
            hr = client.SendMagicPacket(kTestMac);
        }
        relay.Join();
        EXPECT_EQ(hr, c.result) << c.what;
        EXPECT_EQ(received, c.received) << c.what;
    }
}

} // namespace
