#pragma once
#include <windows.h>

#include "ui/WorkerEvents.h"
#include "base/CriticalSection.h"
#include "model/Host.h"
#include "net/NetworkNeighborhood.h"

#include <vector>

// WM_IMPORT_PROGRESS, the progress notice of the import worker to the progress page (wParam: the run's serial number;
// the page takes the events from the engine's event queue), and WM_IMPORT_DOMAINS_READY, posted to the select page when
// the domain search has ended (lParam: its HRESULT), are in the program's table of its own messages.
#include "res/WindowMessages.h"

// What the wizard's pages collect for the import.
struct ImportWizardData {
    HWND NotifyWindow = nullptr;      // the progress page, set when that page starts
    HANDLE DoneEvent = nullptr;       // set by the engine when it ends; the wizard leaves it null
    NetworkComputerList Containers;   // the chosen domains and workgroups (comment empty)
    DWORD Mode = 0;                   // 0: the computers around this one; 1: those of the chosen containers
    DWORD GroupFlag = 0;
    GUID FolderId = GUID_NULL;
};

// One step of the import as the progress page sees it.
struct ImportProgress {
    // Stored is the progress page's own: its hosts have reached the store (the engine never posts it).
    enum Kind : DWORD { Total = 1, ComputerDone = 2, Finished = 3, Stored = 4 };
    Kind What;
    DWORD Value;   // Total: computers (0 before the enumeration); ComputerDone: its 0-based index; Finished: processed
};

// The network calls of the import, as a table so that tests choose each outcome. The MAC queries are the host
// sheet's (GetMacQueries).
struct ImportNetworkTable {
    HRESULT (*Enumerate)(const wchar_t* container, NetworkComputerList& computers, BOOL ownContext);
    BOOL (*Resolve)(const wchar_t* name, DWORD* address);
};
// The platform's calls, unless a test has put its own table in place (null puts the platform's back).
const ImportNetworkTable& GetImportNetwork();
void SetImportNetworkForTest(const ImportNetworkTable* table);

// The subnet mask an imported host gets from the first octet of its address (host byte order): below 128 a class A
// mask, below 192 class B, else class C (an unresolved 0.0.0.0 gets class A).
DWORD ClassSubnetMask(DWORD address);
// The host name of a computer as the enumeration names it, every backslash removed.
std::wstring ImportedHostName(const std::wstring& remoteName);

// The import engine: finds the computers on a worker thread and builds one host record per computer; the progress
// page adds them to the store on its own thread once the worker has finished.
class CImportHosts {
public:
    CImportHosts() = default;
    CImportHosts(const CImportHosts&) = delete;
    CImportHosts& operator=(const CImportHosts&) = delete;

    // Takes the wizard's data (the container list is moved in) and empties the results.
    void Setup(ImportWizardData data);
    // Where the progress goes (the page binds it to its window with WM_IMPORT_PROGRESS).
    CWorkerEvents<ImportProgress>& Events() { return m_events; }

    // The worker body: enumerates, builds the hosts, posts Total, ComputerDone and Finished, sets DoneEvent.
    void Run();

    // Any thread: the worker stops at its next look at the flag.
    void Cancel();
    bool IsCancelled() const;

    // The GUI thread, after Finished: the hosts built, in enumeration order.
    const std::vector<CHost>& Results() const { return m_results; }

private:
    // Builds one host; false when the import was cancelled during its MAC lookup (the computer is dropped).
    bool ImportComputer(const std::wstring& name, const std::wstring& comment);
    // The worker's look at the flag: cancelled, or the run let go by the page.
    bool ShouldStop() const;

    mutable CriticalSection m_lock;
    bool m_cancelled = false;   // under m_lock
    ImportWizardData m_data;
    std::vector<CHost> m_results;
    CWorkerEvents<ImportProgress> m_events;
    UINT m_run = 0;
};
