#pragma once
#include <windows.h>

#include "base/CriticalSection.h"
#include "base/ScopedHandle.h"

// The number of running connection threads of one server, with an event that is set exactly when it is 0. Shared
// between the accept thread and the connection threads, so it lives until the last of them lets go of it.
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
    // Count - 1; at 0 the event is set.
    void Decrement();
    // True when the count reached 0 within the time-out.
    bool Wait(DWORD timeoutMs) const;
    LONG Count();

private:
    CriticalSection m_lock;
    LONG m_count = 0;
    ScopedHandle m_idle;
};
