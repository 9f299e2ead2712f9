/*
 * Drives servers with peers that connect and reset at once. CResetFlood runs them on a thread of
 * its own until a stop event, a peer count or a deadline ends it, counting successful connects in
 * an atomic that the test thread reads. StartWithResetsInBacklog instead holds a server's accepts
 * through TcpServerFaultInjector so that the reset connections queue in its backlog before the
 * accepts go on, and ExpectResetsDroppedWithoutPause states what the server must have counted
 * afterwards.
 */
#include "ResetFlood.h"

#include "LoopbackPeer.h"

#include <gtest/gtest.h>

bool ConnectAndReset(USHORT port)
{
    ScopedSocket s = ConnectLoopback(port);
    if (!s.IsValid()) return false;
    // Lingering for no time makes the close a reset.
    linger hard = {1, 0};
    setsockopt(s.Get(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof(hard));
    // The socket closes as s leaves scope, so the reset goes out on return.
    return true;
}

CResetFlood::CResetFlood(USHORT port, unsigned maxPeers, DWORD maxMs, DWORD intervalMs)
{
    m_thread = std::thread([this, port, maxPeers, maxMs, intervalMs] {
        const ULONGLONG deadline = GetTickCount64() + maxMs;
        for (unsigned attempt = 0; attempt < maxPeers && GetTickCount64() < deadline; ++attempt) {
            // The first attempt goes at once; each later one waits intervalMs, and that same wait
            // ends early when Stop sets the event.
            if (WaitForSingleObject(m_stop.Get(), attempt ? intervalMs : 0) == WAIT_OBJECT_0) break;
            if (ConnectAndReset(port)) ++m_peers;
        }
    });
}

CResetFlood::~CResetFlood()
{
    Stop();
}

void CResetFlood::Stop()
{
    SetEvent(m_stop.Get());
    // A second call only sets the event again, since the thread is no longer joinable.
    if (m_thread.joinable()) m_thread.join();
}

USHORT StartWithResetsInBacklog(const std::function<USHORT()>& start, unsigned count)
{
    ScopedHandle held(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ScopedHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    TcpServerFaultInjector::HoldAccepts(held.Get(), release.Get());
    const USHORT port = start();
    // Peers connect only once the server has signalled held, waited for up to 5 s, so their resets
    // land in the backlog instead of being accepted.
    const bool holding = port != 0 && WaitForSingleObject(held.Get(), 5000) == WAIT_OBJECT_0;
    for (unsigned i = 0; holding && i < count; ++i) EXPECT_TRUE(ConnectAndReset(port)) << i;
    // The hold may not outlive its events: a server that never took it must not find it later.
    TcpServerFaultInjector::Clear();
    // Released even when nothing was held, so a server already waiting on the events is not left
    // blocked.
    SetEvent(release.Get());
    return holding ? port : 0;
}

void ExpectResetsDroppedWithoutPause(const TcpServerAcceptCounts& counts, CRecordingEventSink& log)
{
    EXPECT_GT(counts.dropped, 0u) << "some peers' connections were gone before they could be taken";
    EXPECT_EQ(counts.pauses, 0u);
    EXPECT_EQ(log.Count(L"] accept() error."), 0u);
}
