// CTimeoutSocket against peers on 127.0.0.1 that refuse, fall silent, close early or send in pieces.

#include "support/LoopbackPeer.h"

#include "base/ScopedHandle.h"
#include "base/TimeoutSocket.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

class TimeoutSocketTest : public testing::Test {
protected:
    // A connected socket to a peer running `script`.
    void ConnectTo(std::function<void(SOCKET)> script)
    {
        m_peer = std::make_unique<CScriptedPeer>(std::move(script));
        ASSERT_TRUE(m_socket.Create());
        ASSERT_TRUE(m_socket.Connect(L"127.0.0.1", m_peer->Port(), 5000)) << WSAGetLastError();
    }

    // A peer that neither reads nor writes until the test lets it go.
    void ConnectToStillPeer()
    {
        ConnectTo([this](SOCKET) { WaitForSingleObject(m_release.Get(), 10000); });
    }
    void ReleasePeer()
    {
        SetEvent(m_release.Get());
        m_peer.reset();
    }

    WinsockInit m_winsock;
    ScopedHandle m_release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // Declared before the socket, so that the socket is closed first: a peer waiting for the close then ends at once
    // instead of at its own time-out.
    std::unique_ptr<CScriptedPeer> m_peer;
    CTimeoutSocket m_socket;
};

TEST_F(TimeoutSocketTest, ConnectFailuresAreReportedByKind)
{
    USHORT closedPort = FindFreeTcpPort();
    ASSERT_TRUE(m_socket.Create());
    EXPECT_FALSE(m_socket.Connect(L"127.0.0.1", closedPort, 5000));
    EXPECT_EQ(WSAGetLastError(), WSAEHOSTDOWN) << "a refused connection reads as host down";

    ASSERT_TRUE(m_socket.Create());
    EXPECT_FALSE(m_socket.Connect(L"", 8147, 5000));
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
    EXPECT_FALSE(m_socket.Connect(nullptr, 8147, 5000));
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
}

TEST_F(TimeoutSocketTest, BindTakesOnlyDottedAddresses)
{
    struct Case {
        const wchar_t* address;
        bool bound;
    } cases[] = {
        {nullptr, true},
        {L"", true},
        {L"127.0.0.1", true},
        {L"10.0.0.300", false},
        {L"localhost", false},
    };
    for (const Case& c : cases) {
        CTimeoutSocket s;
        ASSERT_TRUE(s.Create());
        EXPECT_EQ(s.Bind(c.address) != FALSE, c.bound);
        if (!c.bound) {
            EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
        }
    }
}

TEST_F(TimeoutSocketTest, PeerThatClosesEarlyGivesWhatArrived)
{
    ConnectTo([](SOCKET s) {
        char bytes[100] = {};
        SendBytes(s, bytes, sizeof(bytes));
    });
    char buffer[276];
    EXPECT_EQ(m_socket.Receive(buffer, sizeof(buffer), 0, 5000), 100);
}

