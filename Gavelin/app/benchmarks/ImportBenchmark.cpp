// The host import wizard over a large store, in-process on a scratch registry:
//   - what one AddHost costs in a store of that many hosts (its name check reads every host's folder and name), and
//     what a host costs in a batch of AddHosts (one read of the names for the batch);
//   - the wizard importing a domain's computers (a network table of the benchmark's own answers every lookup at once):
//     the time from the progress page to the finish page, and the window's responsiveness meanwhile (round trips of
//     a message sent to it from another thread; the longest is how long the window did not answer);
//   - with status runs, the same import from a wizard over the main window's store while the window's background
//     status runs go on, one after the other, over the store's hosts through the kit's power module, which answers at
//     once: the window writes each finished host's status into the store that the wizard's batch adds to, and the
//     round trips are those of the main window.
//   GAVELIN_BUILD_DIR=<build> tools/bench.sh [--requests] ImportBenchmark [hosts in the store (10000)]
//   [computers to import (1000)] [1: with status runs]
//   With --requests the phases print wineserver requests per operation: per host added, per imported computer.
#include "app/GavelinApp.h"
#include "app/GavelinDoc.h"
#include "app/MainFrame.h"
#include "KitModuleApp.h"
#include "RunUntilIdle.h"
#include "WindowProbe.h"
#include "dialogs/HostSheetRules.h"
#include "dialogs/ImportHosts.h"
#include "dialogs/ImportHostsSheet.h"
#include "model/Folder.h"
#include "model/Host.h"
#include "res/Resource.h"
#include "ui/MessageLoop.h"
#include "store/GavelinRegistryDB.h"
#include "base/Guid.h"
#include "base/RegKeyEx.h"
#include "support/RequestPhase.h"
#include "support/ScratchRegistry.h"
#include "testing/MacQueryStubs.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kDomain[] = L"BENCH";
int g_computers = 1000;

double Seconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

GUID NewId()
{
    GUID id;
    UuidCreate(&id);
    return id;
}

// The network: one domain of g_computers computers, each at an address of its own, whose MAC the first query gives.
HRESULT Enumerate(const wchar_t* container, NetworkComputerList& computers, BOOL ownContext)
{
    computers.clear();
    if (ownContext) return S_OK;
    if (!container) {
        computers.push_back({kDomain, L""});
        return S_OK;
    }
    for (int i = 0; i < g_computers; ++i) computers.push_back({L"\\\\PC-" + std::to_wstring(i), L"bench"});
    return S_OK;
}
BOOL Resolve(const wchar_t* name, DWORD* address)
{
    *address = 0x0A000000 | static_cast<DWORD>(_wtoi(name + 3));
    return TRUE;
}
BOOL Arp(DWORD address, BYTE mac[6])
{
    const BYTE known[6] = {0x02, 0x00, 0x5E, static_cast<BYTE>(address >> 16), static_cast<BYTE>(address >> 8),
                           static_cast<BYTE>(address)};
    std::copy(known, known + 6, mac);
    return TRUE;
}
const ImportNetworkTable kNetwork = {Enumerate, Resolve};
const MacQueryTable kMacQueries = {Arp, MacQueryStubs::NoNodeStatus, MacQueryStubs::NoAdapter,
                                   MacQueryStubs::OnWindows6};

