#pragma once
// Peers on 127.0.0.1 that connect and reset their connections at once (SO_LINGER 0, then close), as a port scanner or
// a broken client does: a server finds such a connection gone from its backlog, or reset under its first receive.

#include <winsock2.h>

#include "RecordingEventSink.h"
#include "service/TcpServiceServer.h"

#include "base/ScopedHandle.h"

#include <atomic>
#include <functional>
#include <thread>

// One such peer; true when it got connected before it reset.
bool ConnectAndReset(USHORT port);

// Such peers one after another on a thread of its own, `intervalMs` apart (0: as fast as they go), until stopped, or
// until `maxPeers` of them or `maxMs` have gone by.
class CResetFlood {
public:
    CResetFlood(USHORT port, unsigned maxPeers, DWORD maxMs, DWORD intervalMs = 0);
    ~CResetFlood();
    CResetFlood(const CResetFlood&) = delete;
    CResetFlood& operator=(const CResetFlood&) = delete;

    // Waits for the thread to end.
    void Stop();
    // The peers that got connected.
    unsigned Peers() const { return m_peers; }

private:
    ScopedHandle m_stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<unsigned> m_peers{0};
    std::thread m_thread;
};

// Starts a server through `start` (which returns its port, 0 when it did not start) with its accepts held, has `count`
// peers connect and reset meanwhile, so that each waits reset in the backlog, and lets the accepts go on. The port, or
// 0 when the server did not start or its accepts were never held.
USHORT StartWithResetsInBacklog(const std::function<USHORT()>& start, unsigned count);

// What peers that connect and reset must leave in a server's account: some connections gone before they could be
// taken, and neither a pause of the accepts nor an accept error logged.
void ExpectResetsDroppedWithoutPause(const TcpServerAcceptCounts& counts, CRecordingEventSink& log);
