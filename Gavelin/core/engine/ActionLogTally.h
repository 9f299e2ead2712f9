#pragma once
#include "base/CriticalSection.h"
#include "base/ScopedHandle.h"

#include <windows.h>

#include <atomic>

// What became of the lines of one run (or one write).
struct ActionLogCounts {
    UINT Posted = 0;
    UINT Written = 0;
    UINT Lost = 0;              // failed, or given up at the end of the program
    UINT Waiting = 0;           // still in the writer: written once the log mutex comes free
    HRESULT FirstError = S_OK;  // the reason of the first line lost
};

// Follows the lines that one owner handed to the log writer, whichever thread writes them, so that the owner can wait
// until each of them is written or has failed, within a bound. Shared by the owner and its lines in the queue; a line
// that outlives its owner's wait still tells the tally how it ended.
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
    // The outcome of `lines` lines.
    void Finish(HRESULT result, UINT lines = 1);

    // Waits until every line added is written or has failed, at most timeoutMs; lines still waiting in the writer
    // then stay there (Waiting). The counts afterwards.
    ActionLogCounts WaitForLines(DWORD timeoutMs);
    ActionLogCounts Counts();

private:
    UINT PendingLocked() const { return m_posted.load() - m_counts.Written - m_counts.Lost; }

    std::atomic<UINT> m_posted{0};
    CriticalSection m_lock;  // the counts and the waiting flag
    ActionLogCounts m_counts;
    bool m_waiting = false;
    ScopedHandle m_done;  // manual reset; set when the last line is done while the owner waits
};
