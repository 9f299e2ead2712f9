#pragma once
#include <winsock2.h>

#include "base/CriticalSection.h"
#include "base/ScopedHandle.h"

#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <vector>

// One accepted connection as the server keeps track of it.
struct ConnectionSlot {
    // Owned by the connection's thread, which takes its slot out of the table before it closes the socket: the table
    // touches the socket only under its lock.
    SOCKET socket = INVALID_SOCKET;
    std::wstring peer;
    // Set when the service stops or when the connection is closed to make room for a new one; the exchange reads it
    // to tell that from a failure of the peer.
    std::atomic<bool> stopped{false};
    // The peer proved itself (or the exchange needs no proof and is past its first packet): never closed for room.
    std::atomic<bool> authenticated{false};
    std::atomic<bool> evicted{false};
    // What the exchange's receives wait on: lent by the table from Add to Remove (null when none could be made).
    HANDLE receiveEvent = nullptr;
};

// The connections of one server in the order they were accepted. Shared by the accept thread (which adds, evicts and
// stops) and the connection threads (which remove themselves when done).
class CConnectionTable {
public:
    CConnectionTable() = default;
    CConnectionTable(const CConnectionTable&) = delete;
    CConnectionTable& operator=(const CConnectionTable&) = delete;

    size_t Count();
    // Lends the slot an event for its receives: one that an earlier connection gave back, else a new one. So a
    // connection costs no event of its own, and the table holds no more than the most connections there were at once.
    void Add(const std::shared_ptr<ConnectionSlot>& slot);
    // Must come before the connection's socket is closed, and after its last operation has ended (also for a slot that
    // was evicted): takes the slot's event back.
    void Remove(ConnectionSlot* slot);
    // Closes the connection that has waited longest without proving itself, and forgets it; null when every
    // connection has proved itself.
    std::shared_ptr<ConnectionSlot> EvictOldestUnauthenticated();
    // Ends the exchange of every connection (the service stops).
    void StopAll();

private:
    CriticalSection m_lock;
    std::list<std::shared_ptr<ConnectionSlot>> m_slots;
    std::vector<ScopedHandle> m_events;  // every event made, lent or not
    std::vector<HANDLE> m_idleEvents;    // those given back
};
