#include "HostReadThread.h"

#include "base/Thread.h"

#include <algorithm>
#include <new>

namespace {

// A read's result, with what it throws as a result too: nothing thrown may leave a thread.
template <typename Read>
HRESULT Guarded(Read&& read)
{
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace

CHostReadThread::~CHostReadThread()
{
    Abandon();
}

HRESULT CHostReadThread::Start(std::vector<std::unique_ptr<CGavelinDB>> stores, HostParts parts,
                               CWorkerEvents<RunEvent>& events, UINT run)
{
    stores.erase(std::remove(stores.begin(), stores.end(), nullptr), stores.end());
    if (stores.empty()) return E_POINTER;
    if (IsReading()) return HRESULT_FROM_WIN32(ERROR_BUSY);
    m_stores = std::move(stores);
    m_parts = parts;
    m_events = &events;
    m_run = run;
    m_cancelled = false;
    m_hosts.clear();
    m_result = S_OK;
    m_readers = 0;
    const HRESULT hr = StartThread(ThreadProc, this, m_thread);
    if (FAILED(hr)) m_stores.clear();
    return hr;
}

void CHostReadThread::Slice::Read()
{
    Result = Guarded([this] { return Store->GetHostsByIds(Ids, Hosts, Parts, MissingHosts::Skip); });
}

unsigned __stdcall CHostReadThread::SliceProc(void* argument)
{
    static_cast<Slice*>(argument)->Read();
    return 0;
}

HRESULT CHostReadThread::ReadAll()
{
    std::vector<GUID> ids;
    HRESULT hr = m_stores.front()->GetHostIds(ids);
    if (FAILED(hr)) return hr;
    if (m_idsTakenHook) m_idsTakenHook();
    const size_t count = std::clamp<size_t>(ids.size() / kHostsPerReader, 1, std::min(kMaxReaders, m_stores.size()));
    std::vector<Slice> slices(count);
    for (size_t i = 0; i < count; ++i) {
        Slice& slice = slices[i];
        slice.Store = m_stores[i].get();
        slice.Parts = m_parts;
        slice.Ids.assign(ids.begin() + static_cast<ptrdiff_t>(ids.size() * i / count),
                         ids.begin() + static_cast<ptrdiff_t>(ids.size() * (i + 1) / count));
    }
    // The first slice on this thread; a slice whose thread cannot start is read here after it.
    for (size_t i = 1; i < count; ++i) (void)StartThread(SliceProc, &slices[i], slices[i].Thread);
    slices[0].Read();
    m_readers = 1;
    for (size_t i = 1; i < count; ++i) {
        if (slices[i].Thread.IsValid()) {
            WaitForSingleObject(slices[i].Thread.Get(), INFINITE);
            ++m_readers;
        } else {
            slices[i].Read();
        }
    }
    // The first host that cannot be read lies in the first slice that failed: its failure is the read's.
    for (const Slice& slice : slices) {
        if (FAILED(slice.Result)) return slice.Result;
    }
    size_t total = 0;
    for (const Slice& slice : slices) total += slice.Hosts.size();
    m_hosts.reserve(total);
    for (Slice& slice : slices) {
        for (CHost& host : slice.Hosts) m_hosts.push_back(std::move(host));
    }
    return S_OK;
}

unsigned __stdcall CHostReadThread::ThreadProc(void* argument)
{
    auto* self = static_cast<CHostReadThread*>(argument);
    self->m_result = Guarded([self] { return self->ReadAll(); });
    if (FAILED(self->m_result)) self->m_hosts.clear();
    // The stores are this thread's; they go with the thread's work.
    self->m_stores.clear();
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
