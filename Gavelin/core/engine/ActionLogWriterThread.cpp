#include "ActionLogWriterThread.h"

#include "ActionLogFileWriter.h"

#include "base/Thread.h"
#include "model/ResultCodes.h"

#include <iterator>
#include <new>

namespace {

// The thread ends after this long without lines; the next line starts it again.
constexpr DWORD kIdleEndMs = 2000;
// How long the end of the program lets a write that is under way finish after its own wait has run out: a healthy
// folder takes milliseconds; a write that hangs (a share gone away) is not waited for.
constexpr DWORD kWriteEndGraceMs = 1000;

void Complete(ActionLogLine& line, HRESULT result)
{
    line.Result = result;
    line.Done = true;
}

DWORD Remaining(ULONGLONG deadline)
{
    const ULONGLONG now = GetTickCount64();
    return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

} // namespace

CActionLogWriterThread& CActionLogWriterThread::Instance()
{
    // Never destroyed: the thread may still be waiting while the process runs its exit code.
    static CActionLogWriterThread* instance = new CActionLogWriterThread();
    return *instance;
}

CActionLogWriterThread::CActionLogWriterThread()
    : m_linesWaiting(CreateEventW(nullptr, FALSE, FALSE, nullptr)), m_flush(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
}

HRESULT CActionLogWriterThread::Post(const std::shared_ptr<ActionLogLine>& line)
{
    if (!m_linesWaiting.IsValid() || !m_flush.IsValid()) return E_HANDLE;
    bool wake = false;
    {
        ScopedLock lock(m_lock);
        // Refused, not kept: behind a stuck holder every later run's lines would wait here until the address space
        // ran out. Its owner learns at once and does not wait for it.
        const size_t bytes = line->Bytes.Length();
        if (m_waitingBytes + bytes > m_waitingBytesBound) return HoldUpReasonLocked();
        try {
            m_queue.push_back(line);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        if (!m_running) {
            ScopedHandle thread;
            const HRESULT hr = StartThread(ThreadProc, this, thread);
            if (FAILED(hr)) {
                m_queue.pop_back();
                return hr;
            }
            m_thread = std::move(thread);
            m_running = true;
        }
        line->Sequence = ++m_lastSequence;
        ++m_pending;
        m_waitingBytes += bytes;
        // One signal per batch: the thread takes everything queued when it wakes.
        wake = m_queue.size() == 1;
    }
    if (wake) SetEvent(m_linesWaiting.Get());
    return S_OK;
}

void CActionLogWriterThread::Flush()
{
    if (m_flush.IsValid()) SetEvent(m_flush.Get());
}

void CActionLogWriterThread::CountLost(HRESULT reason)
{
    ScopedLock lock(m_lock);
    AddLossLocked(reason, 1);
}

std::vector<ActionLogLoss> CActionLogWriterThread::FinishLines(DWORD timeoutMs)
{
    Flush();
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    std::vector<ActionLogLoss> losses;
    ScopedLock lock(m_lock);
    m_finishing = true;
    for (DWORD left = Remaining(deadline); m_pending > 0 && left > 0; left = Remaining(deadline)) {
        m_lock.Wait(m_changed, left);
    }
    // A write under way ends first: its lines are then in the log or have failed, and none is counted twice.
    for (DWORD left = Remaining(deadline + kWriteEndGraceMs); m_writing && left > 0;
         left = Remaining(deadline + kWriteEndGraceMs)) {
        m_lock.Wait(m_changed, left);
    }
    m_finishing = false;
    if (m_pending > 0) {
        const HRESULT reason = HoldUpReasonLocked();
        AddLossLocked(reason, m_pending);
        m_givenUpThrough = m_lastSequence;
        m_givenUpReason = reason;
        m_pending = 0;
        TakeOutGivenUpLocked(m_queue);
        // The lines of a write that hangs are left to it; those of a wait for the mutex are taken from it.
        if (!m_writing) TakeOutGivenUpLocked(m_inHand);
    }
    losses.swap(m_losses);
    return losses;
}

size_t CActionLogWriterThread::WaitingBytes()
{
    ScopedLock lock(m_lock);
    return m_waitingBytes;
}

size_t CActionLogWriterThread::SetWaitingBytesBound(size_t bytes)
{
    ScopedLock lock(m_lock);
    const size_t previous = m_waitingBytesBound;
    m_waitingBytesBound = bytes;
    return previous;
}

HRESULT CActionLogWriterThread::HoldUpReasonLocked() const
{
    // Lines that never got the mutex were kept out by another process; others wait for a write that hangs.
    return m_waitingForMutex ? E_ACTION_LOG_BUSY : HRESULT_FROM_WIN32(ERROR_TIMEOUT);
}

unsigned __stdcall CActionLogWriterThread::ThreadProc(void* argument)
{
    auto* writer = static_cast<CActionLogWriterThread*>(argument);
    try {
        writer->Run();
    } catch (...) {
        // Lines still queued wait for the next thread; their owners' bounds cover the gap.
        ScopedLock lock(writer->m_lock);
        writer->m_running = false;
    }
    return 0;
}

void CActionLogWriterThread::Run()
{
    while (WaitForLines()) {
        // The pause that gathers the lines of a fast run into one hold of the mutex.
        WaitForSingleObject(m_flush.Get(), kActionLogGatherMs);
        WriteWaitingLines();
    }
}

bool CActionLogWriterThread::WaitForLines()
{
    {
        // Lines put back after a wait that ran out are tried again at once: the wait for the mutex paces the tries.
        ScopedLock lock(m_lock);
        if (!m_queue.empty()) return true;
    }
    if (WaitForSingleObject(m_linesWaiting.Get(), kIdleEndMs) == WAIT_OBJECT_0) return true;
    ScopedLock lock(m_lock);
    if (!m_queue.empty()) return true;
    // Stopped under the lock: a line queued from now on starts a new thread.
    m_running = false;
    return false;
}

void CActionLogWriterThread::WriteWaitingLines()
{
    {
        ScopedLock lock(m_lock);
        m_inHand.swap(m_queue);
        if (m_inHand.empty()) return;
        m_waitingForMutex = true;
    }
    // While the thread waits, the lines in hand are left alone by it: a give-up may take them.
    CActionLogMutex mutex;
    const DWORD error = mutex.Acquire();
    {
        ScopedLock lock(m_lock);
        m_waitingForMutex = error == ERROR_TIMEOUT;
        TakeOutGivenUpLocked(m_inHand);
        if (error == ERROR_TIMEOUT) {
            try {
                // Back in front of the lines that came meanwhile, so that the log keeps their order.
                m_inHand.insert(m_inHand.end(), std::make_move_iterator(m_queue.begin()),
                                std::make_move_iterator(m_queue.end()));
                m_queue.swap(m_inHand);
                m_inHand.clear();
                return;
            } catch (const std::bad_alloc&) {
                // They fail, as lines that cannot be queued do.
            }
        }
        if (error != ERROR_SUCCESS) {
            const HRESULT failure = error == ERROR_TIMEOUT ? E_OUTOFMEMORY : HRESULT_FROM_WIN32(error);
            for (const auto& line : m_inHand) Complete(*line, failure);
        }
        // From here the lines are appended in this hold of the mutex: a give-up leaves them to it.
        m_writing = error == ERROR_SUCCESS;
    }
    if (error == ERROR_SUCCESS) {
        try {
            std::vector<ActionLogLine*> lines;
            lines.reserve(m_inHand.size());
            for (const auto& line : m_inHand) lines.push_back(line.get());
            AppendActionLogLines(lines);
        } catch (...) {
            for (const auto& line : m_inHand) {
                if (!line->Done) Complete(*line, E_OUTOFMEMORY);
            }
        }
    }
    // The mutex is let go before anyone is told.
    mutex.Release();
    Batch done;
    {
        ScopedLock lock(m_lock);
        m_writing = false;
        CountDoneLocked(m_inHand);
        m_waitingBytes -= BytesOf(m_inHand, 0, m_inHand.size());
        done.swap(m_inHand);
        if (m_finishing) WakeAllConditionVariable(&m_changed);
    }
    TellTallies(done, 0, done.size());
}

void CActionLogWriterThread::TakeOutGivenUpLocked(Batch& batch)
{
    // The lines are in the order taken, so the given-up ones come first.
    size_t end = 0;
    while (end < batch.size() && batch[end]->Sequence <= m_givenUpThrough) Complete(*batch[end++], m_givenUpReason);
    if (end == 0) return;
    // Told under the writer's lock: a tally never calls the writer, and this happens only at the end of a program.
    TellTallies(batch, 0, end);
    m_waitingBytes -= BytesOf(batch, 0, end);
    batch.erase(batch.begin(), batch.begin() + end);
}

void CActionLogWriterThread::CountDoneLocked(const Batch& batch)
{
    for (const auto& line : batch) {
        // A line of a write that outlasted a give-up was counted then.
        if (line->Sequence <= m_givenUpThrough) continue;
        --m_pending;
        if (FAILED(line->Result)) AddLossLocked(line->Result, 1);
    }
}

void CActionLogWriterThread::AddLossLocked(HRESULT reason, UINT lines)
{
    for (ActionLogLoss& loss : m_losses) {
        if (loss.Reason != reason) continue;
        loss.Lines += lines;
        return;
    }
    try {
        m_losses.push_back({reason, lines});
    } catch (const std::bad_alloc&) {
        // Counted under another reason rather than not at all.
        if (!m_losses.empty()) m_losses.front().Lines += lines;
    }
}

void CActionLogWriterThread::TellTallies(const Batch& batch, size_t begin, size_t end)
{
    // Each tally is told once per run of its lines with one outcome: its owner's threads add lines meanwhile.
    for (size_t first = begin; first < end;) {
        const ActionLogLine& line = *batch[first];
        size_t next = first + 1;
        while (next < end && batch[next]->Tally == line.Tally && batch[next]->Result == line.Result) ++next;
        if (line.Tally) line.Tally->Finish(line.Result, static_cast<UINT>(next - first));
        first = next;
    }
}

size_t CActionLogWriterThread::BytesOf(const Batch& batch, size_t begin, size_t end)
{
    size_t bytes = 0;
    for (size_t i = begin; i < end; ++i) bytes += batch[i]->Bytes.Length();
    return bytes;
}
