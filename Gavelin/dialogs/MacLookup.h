#pragma once
#include <windows.h>

#include "HostSheetRules.h"

#include "ui/WorkerEvents.h"

#include <memory>
#include <string>
#include <vector>

// What a MAC lookup found.
struct MacLookupAnswer {
    bool Found = false;
    BYTE Mac[6] = {};
};

// A MAC lookup on a thread of its own, for a window that must answer meanwhile: a host that does not answer holds
// each query for seconds. The answer reaches the window as its message, through worker events shared with the
// thread. A window that goes, or gives the lookup up, only lets go of it: the thread stops before its next query, and
// whatever it still posts is dropped without touching the window or this object.
class CMacLookup {
public:
    CMacLookup();
    // Gives a running lookup up and forgets the window.
    ~CMacLookup();
    CMacLookup(const CMacLookup&) = delete;
    CMacLookup& operator=(const CMacLookup&) = delete;

    // Where the answer's notice goes (wParam: the lookup's serial number).
    void Bind(HWND window, UINT message);
    // Starts a lookup (FindHostMacUnless with these queries, which the thread copies). ERROR_BUSY while one runs.
    HRESULT Start(const MacQueryTable& queries, bool haveAddress, DWORD address, const std::wstring& hostName);
    bool IsRunning() const { return m_running; }
    // On the notice: the running lookup's answer, once; FALSE when there is none (yet). The lookup has ended when
    // it answers TRUE.
    bool TakeAnswer(MacLookupAnswer& answer);
    // At a time of the window's own: the answer whose notice was lost, FALSE while its notice is still on its way.
    bool TakeLostAnswer(MacLookupAnswer& answer);
    // Lets go of the running lookup: its answer never arrives, and the next lookup can start at once.
    void GiveUp();

    // Waits until no lookup thread of the process runs any more, given up or not (a test's end, where its queries
    // go); FALSE when one still did after the time.
    static bool WaitForAllThreads(DWORD timeoutMs);

private:
    bool TakeFrom(std::vector<MacLookupAnswer> answers, MacLookupAnswer& answer);

    // Shared with the threads: a thread that outlives this object keeps them alive and posts into the void.
    std::shared_ptr<CWorkerEvents<MacLookupAnswer>> m_events;
    bool m_running = false;
};
