#pragma once
#include <windows.h>

#include "base/CriticalSection.h"
#include "base/ScopedHandle.h"

// The number of running connection threads of one server. Shared between the accept thread and the connection
// threads, so it lives until the last of them lets go of it. Counting makes no system call; only a waiter for 0 has
// the last decrement set an event.
class CClientCount {
public:
    CClientCount();
    virtual ~CClientCount() = default;
    CClientCount(const CClientCount&) = delete;
    CClientCount& operator=(const CClientCount&) = delete;

    bool IsValid() const { return m_idle.IsValid(); }
    // Count + 1 unless `limit` connections run already.
    bool TryIncrement(LONG limit);
    void Increment();
    // Count - 1; at 0 a waiter is woken.
    void Decrement();
    // True when the count reached 0 within the time-out.
    bool Wait(DWORD timeoutMs);
    LONG Count();

private:
    CriticalSection m_lock;
    LONG m_count = 0;
    bool m_waiting = false;
    ScopedHandle m_idle;  // set by the decrement to 0 while someone waits
};
