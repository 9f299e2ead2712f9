#include "ActionLogTally.h"

CActionLogTally::CActionLogTally() : m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

void CActionLogTally::Finish(HRESULT result, UINT lines)
{
    ScopedLock lock(m_lock);
    if (m_abandoned.load()) return;
    if (SUCCEEDED(result)) {
        m_counts.Written += lines;
    } else {
        CountLostLocked(lines, result);
    }
    // Only a waiting owner is woken: a run's lines are all done many times over while it goes on.
    if (m_waiting && PendingLocked() == 0) SetEvent(m_done.Get());
}

ActionLogCounts CActionLogTally::WaitForLines(DWORD timeoutMs)
{
    {
        ScopedLock lock(m_lock);
        if (PendingLocked() == 0 || m_abandoned.load()) return Counts();
        m_waiting = true;
        ResetEvent(m_done.Get());
    }
    if (m_done.IsValid()) WaitForSingleObject(m_done.Get(), timeoutMs);
    ScopedLock lock(m_lock);
    m_waiting = false;
    if (const UINT pending = PendingLocked(); pending > 0) {
        CountLostLocked(pending, HRESULT_FROM_WIN32(ERROR_TIMEOUT));
        m_abandoned = true;
    }
    return Counts();
}

ActionLogCounts CActionLogTally::Counts()
{
    ScopedLock lock(m_lock);
    ActionLogCounts counts = m_counts;
    counts.Posted = m_posted.load();
    return counts;
}

void CActionLogTally::CountLostLocked(UINT lines, HRESULT reason)
{
    if (m_counts.Lost == 0) m_counts.FirstError = reason;
    m_counts.Lost += lines;
}
