#pragma once
#include <windows.h>

#include "base/Thread.h"

// A worker thread that works on its owner's members: the owner waits for its end before it goes.
class CWaitedThread {
public:
    CWaitedThread() = default;
    ~CWaitedThread() { Wait(); }
    CWaitedThread(const CWaitedThread&) = delete;
    CWaitedThread& operator=(const CWaitedThread&) = delete;

    // Created suspended and resumed only once its handle is held here, so that whatever the thread posts finds its
    // owner already holding it.
    HRESULT Start(ThreadProcedure procedure, void* argument)
    {
        if (m_thread) return HRESULT_FROM_WIN32(ERROR_BUSY);
        HRESULT hr = StartThread(procedure, argument, m_thread, 0, true);
        if (FAILED(hr)) return hr;
        ResumeThread(m_thread.Get());
        return S_OK;
    }
    bool IsStarted() const { return static_cast<bool>(m_thread); }
    // Blocks until the thread has ended (at once when there is none).
    void Wait()
    {
        if (!m_thread) return;
        WaitForSingleObject(m_thread.Get(), INFINITE);
        m_thread.Reset();
    }

private:
    ScopedHandle m_thread;
};