// Handles the thread's messages until the condition holds (at most the time); false when it did not.
template <typename Condition>
bool PumpUntil(Condition done, DWORD timeoutMs)
{
    for (const DWORD start = GetTickCount(); !done();) {
        if (GetTickCount() - start > timeoutMs) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (CMessageLoop::ForThread().PreTranslate(message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done()) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

HRESULT NoData(CGavelinData&)
{
    return S_OK;
}

// The store's records: the hosts spread over a hundred folders, and an empty folder for the imported ones. With a
// module id, each host's status comes from that power module.
CGavelinData StoreData(int storeHosts, const GUID& moduleId, CFolder& target)
{
    CGavelinData data;
    for (int i = 0; i < 100; ++i) {
        CFolder folder;
        folder.FolderId = NewId();
        folder.FolderName = L"F" + std::to_wstring(i);
        data.Folders.push_back(folder);
    }
    for (int i = 0; i < storeHosts; ++i) {
        CHost host;
        host.HostId = NewId();
        host.DisplayName = host.HostName = L"host-" + std::to_wstring(i);
        host.FolderId = data.Folders[static_cast<size_t>(i) % data.Folders.size()].FolderId;
        if (!IsNullGuid(moduleId)) {
            host.IPAddress = 0x7F000001;
            host.PowerCheckMethod = PowerCheckModule;
            host.ModuleId = moduleId;
        }
        data.Hosts.push_back(host);
    }
    target.FolderId = NewId();
    target.FolderName = L"Import";
    data.Folders.push_back(target);
    return data;
}

// One AddHost after the other beside the same number of hosts in one batch, into a folder of their own that is
// emptied again.
void TimeAdds(CGavelinDB& store, int storeHosts)
{
    CFolder probe;
    probe.FolderName = L"Probe";
    store.AddFolder(probe);
    constexpr int kAdds = 10;
    const unsigned long long callsBefore = RegistryFaultInjector::TotalCalls();
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    BeginRequestPhase("AddHost");
    HRESULT hr = S_OK;
    for (int i = 0; i < kAdds && SUCCEEDED(hr); ++i) {
        CHost host;
        host.DisplayName = host.HostName = L"probe-" + std::to_wstring(i);
        host.FolderId = probe.FolderId;
        hr = store.AddHost(host);
    }
    EndRequestPhase("AddHost", kAdds);
    QueryPerformanceCounter(&end);
    wprintf(L"AddHost into %d hosts: %.1f ms and %.0f registry calls per host (0x%08lX)\n", storeHosts,
            Seconds(start, end) * 1000.0 / kAdds,
            static_cast<double>(RegistryFaultInjector::TotalCalls() - callsBefore) / kAdds,
            static_cast<unsigned long>(hr));
    // The batch's names are checked against one read of the others.
    std::vector<CHost> batch;
    for (int i = 0; i < kAdds; ++i) {
        CHost host;
        host.DisplayName = host.HostName = L"batch-" + std::to_wstring(i);
        host.FolderId = probe.FolderId;
        batch.push_back(host);
    }
    std::vector<HRESULT> results;
    const unsigned long long batchCallsBefore = RegistryFaultInjector::TotalCalls();
    QueryPerformanceCounter(&start);
    BeginRequestPhase("AddHosts");
    hr = store.AddHosts(batch, results);
    EndRequestPhase("AddHosts", kAdds);
    QueryPerformanceCounter(&end);
    wprintf(L"AddHosts of %d into %d hosts: %.1f ms and %.0f registry calls per host (0x%08lX)\n", kAdds, storeHosts,
            Seconds(start, end) * 1000.0 / kAdds,
            static_cast<double>(RegistryFaultInjector::TotalCalls() - batchCallsBefore) / kAdds,
            static_cast<unsigned long>(hr));
    store.DeleteFolder(probe.FolderId, TRUE);
}

// The import wizard over a store, its computers going into one folder.
class ImportRun {
public:
    ImportRun(CGavelinDB& store, const GUID& targetFolderId, HWND parent) : m_store(store)
    {
        SetImportNetworkForTest(&kNetwork);
        SetMacQueriesForTest(&kMacQueries);
        m_context.Store = &store;
        m_context.ChooseFolder = [targetFolderId](HWND, GUID& folderId) {
            folderId = targetFolderId;
            return true;
        };
        m_targetFolderId = targetFolderId;
        m_sheet = std::make_unique<CImportHostsSheet>(IDS_IMPORT_WIZARD_CAPTION, parent, L"", 0, m_context);
    }
    ~ImportRun()
    {
        if (m_sheet->m_hWnd) m_sheet->DestroyWindow();
        SetImportNetworkForTest(nullptr);
        SetMacQueriesForTest(nullptr);
    }
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    HWND Window() const { return m_sheet->m_hWnd; }

    // Opens the wizard and goes from its start page through the select page (the domain chosen once the search has
    // answered) and the option page (the folder) to its ready page; false, said on the error output, when it cannot.
    bool OpenAtReadyPage()
    {
        if (!m_sheet->Create()) {
            fwprintf(stderr, L"the wizard did not open\n");
            return false;
        }
        ShowWindow(Window(), SW_SHOW);
        Press(PSBTN_NEXT);
        if (!PumpUntil([&] { return m_sheet->SelectPage.IsSearchAnswered(); }, 10000)) {
            fwprintf(stderr, L"the domain search did not answer\n");
            return false;
        }
        HWND select = m_sheet->SelectPage.m_hWnd;
        SendDlgItemMessageW(select, IDC_IMPORT_CHOOSE_CONTAINERS, BM_CLICK, 0, 0);
        SendDlgItemMessageW(select, IDC_IMPORT_CONTAINERS, LB_SETSEL, TRUE, 0);
        Press(PSBTN_NEXT);
        SendDlgItemMessageW(m_sheet->OptionPage.m_hWnd, IDC_IMPORT_FOLDER_CHANGE, BM_CLICK, 0, 0);
        Press(PSBTN_NEXT);
        if (Current() != m_sheet->ReadyPage.m_hWnd) {
            fwprintf(stderr, L"the wizard did not reach its ready page\n");
            return false;
        }
        return true;
    }

    // From the ready page to the finish page; `meanwhile` is called between passes of the message loop.
    template <typename Meanwhile>
    bool Import(Meanwhile meanwhile)
    {
        BeginRequestPhase("import");
        Press(PSBTN_NEXT);
        const bool finished = PumpUntil(
            [&] {
                meanwhile();
                return m_sheet->IsEnded() || Current() == m_sheet->FinishPage.m_hWnd;
            },
            3600000);
        EndRequestPhase("import", static_cast<unsigned long long>(g_computers));
        return finished;
    }

    size_t ImportedCount()
    {
        std::vector<CHost> imported;
        m_store.GetHostsInFolder(m_targetFolderId, imported, HostParts::Key);
        return imported.size();
    }

private:
    HWND Current() const { return reinterpret_cast<HWND>(SendMessageW(Window(), PSM_GETCURRENTPAGEHWND, 0, 0)); }
    void Press(int button) { SendMessageW(Window(), PSM_PRESSBUTTON, button, 0); }

    CGavelinDB& m_store;
    GUID m_targetFolderId = GUID_NULL;
    ImportWizardContext m_context;
    std::unique_ptr<CImportHostsSheet> m_sheet;
};

void PrintImport(double seconds, bool finished, int storeHosts, size_t added)
{
    wprintf(L"import: %d computers into %d hosts: %.2f s from the progress page to the finish page%ls, %zu hosts "
            L"added\n",
            g_computers, storeHosts, seconds, finished ? L"" : L" (not reached)", added);
}

// The wizard alone over a store of its own; the round trips are the wizard's.
int ImportAlone(int storeHosts)
{
    CGavelinRegistryDB store(kStoreVersion2015, NoData);
    store.Initialize();
    CFolder target;
    {
        CGavelinData data = StoreData(storeHosts, GUID_NULL, target);
        const HRESULT hr = store.ImportAll(data);
        wprintf(L"store: %d hosts in %zu folders (import 0x%08lX)\n", storeHosts, data.Folders.size(),
                static_cast<unsigned long>(hr));
    }
    TimeAdds(store, storeHosts);

    ImportRun run(store, target.FolderId, nullptr);
    if (!run.OpenAtReadyPage()) return 1;
    CWindowProbe probe(run.Window());
    const bool finished = run.Import([] {});
    const double seconds = probe.SecondsSinceStart();
    probe.Stop();
    PrintImport(seconds, finished, storeHosts, run.ImportedCount());
    probe.Print(L"the progress page was asked for");
    return finished ? 0 : 1;
}

// The wizard over the main window's store while the window's status runs go on; the round trips are the main
// window's.
int ImportDuringStatusRuns(int storeHosts)
{
    OleInitialize(nullptr);
    CGavelinApp app;
    GUID moduleId = GUID_NULL;
    if (!LoadKitModuleApp(app, moduleId)) return 1;
    {
        // The lists exist before the document opens the store, which then reads no initial data file.
        CGavelinRegistryDB lists(kStoreVersion2015, NoData);
        lists.Initialize();
    }
    CGavelinDoc document(app.Settings);
    document.OnNewDocument();
    CGavelinDB* store = document.GetStore();
    if (!store) return 1;
    CMainFrame frame(document, CFrameServices{app.Settings, app.Plugins, app.AssetMaster, false, WriteAutorunEntry});
    if (!frame.LoadFrame()) return 1;
    app.m_mainWindow = frame.m_hWnd;
    ShowWindow(frame.m_hWnd, SW_SHOW);
    // The window's start-up work (its first tree, listing and status run, over the still empty store).
    RunUntilIdle(frame);
    CFolder target;
    {
        CGavelinData data = StoreData(storeHosts, moduleId, target);
        const HRESULT hr = store->ImportAll(data);
        wprintf(L"store: %d hosts in %zu folders, their statuses from the kit module (import 0x%08lX)\n", storeHosts,
                data.Folders.size(), static_cast<unsigned long>(hr));
    }

    int result = 1;
    {
        ImportRun run(*store, target.FolderId, frame.m_hWnd);
        if (!run.OpenAtReadyPage()) return 1;
        // A status run going: its hosts read and its items running, each finished one written from the window.
        auto startRun = [&] { SendMessageW(frame.m_hWnd, WM_COMMAND, ID_REFRESH_ALL_HOSTS, 0); };
        const HWND progress = frame.StatusBar().GetProgressCtrl();
        startRun();
        if (!PumpUntil([&] { return IsWindowVisible(progress) != FALSE; }, 120000)) {
            fwprintf(stderr, L"the status run did not start\n");
            return 1;
        }
        const unsigned writesBefore = frame.GetStatusWriteCount();
        const unsigned runsBefore = frame.GetFinishedRunCount();
        CWindowProbe probe(frame.m_hWnd);
        // Another run as soon as one ends, for as long as the import goes on.
        const bool finished = run.Import([&] {
            if (!frame.IsRefreshRunning()) startRun();
        });
        const double seconds = probe.SecondsSinceStart();
        const unsigned writes = frame.GetStatusWriteCount() - writesBefore;
        const unsigned runsEnded = frame.GetFinishedRunCount() - runsBefore;
        probe.Stop();
        PrintImport(seconds, finished, storeHosts, run.ImportedCount());
        wprintf(L"status runs meanwhile: %u status writes, %u runs ended (one going when the import began, another "
                L"started as each ended)\n",
                writes, runsEnded);
        probe.Print(L"the progress page was asked for");
        result = finished ? 0 : 1;
    }
    // The last run's threads end before the window goes.
    RunUntilIdle(frame);
    app.m_mainWindow = nullptr;
    frame.DestroyWindow();
    return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int storeHosts = argc > 1 ? _wtoi(argv[1]) : 10000;
    g_computers = argc > 2 ? _wtoi(argv[2]) : 1000;
    const bool withStatusRuns = argc > 3 && _wtoi(argv[3]) == 1;
    ScratchRegistry registry;
    return withStatusRuns ? ImportDuringStatusRuns(storeHosts) : ImportAlone(storeHosts);
}
