#pragma once
#include "base/CriticalSection.h"
#include "base/ScopedHandle.h"

#include <windows.h>

// What became of the lines of one run (or one write).
struct ActionLogCounts {
    UINT Posted = 0;
    UINT Written = 0;
    UINT Lost = 0;                 // failed, or given up at the end of the wait
    HRESULT FirstError = S_OK;     // the reason of the first line lost
};

// Follows the lines that one owner handed to the log writer, whichever thread writes them, so that the owner can wait
// until each of them is written or has failed, within a bound. Shared by the owner and its lines in the queue.
class CActionLogTally {
public:
    CActionLogTally();
    CActionLogTally(const CActionLogTally&) = delete;
    CActionLogTally& operator=(const CActionLogTally&) = delete;

    // A line is on its way.
    void AddLine();
    // A line's outcome. Ignored once the tally was given up: the line was counted lost then.
    void Finish(HRESULT result);
    // True once the owner stopped waiting: the writer drops the lines it has not written yet.
    bool IsAbandoned();

    // Waits until every line added so far is written or has failed, at most timeoutMs. Lines still on their way then
    // are counted lost (ERROR_TIMEOUT) and the tally is given up. The counts afterwards.
    ActionLogCounts WaitForLines(DWORD timeoutMs);
    ActionLogCounts Counts();

private:
    void CountLost(UINT lines, HRESULT reason);

    CriticalSection m_lock;  // everything below
    ActionLogCounts m_counts;
    UINT m_pending = 0;
    bool m_waiting = false;
    bool m_abandoned = false;
    ScopedHandle m_done;  // manual reset; set when the last pending line is done while the owner waits
};
