/*
 * Keeps the counts of one owner's lines under a lock and wakes the owner through a manual-reset
 * event, which Finish sets only while WaitForLines has marked the owner as waiting.
 */
#include "ActionLogTally.h"

CActionLogTally::CActionLogTally() : m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

void CActionLogTally::Finish(HRESULT result, UINT lines)
{
    ScopedLock lock(m_lock);
    if (SUCCEEDED(result)) {
        m_counts.Written += lines;
    } else {
        if (m_counts.Lost == 0) m_counts.FirstError = result;
        m_counts.Lost += lines;
    }
    // Only a waiting owner is woken: a run's lines are all done many times over while it goes on.
    if (m_waiting && PendingLocked() == 0) SetEvent(m_done.Get());
}

ActionLogCounts CActionLogTally::WaitForLines(DWORD timeoutMs)
{
    {
        ScopedLock lock(m_lock);
        if (PendingLocked() == 0) return Counts();
        m_waiting = true;
        // Reset under the lock, before the flag is seen by Finish, so a set left by an earlier
        // wait cannot end this one early.
        ResetEvent(m_done.Get());
    }
    if (m_done.IsValid()) WaitForSingleObject(m_done.Get(), timeoutMs);
    {
        ScopedLock lock(m_lock);
        m_waiting = false;
    }
    return Counts();
}

ActionLogCounts CActionLogTally::Counts()
{
    ScopedLock lock(m_lock);
    ActionLogCounts counts = m_counts;
    counts.Posted = m_posted.load();
    counts.Waiting = PendingLocked();
    return counts;
}
