#include "HostReadThread.h"

#include "base/Thread.h"

#include <new>

CHostReadThread::~CHostReadThread()
{
    Abandon();
}

HRESULT CHostReadThread::Start(std::unique_ptr<CGavelinDB> store, HostParts parts, CWorkerEvents<RunEvent>& events,
                               UINT run)
{
    if (!store) return E_POINTER;
    if (IsReading()) return HRESULT_FROM_WIN32(ERROR_BUSY);
    m_store = std::move(store);
    m_parts = parts;
    m_events = &events;
    m_run = run;
    m_cancelled = false;
    m_hosts.clear();
    m_result = S_OK;
    const HRESULT hr = StartThread(ThreadProc, this, m_thread);
    if (FAILED(hr)) m_store.reset();
    return hr;
}

unsigned __stdcall CHostReadThread::ThreadProc(void* argument)
{
    auto* self = static_cast<CHostReadThread*>(argument);
    try {
        self->m_result = self->m_store->GetHosts(self->m_hosts, self->m_parts);
    } catch (const std::bad_alloc&) {
        self->m_result = E_OUTOFMEMORY;
    } catch (...) {
        self->m_result = E_UNEXPECTED;
    }
    // The store is this thread's; it goes with the thread's work.
    self->m_store.reset();
    // A run replaced meanwhile drops it; a window that is gone gets nothing, and its owner abandons the read.
    self->m_events->Post(self->m_run, {RunEventHostsRead, 0});
    return 0;
}

HRESULT CHostReadThread::TakeHosts(std::vector<CHost>& hosts)
{
    if (!IsReading()) return E_UNEXPECTED;
    // The event is the thread's last act; waiting for its end makes what it wrote visible here.
    WaitForSingleObject(m_thread.Get(), INFINITE);
    m_thread.Reset();
    const HRESULT hr = m_cancelled ? E_ABORT : m_result;
    if (SUCCEEDED(hr)) hosts = std::move(m_hosts);
    m_hosts.clear();
    return hr;
}

void CHostReadThread::Abandon()
{
    if (!IsReading()) return;
    WaitForSingleObject(m_thread.Get(), INFINITE);
    m_thread.Reset();
    m_hosts.clear();
}
