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

// The one thread of the process that writes the action log: threads hand their lines over and go on; it writes
// everything waiting in one hold of the log mutex, each line with its own size test, and tells each line's tally.
// It starts with the first line and ends after a while without lines.
class CActionLogWriterThread {
public:
    static CActionLogWriterThread& Instance();

    // Queues the line; S_OK once queued. A failure leaves the line unqueued (its tally untold).
    HRESULT Post(const std::shared_ptr<ActionLogLine>& line);
    // Ends the pause: what is waiting now is written at once.
    void Flush();

private:
    CActionLogWriterThread();
    static unsigned __stdcall ThreadProc(void* argument);
    void Run();
    // Whether the thread goes on: false once it has stopped for lack of lines.
    bool WaitForLines();
    static void WriteBatch(const std::vector<std::shared_ptr<ActionLogLine>>& batch);

    CriticalSection m_lock;  // the queue and the running flag
    std::vector<std::shared_ptr<ActionLogLine>> m_queue;
    bool m_running = false;
    ScopedHandle m_thread;
    ScopedHandle m_linesWaiting;  // auto reset: the queue is no longer empty
    ScopedHandle m_flush;         // auto reset: the pause ends
};