TEST_F(TimeoutSocketTest, SilentPeerTimesOut)
{
    ConnectTo([](SOCKET s) { WaitForClose(s, 5000); });
    char buffer[276];
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(m_socket.Receive(buffer, sizeof(buffer), 0, 1000), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    EXPECT_GE(GetTickCount64() - start, 900u);
}

TEST_F(TimeoutSocketTest, PacketInTwoPiecesIsReceivedWhole)
{
    ConnectTo([](SOCKET s) {
        std::vector<char> bytes(276, 'x');
        SendBytes(s, bytes.data(), 100);
        Sleep(3000);
        SendBytes(s, bytes.data() + 100, 176);
        WaitForClose(s, 5000);
    });
    char buffer[276];
    EXPECT_EQ(m_socket.Receive(buffer, sizeof(buffer), 0, 5000), 276);
}

TEST_F(TimeoutSocketTest, TimeOutBoundsTheWholeReceive)
{
    // A byte every 300 ms never lets one wait run out; the receive as a whole still ends on time.
    ConnectTo([](SOCKET s) {
        for (int i = 0; i < 20 && send(s, "x", 1, 0) == 1; ++i) Sleep(300);
    });
    char buffer[276];
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(m_socket.Receive(buffer, sizeof(buffer), 0, 1000), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    EXPECT_LT(GetTickCount64() - start, 2000u);
}

TEST_F(TimeoutSocketTest, CancelEventEndsTheWait)
{
    ConnectTo([](SOCKET s) { WaitForClose(s, 5000); });
    ScopedHandle cancel(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    m_socket.SetCancelEvent(cancel.Get());
    char buffer[276];
    EXPECT_EQ(m_socket.Receive(buffer, sizeof(buffer), 0, 5000), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINTR);
    EXPECT_EQ(m_socket.Send(buffer, sizeof(buffer), 0, 5000), SOCKET_ERROR) << "a cancelled socket stays cancelled";
    EXPECT_EQ(WSAGetLastError(), WSAEINTR);
    m_socket.SetCancelEvent(nullptr);
}

TEST_F(TimeoutSocketTest, CancelEventSetDuringABlockedTransferEndsItAtOnce)
{
    // A receive from a silent peer and a send to a peer that reads nothing (more than any socket buffer holds) both
    // block; the cancel event, set from another thread as a run's Cancel does, ends each within a moment.
    struct Case {
        const char* name;
        bool send;
    } cases[] = {{"receive", false}, {"send", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEvent(m_release.Get());
        ConnectToStillPeer();
        ScopedHandle cancel(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        m_socket.SetCancelEvent(cancel.Get());
        std::vector<char> bytes(c.send ? 64 * 1024 * 1024 : 276, 'z');
        // A first transfer that works: the watch is in place and does not get in the way.
        ASSERT_EQ(m_socket.Send(bytes.data(), 10, 0, 5000), 10);
        std::thread canceller([&] {
            Sleep(300);
            SetEvent(cancel.Get());
        });
        ULONGLONG start = GetTickCount64();
        int result = c.send ? m_socket.Send(bytes.data(), static_cast<int>(bytes.size()), 0, 8000)
                            : m_socket.Receive(bytes.data(), static_cast<int>(bytes.size()), 0, 8000);
        int error = WSAGetLastError();
        ULONGLONG took = GetTickCount64() - start;
        canceller.join();
        EXPECT_EQ(result, SOCKET_ERROR);
        EXPECT_EQ(error, WSAEINTR);
        EXPECT_LT(took, 1300u);
        m_socket.Close();
        m_socket.SetCancelEvent(nullptr);
        ReleasePeer();
    }
}

TEST_F(TimeoutSocketTest, SendToAPeerThatReadsNothingEndsAtItsTimeOut)
{
    ConnectToStillPeer();
    std::vector<char> bytes(64 * 1024 * 1024, 'z');
    ULONGLONG start = GetTickCount64();
    int sent = m_socket.Send(bytes.data(), static_cast<int>(bytes.size()), 0, 700);
    int error = WSAGetLastError();
    ULONGLONG took = GetTickCount64() - start;
    // Either what the stack took before the time-out, or the time-out itself; never the whole, never for long.
    if (sent == SOCKET_ERROR) {
        EXPECT_EQ(error, WSAETIMEDOUT);
    } else {
        EXPECT_GT(sent, 0);
        EXPECT_LT(sent, static_cast<int>(bytes.size()));
    }
    EXPECT_LT(took, 2500u);
    ReleasePeer();
}

TEST_F(TimeoutSocketTest, EachReceiveWaitsItsOwnTimeOut)
{
    // The first receive comes in pieces and runs out on what was left of its time-out; the next one, of a longer
    // time-out, must not inherit the short rest.
    ConnectTo([](SOCKET s) {
        char bytes[100] = {};
        SendBytes(s, bytes, sizeof(bytes));
        WaitForClose(s, 10000);
    });
    char buffer[276];
    EXPECT_EQ(m_socket.Receive(buffer, sizeof(buffer), 0, 600), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(m_socket.Receive(buffer, sizeof(buffer), 0, 1500), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    EXPECT_GE(GetTickCount64() - start, 1400u);
}

TEST_F(TimeoutSocketTest, SendReturnsTheCountSent)
{
    std::vector<char> received(276);
    int count = 0;
    ConnectTo([&](SOCKET s) { count = ReceiveBytes(s, received.data(), 276, 5000); });
    std::vector<char> bytes(276, 'y');
    EXPECT_EQ(m_socket.Send(bytes.data(), 276, 0, 5000), 276);
    m_peer->Join();
    EXPECT_EQ(count, 276);
    EXPECT_EQ(received, bytes);
}

} // namespace
