#include "ActionLogWriterThread.h"

#include "ActionLogFileWriter.h"

#include "base/Thread.h"

#include <new>

namespace {

// The thread ends after this long without lines; the next line starts it again.
constexpr DWORD kIdleEndMs = 2000;

void Complete(ActionLogLine& line, HRESULT result)
{
    line.Result = result;
    line.Done = true;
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
        std::vector<std::shared_ptr<ActionLogLine>> batch;
        {
            ScopedLock lock(m_lock);
            batch.swap(m_queue);
        }
        WriteBatch(batch);
    }
}

bool CActionLogWriterThread::WaitForLines()
{
    if (WaitForSingleObject(m_linesWaiting.Get(), kIdleEndMs) == WAIT_OBJECT_0) return true;
    ScopedLock lock(m_lock);
    if (!m_queue.empty()) return true;
    // Stopped under the lock: a line queued from now on starts a new thread.
    m_running = false;
    return false;
}

void CActionLogWriterThread::WriteBatch(const std::vector<std::shared_ptr<ActionLogLine>>& batch)
{
    if (batch.empty()) return;
    std::vector<ActionLogLine*> lines;
    try {
        CActionLogMutex mutex;
        const DWORD error = mutex.Acquire();
        for (const auto& line : batch) {
            if (error != ERROR_SUCCESS) {
                Complete(*line, HRESULT_FROM_WIN32(error));
            } else if (line->Tally && line->Tally->IsAbandoned()) {
                // Its owner stopped waiting and counted it lost: it must not turn up in the log after all.
                Complete(*line, HRESULT_FROM_WIN32(ERROR_TIMEOUT));
            } else {
                lines.push_back(line.get());
            }
        }
        AppendActionLogLines(lines);
    } catch (...) {
        for (const auto& line : batch) {
            if (!line->Done) Complete(*line, E_OUTOFMEMORY);
        }
    }
    // The mutex is let go before anyone is told, and each tally is told once per run of its lines with one outcome:
    // its owner's threads add lines meanwhile.
    for (size_t first = 0; first < batch.size();) {
        const ActionLogLine& line = *batch[first];
        size_t end = first + 1;
        while (end < batch.size() && batch[end]->Tally == line.Tally && batch[end]->Result == line.Result) ++end;
        if (line.Tally) line.Tally->Finish(line.Result, static_cast<UINT>(end - first));
        first = end;
    }
}
