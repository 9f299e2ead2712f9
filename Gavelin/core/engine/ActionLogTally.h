#pragma once
#include "base/CriticalSection.h"
#include "base/ScopedHandle.h"

#include <windows.h>

#include <atomic>

// What became of the lines of one run (or one write).
struct ActionLogCounts {
    UINT Posted = 0;
    UINT Written = 0;
    UINT Lost = 0;              // failed, or given up at the end of the wait
    HRESULT FirstError = S_OK;  // the reason of the first line lost
};

// Follows the lines that one owner handed to the log writer, whichever thread writes them, so that the owner can wait
// until each of them is written or has failed, within a bound. Shared by the owner and its lines in the queue.
//
// Adding a line takes no lock (workers add one per item while the writer tells outcomes in bursts); every line is
// added before the owner starts waiting.
class CActionLogTally {
public:
    CActionLogTally();
    CActionLogTally(const CActionLogTally&) = delete;
    CActionLogTally& operator=(const CActionLogTally&) = delete;

    // A line is on its way.
    void AddLine() { ++m_posted; }
    // The outcome of `lines` lines. Ignored once the tally was given up: they were counted lost then.
    void Finish(HRESULT result, UINT lines = 1);
    // True once the owner stopped waiting: the writer drops the lines it has not written yet.
    bool IsAbandoned() const { return m_abandoned.load(); }

    // Waits until every line added is written or has failed, at most timeoutMs. Lines still on their way then are
    // counted lost (ERROR_TIMEOUT) and the tally is given up. The counts afterwards.
    ActionLogCounts WaitForLines(DWORD timeoutMs);
    ActionLogCounts Counts();

private:
    UINT PendingLocked() const { return m_posted.load() - m_counts.Written - m_counts.Lost; }
    void CountLostLocked(UINT lines, HRESULT reason);

    std::atomic<UINT> m_posted{0};
    std::atomic<bool> m_abandoned{false};
    CriticalSection m_lock;  // the counts and the waiting flag
    ActionLogCounts m_counts;
    bool m_waiting = false;
    ScopedHandle m_done;  // manual reset; set when the last line is done while the owner waits
};
