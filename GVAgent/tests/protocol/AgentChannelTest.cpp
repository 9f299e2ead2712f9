// The service side of a connection on 127.0.0.1: receives that wait on an event lent to one connection after another,
// and the table of a server's connections that lends them.

#include "protocol/AgentChannel.h"
#include "protocol/AgentPacket.h"
#include "service/ConnectionTable.h"
#include "support/LoopbackPeer.h"
#include "support/RawAgentPackets.h"

#include "base/ScopedHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Both ends of one connection on 127.0.0.1.
struct LoopbackPair {
    ScopedSocket client;
    ScopedSocket served;
};

LoopbackPair Connect(CLoopbackListener& listener)
{
    LoopbackPair pair;
    pair.client = ConnectLoopback(listener.Port());
    pair.served = listener.Accept(5000);
    return pair;
}

TEST(AgentChannelTest, NextConnectionOnALentEventWaitsForItsOwnPacket)
{
    // However the receive of the connection before ended, the next connection's receive on the same event waits for
    // its own packet, which comes late, and gets it whole.
    WinsockInit winsock;
    CLoopbackListener listener;
    ScopedHandle lent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    enum class End { Received, ReceivedAtOnce, TimedOut, Stopped, PeerClosedMidPacket };
    struct Case {
        const char* name;
        End end;
        HRESULT expected;
    } cases[] = {
        {"after a packet that was waited for", End::Received, S_OK},
        {"after a packet that had come already", End::ReceivedAtOnce, S_OK},
        {"after a time-out", End::TimedOut, HRESULT_FROM_WIN32(WSAETIMEDOUT)},
        {"after a stop from another thread", End::Stopped, HRESULT_FROM_WIN32(ERROR_INVALID_FUNCTION)},
        {"after a peer that closed halfway through a packet", End::PeerClosedMidPacket, AGENT_E_HEADER_SIZE},
    };
    const AgentPacket request = MakeAgentPacket(PT_REQUEST, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            LoopbackPair before = Connect(listener);
            ASSERT_TRUE(before.served.IsValid());
            std::atomic<bool> stopped{false};
            CAgentChannel channel(before.served.Get(), &stopped, 500, {}, lent.Get());
            std::thread peer([&] {
                Sleep(200);
                switch (c.end) {
                case End::Received:
                    SendAgentPacket(before.client.Get(), request);
                    break;
                case End::Stopped:
                    // As the server's table stops a connection.
                    stopped = true;
                    shutdown(before.served.Get(), SD_RECEIVE);
                    CancelIoEx(reinterpret_cast<HANDLE>(before.served.Get()), nullptr);
                    break;
                case End::PeerClosedMidPacket:
                    SendBytes(before.client.Get(), &request, 100);
                    before.client.Reset();
                    break;
                default:
                    break;
                }
            });
            if (c.end == End::ReceivedAtOnce) {
                ASSERT_TRUE(SendAgentPacket(before.client.Get(), request));
                ASSERT_TRUE(WaitReadable(before.served.Get(), 5000));
            }
            AgentPacket packet;
            EXPECT_EQ(channel.ReceivePacket(packet, PT_REQUEST), c.expected);
            peer.join();
        }

        LoopbackPair next = Connect(listener);
        ASSERT_TRUE(next.served.IsValid());
        std::atomic<bool> stopped{false};
        CAgentChannel channel(next.served.Get(), &stopped, 5000, {}, lent.Get());
        std::thread peer([&] {
            Sleep(300);
            SendAgentPacket(next.client.Get(), request);
        });
        ULONGLONG start = GetTickCount64();
        AgentPacket packet;
        EXPECT_EQ(channel.ReceivePacket(packet, PT_REQUEST), S_OK);
        EXPECT_GE(GetTickCount64() - start, 250u) << "the receive ended before its packet came";
        EXPECT_EQ(packet.CommandCode, 7u);
        peer.join();
    }
}

TEST(AgentChannelTest, ChannelWithoutALentEventWaitsOnItsOwn)
{
    WinsockInit winsock;
    CLoopbackListener listener;
    LoopbackPair pair = Connect(listener);
    ASSERT_TRUE(pair.served.IsValid());
    CAgentChannel channel(pair.served.Get(), nullptr, 5000);
    std::thread peer([&] {
        Sleep(200);
        SendAgentPacket(pair.client.Get(), MakeAgentPacket(PT_REQUEST, 9));
    });
    AgentPacket packet;
    EXPECT_EQ(channel.ReceivePacket(packet, PT_REQUEST), S_OK);
    EXPECT_EQ(packet.CommandCode, 9u);
    peer.join();
    // Its twin with nothing coming: the time-out.
    channel.SetTimeout(300);
    EXPECT_EQ(channel.ReceivePacket(packet, PT_AUTH), HRESULT_FROM_WIN32(WSAETIMEDOUT));
}

TEST(ConnectionTableTest, EventsGoBackToTheTableAndServeTheNextConnections)
{
    // Each connection has an event of its own while it runs; one that ended, evicted or not, leaves its event to a
    // later one, so that the table makes no more than the most connections there were at once.
    CConnectionTable table;
    auto newSlot = [] { return std::make_shared<ConnectionSlot>(); };
    std::vector<std::shared_ptr<ConnectionSlot>> first = {newSlot(), newSlot(), newSlot()};
    for (const auto& slot : first) table.Add(slot);
    std::vector<HANDLE> lent;
    for (const auto& slot : first) {
        ASSERT_NE(slot->receiveEvent, nullptr);
        lent.push_back(slot->receiveEvent);
    }
    std::sort(lent.begin(), lent.end());
    EXPECT_EQ(std::unique(lent.begin(), lent.end()), lent.end()) << "two running connections share an event";

    std::shared_ptr<ConnectionSlot> evicted = table.EvictOldestUnauthenticated();
    ASSERT_EQ(evicted, first[0]);
    EXPECT_NE(evicted->receiveEvent, nullptr) << "an evicted connection keeps its event until it has ended";
    for (const auto& slot : first) table.Remove(slot.get());
    EXPECT_EQ(table.Count(), 0u);

    std::vector<std::shared_ptr<ConnectionSlot>> second = {newSlot(), newSlot(), newSlot()};
    std::vector<HANDLE> reused;
    for (const auto& slot : second) {
        table.Add(slot);
        reused.push_back(slot->receiveEvent);
    }
    std::sort(reused.begin(), reused.end());
    EXPECT_EQ(reused, lent);
    // One more than ever ran at once gets a new one.
    auto fourth = newSlot();
    table.Add(fourth);
    EXPECT_NE(fourth->receiveEvent, nullptr);
    EXPECT_EQ(std::find(lent.begin(), lent.end(), fourth->receiveEvent), lent.end());
    for (const auto& slot : second) table.Remove(slot.get());
    table.Remove(fourth.get());
}

} // namespace
