// CTimeoutSocket against peers on 127.0.0.1 that refuse, fall silent, close early or send in pieces.

#include "support/LoopbackPeer.h"

#include "base/ScopedHandle.h"
#include "base/TimeoutSocket.h"

#include <gtest/gtest.h>

#include <winternl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A port on 127.0.0.1 that does not answer: its listener never accepts and its queue of one is full, and this
// platform's stack then drops every further SYN, so a connect to it waits as one to a host that is not there.
class CSilentPort {
public:
    CSilentPort() : m_listener(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP))
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof(address);
        if (bind(m_listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_listener.Get(), 0) != 0 ||
            getsockname(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        m_port = ntohs(address.sin_port);
        m_filler = ConnectLoopback(m_port);
    }
    // False when the queue could not be filled: the port would not stay silent.
    bool IsSilent() const { return m_port != 0 && m_filler.IsValid(); }
    USHORT Port() const { return m_port; }

private:
    ScopedSocket m_listener;
    ScopedSocket m_filler;
    USHORT m_port = 0;
};

// The handles this process holds, from the system's table of every handle (the per-process count is not kept here).
ULONG ProcessHandleCount()
{
    struct Entry {
        ULONG ownerPid;
        BYTE objectType;
        BYTE flags;
        USHORT value;
        void* object;
        ACCESS_MASK access;
    };
    struct Table {
        ULONG count;
        Entry entries[1];
    };
    using Query = NTSTATUS(NTAPI*)(ULONG, void*, ULONG, ULONG*);
    auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return 0;
    constexpr ULONG kSystemHandleInformation = 16;
    constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);
    std::vector<BYTE> buffer(1 << 20);
    ULONG length = 0;
    NTSTATUS status;
    while ((status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &length)) ==
           kInfoLengthMismatch) {
        buffer.resize(buffer.size() * 2);
    }
    if (status != 0) return 0;
    const Table* table = reinterpret_cast<const Table*>(buffer.data());
    ULONG count = 0;
    for (ULONG i = 0; i < table->count; ++i) {
        if (table->entries[i].ownerPid == GetCurrentProcessId()) ++count;
    }
    return count;
}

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
    // Refused at once, whether or not a cancel event waits beside the network.
    ScopedHandle unset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    for (HANDLE cancel : {static_cast<HANDLE>(nullptr), unset.Get()}) {
        ASSERT_TRUE(m_socket.Create());
        m_socket.SetCancelEvent(cancel);
        ULONGLONG start = GetTickCount64();
        EXPECT_FALSE(m_socket.Connect(L"127.0.0.1", closedPort, 5000));
        EXPECT_EQ(WSAGetLastError(), WSAEHOSTDOWN) << "a refused connection reads as host down";
        EXPECT_LT(GetTickCount64() - start, 2500u);
        m_socket.SetCancelEvent(nullptr);
    }

    ASSERT_TRUE(m_socket.Create());
    EXPECT_FALSE(m_socket.Connect(L"", 8147, 5000));
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
    EXPECT_FALSE(m_socket.Connect(nullptr, 8147, 5000));
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
}

