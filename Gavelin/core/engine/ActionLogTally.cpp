#include "ActionLogTally.h"

CActionLogTally::CActionLogTally() : m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

void CActionLogTally::AddLine()
{
    ScopedLock lock(m_lock);
    ++m_counts.Posted;
    if (m_abandoned) {
        CountLost(1, HRESULT_FROM_WIN32(ERROR_TIMEOUT));
        return;
    }
    ++m_pending;
}

void CActionLogTally::Finish(HRESULT result)
{
    ScopedLock lock(m_lock);
    if (m_abandoned || m_pending == 0) return;
    --m_pending;
    if (SUCCEEDED(result)) {
        ++m_counts.Written;
    } else {
        CountLost(1, result);
    }
    // Only a waiting owner is woken: a run's lines are done many times over while it goes on.
    if (m_pending == 0 && m_waiting) SetEvent(m_done.Get());
}

bool CActionLogTally::IsAbandoned()
{
    ScopedLock lock(m_lock);
    return m_abandoned;
}

ActionLogCounts CActionLogTally::WaitForLines(DWORD timeoutMs)
{
    {
        ScopedLock lock(m_lock);
        if (m_pending == 0 || m_abandoned) return m_counts;
        m_waiting = true;
        ResetEvent(m_done.Get());
    }
    if (m_done.IsValid()) WaitForSingleObject(m_done.Get(), timeoutMs);
    ScopedLock lock(m_lock);
    m_waiting = false;
    if (m_pending > 0) {
        CountLost(m_pending, HRESULT_FROM_WIN32(ERROR_TIMEOUT));
        m_pending = 0;
        m_abandoned = true;
    }
    return m_counts;
}

ActionLogCounts CActionLogTally::Counts()
{
    ScopedLock lock(m_lock);
    return m_counts;
}

void CActionLogTally::CountLost(UINT lines, HRESULT reason)
{
    if (m_counts.Lost == 0) m_counts.FirstError = reason;
    m_counts.Lost += lines;
}
