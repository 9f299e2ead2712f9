#pragma once
#include "ActionLogLine.h"
#include "ActionLogMutex.h"

#include "base/CriticalSection.h"
#include "base/ScopedHandle.h"

#include <windows.h>

#include <memory>
#include <vector>

// How long the writer lets lines gather before it takes the log mutex for them: each hold of the mutex costs about
// ten server round trips whatever it writes, and a pause this short gathers hundreds of lines of a fast run while the
// run itself never waits. A flush (the end of a run, a waiting write) cuts the pause short.
constexpr DWORD kActionLogGatherMs = 10;
// How long the owner of lines waits for them at most: a full mutex wait for lines of others taken just before its
// own, then one for its own, and a second for the writing itself.
constexpr DWORD kActionLogLinesBoundMs = 2 * kActionLogMutexDeadlineMs + 1000;
// How long a program about to end (the console after its run, the GUI after its window) waits for the lines still in
// the writer before it gives them up and says so.
constexpr DWORD kActionLogFinalWaitMs = 3000;
// How many bytes of line text may wait in the writer at most (queued and in hand); a line past them is refused and
// counted lost. A line is about 200 bytes, so a status run over 10,000 hosts, the largest run, makes about 2 MB of
// them, at about 2,000 lines a second: the bound holds two such runs whole, or ten seconds of a run's lines, while a
// healthy holder keeps the mutex a few milliseconds. With the bookkeeping of each line (about 100 bytes more) it
// costs a 32-bit process at most about 8 MB, however long a stuck holder keeps every later run's lines out.
constexpr size_t kActionLogWaitingBytesBound = 4 * 1024 * 1024;

// Lines that never reached the log, all for one reason.
struct ActionLogLoss {
    HRESULT Reason = S_OK;
    UINT Lines = 0;
};

// The one thread of the process that writes the action log: threads hand their lines over and go on; it writes
// everything waiting in one hold of the log mutex, each line with its own size test, and tells each line's tally.
//
// Another process may hold the mutex past the deadline: the lines then stay in the writer, in their order, and go out
// as soon as the mutex comes free, for as long as the process runs; the owners' bounded waits keep the runs going
// meanwhile. Only the end of the program gives them up (FinishLines). What waits is bounded by its bytes: a line past
// the bound is refused at once and counted lost, and the lines already waiting keep their place. A line is written
// once or not at all: it leaves the writer only with the hold of the mutex in which it is appended.
//
// The thread starts with the first line and ends after a while without lines.
class CActionLogWriterThread {
public:
    static CActionLogWriterThread& Instance();

    // Queues the line; S_OK once queued. A failure leaves the line unqueued (its tally untold). With the bound of
    // waiting bytes reached the line is refused: E_ACTION_LOG_BUSY while the lines wait for the mutex, or
    // HRESULT_FROM_WIN32(ERROR_TIMEOUT) while they wait for a write that hangs.
    HRESULT Post(const std::shared_ptr<ActionLogLine>& line);
    // Ends the pause: what is waiting now is written at once.
    void Flush();
    // A line that never reached the writer (it could not be made or queued) is counted among the losses.
    void CountLost(HRESULT reason);

    // The end of the program: waits at most timeoutMs until every line queued so far is written or has failed, then
    // gives up those still waiting (they are never written, and their tallies count them lost). Returns what never
    // reached the log since the last call, by reason in the order first seen, and starts counting anew.
    std::vector<ActionLogLoss> FinishLines(DWORD timeoutMs);

    // The bytes of line text waiting now, queued or in hand.
    size_t WaitingBytes();
    // Tests only: a small bound instead of kActionLogWaitingBytesBound. Returns the bound it replaces.
    size_t SetWaitingBytesBound(size_t bytes);

private:
    using Batch = std::vector<std::shared_ptr<ActionLogLine>>;

    CActionLogWriterThread();
    static unsigned __stdcall ThreadProc(void* argument);
    void Run();
    // Whether the thread goes on: false once it has stopped for lack of lines.
    bool WaitForLines();
    void WriteWaitingLines();
    // Under the lock: why the lines still waiting have not gone out.
    HRESULT HoldUpReasonLocked() const;
    // Under the lock: the lines of the batch given up meanwhile leave it, their tallies told.
    void TakeOutGivenUpLocked(Batch& batch);
    // Under the lock: the lines of a finished write leave the pending count; the failed ones join the losses.
    void CountDoneLocked(const Batch& batch);
    void AddLossLocked(HRESULT reason, UINT lines);
    // The tallies of the lines from begin to end.
    static void TellTallies(const Batch& batch, size_t begin, size_t end);
    static size_t BytesOf(const Batch& batch, size_t begin, size_t end);

    CriticalSection m_lock;  // everything below
    Batch m_queue;           // in the order taken; lines put back after a wait that ran out come first
    Batch m_inHand;          // the lines the thread waits for the mutex for, or appends (m_writing)
    UINT m_pending = 0;      // taken and not yet written, failed or given up: the queue and the lines in hand
    size_t m_waitingBytes = 0;  // the line text of the queue and of the lines in hand
    size_t m_waitingBytesBound = kActionLogWaitingBytesBound;
    ULONGLONG m_lastSequence = 0;
    ULONGLONG m_givenUpThrough = 0;  // lines up to this sequence are given up
    HRESULT m_givenUpReason = S_OK;
    bool m_waitingForMutex = false;  // lines wait for the mutex: a wait goes on, or the last one ran out
    bool m_writing = false;        // the thread holds the mutex and appends
    bool m_finishing = false;      // FinishLines waits for m_changed
    CONDITION_VARIABLE m_changed = CONDITION_VARIABLE_INIT;  // a write done
    std::vector<ActionLogLoss> m_losses;
    bool m_running = false;
    ScopedHandle m_thread;
    ScopedHandle m_linesWaiting;  // auto reset: the queue is no longer empty
    ScopedHandle m_flush;         // auto reset: the pause ends
};
