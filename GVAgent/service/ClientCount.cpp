/*
 * Every change to the count happens under m_lock. The manual-reset event is touched only after
 * Wait set m_waiting, so counting without a waiter makes no system call.
 */
#include "ClientCount.h"

#include <climits>

CClientCount::CClientCount() : m_idle(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

bool CClientCount::TryIncrement(LONG limit)
{
    ScopedLock hold(m_lock);
    // With limit 10 and 10 running, the result is false and the count stays 10.
    if (m_count >= limit) return false;
    ++m_count;
    return true;
}

void CClientCount::Increment()
{
    TryIncrement(LONG_MAX);
}

void CClientCount::Decrement()
{
    ScopedLock hold(m_lock);
    // A decrement at 0 is ignored, so the count never goes negative.
    if (m_count > 0) --m_count;
    if (m_count == 0 && m_waiting) SetEvent(m_idle.Get());
}

bool CClientCount::Wait(DWORD timeoutMs)
{
    {
        ScopedLock hold(m_lock);
        if (m_count == 0) return true;
        // Under the lock: the decrement to 0 cannot come between the reset and the flag.
        ResetEvent(m_idle.Get());
        m_waiting = true;
    }
    // The wait happens outside the lock, so Decrement can take it and set the event.
    return WaitForSingleObject(m_idle.Get(), timeoutMs) == WAIT_OBJECT_0;
}

LONG CClientCount::Count()
{
    ScopedLock hold(m_lock);
    return m_count;
}
