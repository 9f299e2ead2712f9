#include "ClientCount.h"

#include <climits>

CClientCount::CClientCount() : m_idle(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}

bool CClientCount::TryIncrement(LONG limit)
{
    ScopedLock hold(m_lock);
    if (m_count >= limit) return false;
    if (++m_count == 1) ResetEvent(m_idle.Get());
    return true;
}

void CClientCount::Increment()
{
    TryIncrement(LONG_MAX);
}

void CClientCount::Decrement()
{
    ScopedLock hold(m_lock);
    if (m_count > 0) --m_count;
    if (m_count == 0) SetEvent(m_idle.Get());
}

bool CClientCount::Wait(DWORD timeoutMs) const
{
    return WaitForSingleObject(m_idle.Get(), timeoutMs) == WAIT_OBJECT_0;
}

LONG CClientCount::Count()
{
    ScopedLock hold(m_lock);
    return m_count;
}
