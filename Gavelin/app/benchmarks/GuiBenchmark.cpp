// The GUI program's main window under load, in-process on a scratch registry:
//   - the navigation tree's rebuild for folder trees of three levels (10 x 10 x 10 and 17 x 17 x 17 folders per level
//     by default: 1,110 and 5,219 folders), and with the hosts below their folders as the host choice dialog shows
//     (beside the time of reading all hosts);
//   - a background status run over 10,000 hosts through the kit's power module, which answers at once, with every
//     host listed as the all-hosts node shows them: how long the command holds the UI thread before the run starts,
//     time from the command to the run's end handled on the UI thread, store writes and registry calls per host, and
//     the window's responsiveness meanwhile (round trips of a message sent to it from another thread), beside the
//     wineserver's own pauses, which hold every thread of the process alike (it saves the registry every 30 s while
//     it has changes, some 100-300 ms with ten thousand hosts stored): a round trip that overlaps one is told apart;
//   - what the run's status write costs on the UI thread (a host's power status alone), one host per store call against
//     a batch per call.
//   GAVELIN_BUILD_DIR=<build> tools/bench.sh [--requests] GuiBenchmark [folders per level, comma-separated (10,17)]
//   [hosts (10000); 0 skips the status run] [tree rounds (1)] [1: the host list stays empty during the run]
//   With --requests the phases print wineserver requests per operation: per rebuild, per host read (whole, the keys
//   alone, a status check's values), per host of the status run (every thread of the process), per host written.
#include "app/GavelinApp.h"
#include "app/GavelinDoc.h"
#include "app/MainFrame.h"
#include "KitModuleApp.h"
#include "RunUntilIdle.h"
#include "WindowProbe.h"
#include "base/RegKeyEx.h"
#include "model/Host.h"
#include "model/RecordFields.h"
#include "res/Resource.h"
#include "ui/View.h"
#include "store/GavelinRegistryDB.h"
#include "support/RequestPhase.h"
#include "support/ScratchRegistry.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double Seconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

HRESULT NoGroups(CGavelinData&)
{
    return S_OK;
}

GUID NewId()
{
    GUID id;
    UuidCreate(&id);
    return id;
}

// `levels` levels of folders below the parent, perLevel below each: F0, F0-0, F0-0-0, ...
void AddFolderTree(int perLevel, std::vector<CFolder>& folders, int levels = 3, const GUID& parent = GUID_NULL,
                   const std::wstring& prefix = L"F")
{
    if (levels == 0) return;
    for (int i = 0; i < perLevel; ++i) {
        CFolder folder;
        folder.FolderId = NewId();
        folder.FolderName = prefix + std::to_wstring(i);
        folder.ParentFolderId = parent;
        folders.push_back(folder);
        AddFolderTree(perLevel, folders, levels - 1, folder.FolderId, folder.FolderName + L"-");
    }
}

std::vector<int> ParseSizes(const wchar_t* text)
{
    std::vector<int> sizes;
    for (const wchar_t* p = text; *p;) {
        wchar_t* end = nullptr;
        const long value = wcstol(p, &end, 10);
        if (end == p) break;
        if (value > 0) sizes.push_back(static_cast<int>(value));
        p = *end == L',' ? end + 1 : end;
    }
    return sizes;
}

// Replaces the store's contents; the import writes the records as they are, without the per-record name checks.
HRESULT ImportStore(CGavelinData& data)
{
    CGavelinRegistryDB store(kStoreVersion2015, NoGroups);
    store.Initialize();
    return store.ImportAll(data);
}

double TimeRebuilds(CGavelinTreeCtrl& tree, int rounds, const char* phase)
{
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    BeginRequestPhase(phase);
    for (int i = 0; i < rounds; ++i) tree.Rebuild();
    EndRequestPhase(phase, static_cast<unsigned long long>(rounds));
    QueryPerformanceCounter(&end);
    return Seconds(start, end) * 1000.0 / rounds;
}

