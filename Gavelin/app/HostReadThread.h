#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "AppRules.h"
#include "base/ScopedHandle.h"
#include "model/Host.h"
#include "store/GavelinDB.h"
#include "ui/WorkerEvents.h"

// Reads every host of a store on a thread of its own and tells a window's event queue when it is done. A store of ten
// thousand hosts takes seconds to read even by the host keys alone, which the window's thread must not spend with
// its messages waiting. The thread uses a store object of its own, since a store is used only on the thread that owns
// it.
class CHostReadThread {
public:
    CHostReadThread() = default;
    // Waits for a read that is still going: the thread uses this object.
    ~CHostReadThread();
    CHostReadThread(const CHostReadThread&) = delete;
    CHostReadThread& operator=(const CHostReadThread&) = delete;

    // Starts reading the given parts of all hosts from `store`, which the thread owns from now on; at the end the
    // thread posts RunEventHostsRead to `events` under the run's serial number. Fails while a read is going (its
    // result not taken yet).
    HRESULT Start(std::unique_ptr<CGavelinDB> store, HostParts parts, CWorkerEvents<RunEvent>& events, UINT run);
    // From Start until the result is taken (or thrown away).
    bool IsReading() const { return m_thread.IsValid(); }
    // Once its event has arrived: the hosts in the store's order, or the read's failure; E_ABORT after Cancel. Ends
    // the read, so the next one can start.
    HRESULT TakeHosts(std::vector<CHost>& hosts);
    // The read goes on to its end, but its result will be thrown away.
    void Cancel() { m_cancelled = true; }
    // Waits for the thread and throws its result away.
    void Abandon();

private:
    static unsigned __stdcall ThreadProc(void* argument);

    std::unique_ptr<CGavelinDB> m_store;
    HostParts m_parts = HostParts::All;
    ScopedHandle m_thread;
    CWorkerEvents<RunEvent>* m_events = nullptr;
    UINT m_run = 0;
    bool m_cancelled = false;
    // Written by the thread only; read after it has ended.
    std::vector<CHost> m_hosts;
    HRESULT m_result = S_OK;
};