TEST_F(TimeoutSocketTest, ConnectedSocketIsAWholeConnectionWithOrWithoutABind)
{
    // The connect binds an unbound socket itself; bound or not, the socket it leaves knows its peer and carries bytes.
    struct Case {
        const char* name;
        bool bind;
        const wchar_t* local;
    } cases[] = {{"no bind", false, nullptr}, {"any address", true, nullptr}, {"loopback", true, L"127.0.0.1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char received[3] = {};
        CScriptedPeer peer([&](SOCKET s) { ReceiveBytes(s, received, 3, 5000); });
        CTimeoutSocket s;
        ASSERT_TRUE(s.Create());
        if (c.bind) {
            ASSERT_TRUE(s.Bind(c.local));
        }
        ASSERT_TRUE(s.Connect(L"127.0.0.1", peer.Port(), 5000)) << WSAGetLastError();
        sockaddr_in remote = {};
        int length = sizeof(remote);
        ASSERT_EQ(getpeername(s.Get(), reinterpret_cast<sockaddr*>(&remote), &length), 0) << WSAGetLastError();
        EXPECT_EQ(ntohs(remote.sin_port), peer.Port());
        EXPECT_EQ(s.Send("abc", 3, 0, 5000), 3);
        peer.Join();
        EXPECT_EQ(std::string(received, 3), "abc");
    }
}

TEST_F(TimeoutSocketTest, ConnectToAPortThatDoesNotAnswerEndsAtItsTimeOut)
{
    CSilentPort silent;
    ASSERT_TRUE(silent.IsSilent());
    // An unset cancel event beside the network changes nothing.
    ScopedHandle unset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    for (HANDLE cancel : {static_cast<HANDLE>(nullptr), unset.Get()}) {
        SCOPED_TRACE(cancel ? "with a cancel event" : "without a cancel event");
        ASSERT_TRUE(m_socket.Create());
        m_socket.SetCancelEvent(cancel);
        ULONGLONG start = GetTickCount64();
        EXPECT_FALSE(m_socket.Connect(L"127.0.0.1", silent.Port(), 700));
        EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
        ULONGLONG took = GetTickCount64() - start;
        EXPECT_GE(took, 650u);
        EXPECT_LT(took, 2500u);
        m_socket.SetCancelEvent(nullptr);
    }
}

TEST_F(TimeoutSocketTest, CancelEventEndsAConnectUnderWay)
{
    // Set before the connect or from another thread while it waits, as a run's Cancel does: either way the connect
    // ends at once with WSAEINTR, long before its time-out, and the socket stays cancelled.
    CSilentPort silent;
    ASSERT_TRUE(silent.IsSilent());
    struct Case {
        const char* name;
        DWORD setAfterMs;  // INFINITE: set before the connect
    } cases[] = {{"set before", INFINITE}, {"set during", 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedHandle cancel(CreateEventW(nullptr, TRUE, c.setAfterMs == INFINITE, nullptr));
        ASSERT_TRUE(m_socket.Create());
        m_socket.SetCancelEvent(cancel.Get());
        std::thread canceller;
        if (c.setAfterMs != INFINITE) {
            canceller = std::thread([&] {
                Sleep(c.setAfterMs);
                SetEvent(cancel.Get());
            });
        }
        ULONGLONG start = GetTickCount64();
        EXPECT_FALSE(m_socket.Connect(L"127.0.0.1", silent.Port(), 8000));
        EXPECT_EQ(WSAGetLastError(), WSAEINTR);
        ULONGLONG took = GetTickCount64() - start;
        if (canceller.joinable()) canceller.join();
        EXPECT_LT(took, 1300u);
        char byte = 0;
        EXPECT_EQ(m_socket.Send(&byte, 1, 0, 5000), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAEINTR);
        m_socket.Close();
        m_socket.SetCancelEvent(nullptr);
    }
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

TEST_F(TimeoutSocketTest, NextSocketOfTheThreadWaitsForItsOwnBytes)
{
    // A thread's sockets share what they wait on. However the previous socket's last operation ended, the next
    // socket's receive waits for its own peer, which answers late, and gets exactly its bytes.
    enum class End { Completed, CompletedAtOnce, TimedOut, Cancelled, SendCutShort };
    struct Case {
        const char* name;
        End end;
    } cases[] = {
        {"after a receive that waited and completed", End::Completed},
        {"after a receive that completed at once", End::CompletedAtOnce},
        {"after a receive that ran out of time", End::TimedOut},
        {"after a receive that was cancelled", End::Cancelled},
        {"after a send that ran out of time", End::SendCutShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CTimeoutSocket first;
            ScopedHandle cancel(CreateEventW(nullptr, TRUE, FALSE, nullptr));
            CScriptedPeer peer([&](SOCKET s) {
                if (c.end == End::Completed) Sleep(200);
                if (c.end == End::Completed || c.end == End::CompletedAtOnce) SendBytes(s, "first", 5);
                WaitForSingleObject(m_release.Get(), 10000);
            });
            ResetEvent(m_release.Get());
            ASSERT_TRUE(first.Create());
            first.SetCancelEvent(cancel.Get());
            ASSERT_TRUE(first.Connect(L"127.0.0.1", peer.Port(), 5000)) << WSAGetLastError();
            char buffer[5];
            std::vector<char> bulk(c.end == End::SendCutShort ? 64 * 1024 * 1024 : 0, 'z');
            switch (c.end) {
            case End::Completed:
                EXPECT_EQ(first.Receive(buffer, 5, 0, 5000), 5);
                break;
            case End::CompletedAtOnce:
                Sleep(200);
                EXPECT_EQ(first.Receive(buffer, 5, 0, 5000), 5);
                break;
            case End::TimedOut:
                EXPECT_EQ(first.Receive(buffer, 5, 0, 300), SOCKET_ERROR);
                EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
                break;
            case End::Cancelled: {
                std::thread canceller([&] {
                    Sleep(200);
                    SetEvent(cancel.Get());
                });
                EXPECT_EQ(first.Receive(buffer, 5, 0, 5000), SOCKET_ERROR);
                EXPECT_EQ(WSAGetLastError(), WSAEINTR);
                canceller.join();
                break;
            }
            case End::SendCutShort:
                EXPECT_NE(first.Send(bulk.data(), static_cast<int>(bulk.size()), 0, 300),
                          static_cast<int>(bulk.size()));
                break;
            }
            SetEvent(m_release.Get());
            first.Close();
        }

        CScriptedPeer peer([](SOCKET s) {
            Sleep(300);
            SendBytes(s, "second", 6);
            WaitForClose(s, 5000);
        });
        CTimeoutSocket next;
        ASSERT_TRUE(next.Create());
        ASSERT_TRUE(next.Connect(L"127.0.0.1", peer.Port(), 5000)) << WSAGetLastError();
        char buffer[6] = {};
        ULONGLONG start = GetTickCount64();
        EXPECT_EQ(next.Receive(buffer, sizeof(buffer), 0, 5000), 6);
        EXPECT_GE(GetTickCount64() - start, 250u) << "the receive returned before its bytes came";
        EXPECT_EQ(std::string(buffer, 6), "second");
    }
}

TEST_F(TimeoutSocketTest, SocketsOnManyThreadsAtOnceEachGetTheirOwnAnswers)
{
    // Sixteen threads, each with connection after connection to a peer that answers after a moment with bytes that
    // name the thread and the round: every answer reaches the socket that asked.
    constexpr int kThreads = 16;
    constexpr int kRounds = 6;
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                CScriptedPeer peer([](SOCKET s) {
                    char question[4];
                    if (ReceiveBytes(s, question, 4, 5000) != 4) return;
                    Sleep(question[1] % 3 * 20);
                    char answer[4] = {question[3], question[2], question[1], question[0]};
                    SendBytes(s, answer, 4);
                    WaitForClose(s, 5000);
                });
                CTimeoutSocket s;
                if (!s.Create() || !s.Connect(L"127.0.0.1", peer.Port(), 5000)) continue;
                const char question[4] = {'q', static_cast<char>(t), static_cast<char>(round), '!'};
                char answer[4] = {};
                if (s.Send(question, 4, 0, 5000) != 4 || s.Receive(answer, 4, 0, 5000) != 4) continue;
                if (answer[0] == '!' && answer[1] == round && answer[2] == t && answer[3] == 'q') ++answered;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(answered, kThreads * kRounds);
}

TEST_F(TimeoutSocketTest, AThreadThatEndsLeavesNoHandleBehind)
{
    // What a thread's sockets wait on goes with the thread: forty threads that each made a connection leave the
    // process with about as many handles as before.
    auto connectOnce = [] {
        CScriptedPeer peer([](SOCKET s) { WaitForClose(s, 5000); });
        CTimeoutSocket s;
        return s.Create() && s.Connect(L"127.0.0.1", peer.Port(), 5000);
    };
    ASSERT_TRUE(connectOnce());  // Winsock's own per-process state is in place before counting
    ULONG before = ProcessHandleCount();
    ASSERT_GT(before, 0u);
    for (int i = 0; i < 40; ++i) {
        bool connected = false;
        std::thread([&] { connected = connectOnce(); }).join();
        ASSERT_TRUE(connected);
    }
    EXPECT_LT(ProcessHandleCount(), before + 10);
}

} // namespace
