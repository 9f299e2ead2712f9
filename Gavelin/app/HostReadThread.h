#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "AppRules.h"
#include "base/ScopedHandle.h"
#include "model/Host.h"
#include "store/GavelinDB.h"
#include "ui/WorkerEvents.h"

// Reads every host of a store on a thread of its own and tells a window's event queue when it is done. A store of ten
// thousand hosts takes seconds to read even by a few values of each host, which the window's thread must not spend
// with its messages waiting. The thread uses store objects of its own, since a store is used only on the thread that
// owns it.
//
// Under Wine each registry call is a round trip to the wineserver, and on a quiet machine most of its time is spent
// waking the two sides on their cores, not working: a large store is read in slices by id, each on a thread and store
// object of its own, so that their round trips overlap (a quarter of the time with four of them). The slices put
// together in order are the hosts of one read of all hosts, and its failure is that of the first slice that failed.
// A host deleted after its id was taken (the user may delete hosts while the slices are read) is passed over, as the
// read of all hosts made a moment later would not have seen it.
class CHostReadThread {
public:
    // At most this many threads read, each at least kHostsPerReader hosts: a thread's start costs a few milliseconds.
    static constexpr size_t kMaxReaders = 4;
    static constexpr size_t kHostsPerReader = 500;

    CHostReadThread() = default;
    // Waits for a read that is still going: the thread uses this object.
    ~CHostReadThread();
    CHostReadThread(const CHostReadThread&) = delete;
    CHostReadThread& operator=(const CHostReadThread&) = delete;

    // Starts reading the given parts of all hosts with up to one reading thread per store object (at least one, each
    // on the same store), which the threads own from now on; at the end the thread posts RunEventHostsRead to
    // `events` under the run's serial number. Fails while a read is going (its result not taken yet).
    HRESULT Start(std::vector<std::unique_ptr<CGavelinDB>> stores, HostParts parts, CWorkerEvents<RunEvent>& events,
                  UINT run);
    // From Start until the result is taken (or thrown away).
    bool IsReading() const { return m_thread.IsValid(); }
    // Once its event has arrived: the hosts in the store's order, or the read's failure; E_ABORT after Cancel. Ends
    // the read, so the next one can start.
    HRESULT TakeHosts(std::vector<CHost>& hosts);
    // The read goes on to its end, but its result will be thrown away.
    void Cancel() { m_cancelled = true; }
    // Waits for the thread and throws its result away.
    void Abandon();
    // The threads that read the last read's hosts (known once they were taken).
    size_t GetReaderCount() const { return m_readers; }
    // Test hook: called on the reading thread once the ids of the hosts are taken, before any host is read.
    void SetIdsTakenHook(std::function<void()> hook) { m_idsTakenHook = std::move(hook); }

private:
    // One slice of the hosts, read by id on a store object of its own.
    struct Slice {
        CGavelinDB* Store = nullptr;
        std::vector<GUID> Ids;
        HostParts Parts = HostParts::All;
        std::vector<CHost> Hosts;
        HRESULT Result = S_OK;
        ScopedHandle Thread;
        void Read();
    };
    static unsigned __stdcall ThreadProc(void* argument);
    static unsigned __stdcall SliceProc(void* argument);
    HRESULT ReadAll();

    std::vector<std::unique_ptr<CGavelinDB>> m_stores;
    HostParts m_parts = HostParts::All;
    ScopedHandle m_thread;
    CWorkerEvents<RunEvent>* m_events = nullptr;
    UINT m_run = 0;
    bool m_cancelled = false;
    // Written by the thread only; read after it has ended.
    std::vector<CHost> m_hosts;
    HRESULT m_result = S_OK;
    size_t m_readers = 0;
    std::function<void()> m_idsTakenHook;
};