// Writes every host's power status through the store as the status run does, `batch` hosts per call, and prints time
// and registry calls per host.
void TimeStatusWrites(CGavelinDB& store, const std::vector<CHost>& hosts, size_t batch, const char* phase)
{
    std::vector<HostCheckResult> results;
    for (const CHost& host : hosts) {
        HostCheckResult result;
        result.HostId = host.HostId;
        result.WritesPowerStatus = true;
        result.PowerStatus = PowerStatusOn;
        results.push_back(result);
    }
    const unsigned long long callsBefore = RegistryFaultInjector::TotalCalls();
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    BeginRequestPhase(phase);
    HRESULT hr = S_OK;
    for (size_t i = 0; i < results.size() && SUCCEEDED(hr); i += batch) {
        const size_t count = std::min(batch, results.size() - i);
        hr = store.WriteCheckResults(std::vector<HostCheckResult>(
            results.begin() + static_cast<ptrdiff_t>(i), results.begin() + static_cast<ptrdiff_t>(i + count)));
    }
    EndRequestPhase(phase, hosts.size());
    QueryPerformanceCounter(&end);
    const double perHost = hosts.empty() ? 0 : 1.0 / static_cast<double>(hosts.size());
    wprintf(L"%hs: %.1f us and %.2f registry calls per host (0x%08lX)\n", phase,
            Seconds(start, end) * 1e6 * perHost,
            static_cast<double>(RegistryFaultInjector::TotalCalls() - callsBefore) * perHost,
            static_cast<unsigned long>(hr));
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::vector<int> sizes = ParseSizes(argc > 1 ? argv[1] : L"10,17");
    const int hostCount = argc > 2 ? _wtoi(argv[2]) : 10000;
    const int rounds = std::max(1, argc > 3 ? _wtoi(argv[3]) : 1);
    const bool emptyList = argc > 4 && _wtoi(argv[4]) == 1;
    if (sizes.empty()) {
        fwprintf(stderr, L"no folder tree size given\n");
        return 2;
    }
    ScratchRegistry registry;
    OleInitialize(nullptr);
    CGavelinApp app;
    GUID moduleId = GUID_NULL;
    if (!LoadKitModuleApp(app, moduleId)) return 1;

    CGavelinDoc document(app.Settings);
    {
        CGavelinData data;
        ImportStore(data);
    }
    document.OnNewDocument();
    CMainFrame frame(document, CFrameServices{app.Settings, app.Plugins, app.AssetMaster, false, WriteAutorunEntry});
    if (!frame.LoadFrame()) return 1;
    app.m_mainWindow = frame.m_hWnd;
    ShowWindow(frame.m_hWnd, SW_SHOW);
    // The window's start-up work (its first tree, listing and status run, over the still empty store) is done before
    // anything is timed.
    RunUntilIdle(frame);

    for (const int perLevel : sizes) {
        CGavelinData data;
        AddFolderTree(perLevel, data.Folders);
        const HRESULT hr = ImportStore(data);
        const std::string phase = "tree rebuild, " + std::to_string(data.Folders.size()) + " folders";
        const double perRebuild = TimeRebuilds(frame.Tree(), rounds, phase.c_str());
        wprintf(L"tree rebuild, %zu folders (import 0x%08lX): %.1f ms per rebuild (%u nodes, %d rounds)\n",
                data.Folders.size(), static_cast<unsigned long>(hr), perRebuild,
                TreeView_GetCount(frame.Tree().m_hWnd), rounds);
    }
    if (hostCount <= 0) {
        app.m_mainWindow = nullptr;
        frame.DestroyWindow();
        return 0;
    }

    {
        // The first tree size again, now with the hosts spread over its leaf folders.
        CGavelinData data;
        AddFolderTree(sizes.front(), data.Folders);
        std::vector<GUID> leaves;
        for (const CFolder& folder : data.Folders) {
            if (std::count(folder.FolderName.begin(), folder.FolderName.end(), L'-') == 2) leaves.push_back(folder.FolderId);
        }
        for (int i = 0; i < hostCount; ++i) {
            CHost host;
            host.HostId = NewId();
            host.DisplayName = host.HostName = L"host-" + std::to_wstring(i);
            host.FolderId = leaves[static_cast<size_t>(i) % leaves.size()];
            host.IPAddress = 0x7F000001;
            host.PowerCheckMethod = PowerCheckModule;
            host.ModuleId = moduleId;
            data.Hosts.push_back(host);
        }
        const HRESULT hr = ImportStore(data);
        wprintf(L"store: %zu folders, %d hosts (import 0x%08lX)\n", data.Folders.size(), hostCount,
                static_cast<unsigned long>(hr));
    }
    {
        // What the status run used to spend on the UI thread before it started, and what the tree with host nodes
        // spends on reading.
        std::vector<CHost> hosts;
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        BeginRequestPhase("read hosts whole");
        HRESULT hr = document.GetStore()->GetHosts(hosts);
        EndRequestPhase("read hosts whole", hosts.size());
        QueryPerformanceCounter(&end);
        wprintf(L"GetHosts: %zu hosts in %.2f s (0x%08lX)\n", hosts.size(), Seconds(start, end),
                static_cast<unsigned long>(hr));
        // The host keys alone (what the host choice tree reads), and what the status run reads on its thread.
        auto timeRead = [&](HostParts parts, const char* phase, const wchar_t* what) {
            hosts.clear();
            const unsigned long long callsBefore = RegistryFaultInjector::TotalCalls();
            QueryPerformanceCounter(&start);
            BeginRequestPhase(phase);
            hr = document.GetStore()->GetHosts(hosts, parts);
            EndRequestPhase(phase, hosts.size());
            QueryPerformanceCounter(&end);
            wprintf(L"GetHosts, %ls: %zu hosts in %.2f s, %.1f registry calls per host (0x%08lX)\n", what,
                    hosts.size(), Seconds(start, end),
                    static_cast<double>(RegistryFaultInjector::TotalCalls() - callsBefore) /
                        std::max<size_t>(1, hosts.size()),
                    static_cast<unsigned long>(hr));
        };
        timeRead(HostParts::Key, "read host keys", L"host keys alone");
        timeRead(HostParts::StatusCheckValues, "read status check values", L"a status check's values (the run's read)");
    }
    {
        CGavelinTreeCtrl hostTree;
        hostTree.m_nodeMask = TreeMaskFolders | TreeMaskHosts;
        hostTree.SetDataSource(&frame);
        RECT rect = {0, 0, 300, 400};
        hostTree.Create(TVS_HASBUTTONS | TVS_HASLINES, rect, frame.m_hWnd, 1046);
        const double perRebuild = TimeRebuilds(hostTree, rounds, "tree rebuild with host nodes");
        wprintf(L"tree rebuild with host nodes: %.1f ms per rebuild (%u nodes, %d rounds)\n", perRebuild,
                TreeView_GetCount(hostTree.m_hWnd), rounds);
        hostTree.DestroyWindow();
    }

    if (!emptyList) {
        // The all-hosts node lists every host, as the user sees it, and the run's end re-reads them.
        frame.Tree().Rebuild();
        SendMessageW(frame.m_hWnd, WM_SELECT_TREE_NODE, TreeNodeAllHosts, 0);
        RunUntilIdle(frame);
    }
    const int listed = static_cast<int>(SendMessageW(frame.GetView(0)->m_hWnd, LVM_GETITEMCOUNT, 0, 0));

    const unsigned runsBefore = frame.GetFinishedRunCount();
    const unsigned writesBefore = frame.GetStatusWriteCount();
    LARGE_INTEGER start, queued, end;
    QueryPerformanceCounter(&start);
    CWindowProbe probe(frame.m_hWnd);
    const unsigned long long callsBefore = RegistryFaultInjector::TotalCalls();
    BeginRequestPhase("status run");
    SendMessageW(frame.m_hWnd, WM_COMMAND, ID_REFRESH_ALL_HOSTS, 0);
    QueryPerformanceCounter(&queued);
    auto threadSeconds = [] {
        FILETIME created, exited, kernel, user;
        GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
        auto value = [](const FILETIME& time) {
            return static_cast<double>(static_cast<ULONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 1e7;
        };
        return value(kernel) + value(user);
    };
    const double uiBefore = threadSeconds();
    double uiAtStart = 0;
    // The progress bar shows from the run's start, once its hosts are read.
    LARGE_INTEGER started = {};
    HWND progress = frame.StatusBar().GetProgressCtrl();
    CMessageLoop::ForThread().RunUntil([&] {
        if (!started.QuadPart && IsWindowVisible(progress)) {
            QueryPerformanceCounter(&started);
            uiAtStart = threadSeconds();
        }
        return frame.GetFinishedRunCount() > runsBefore;
    });
    QueryPerformanceCounter(&end);
    const double uiAtEnd = threadSeconds();
    EndRequestPhase("status run", static_cast<unsigned long long>(hostCount));
    probe.Stop();
    const unsigned long long calls = RegistryFaultInjector::TotalCalls() - callsBefore;
    const unsigned writes = frame.GetStatusWriteCount() - writesBefore;

    wprintf(L"status run command: %.2f s on the UI thread before it returns\n", Seconds(start, queued));
    wprintf(L"status run: %d hosts (%d listed) in %.2f s (%.0f hosts/s) to the run's end handled on the UI thread\n",
            hostCount, listed, Seconds(start, end), hostCount / Seconds(start, end));
    wprintf(L"status run: its hosts read and its items started %.2f s after the command; the UI thread's own time "
            L"(CPU) %.2f s while the hosts were read, %.2f s of the %.2f s after\n",
            started.QuadPart ? Seconds(start, started) : 0.0, uiAtStart - uiBefore, uiAtEnd - uiAtStart,
            started.QuadPart ? Seconds(started, end) : 0.0);
    wprintf(L"store writes: %.2f per host (%u status writes), registry calls: %.1f per host\n",
            static_cast<double>(writes) / hostCount, writes, static_cast<double>(calls) / hostCount);
    probe.Print(L"the command");
    {
        std::vector<CHost> hosts;
        document.GetStore()->GetHosts(hosts, HostParts::Key);
        TimeStatusWrites(*document.GetStore(), hosts, 1, "status write, one host per call");
        TimeStatusWrites(*document.GetStore(), hosts, 128, "status write, 128 hosts per call");
    }
    app.m_mainWindow = nullptr;
    frame.DestroyWindow();
    return 0;
}
