// The GUI program's main window under load, in-process on a scratch registry:
//   - the navigation tree's rebuild with 1,000 folders (10 x 10 x 10);
//   - a background status run over 10,000 hosts through the kit's power module, which answers at once: time from the
//     command to the run's end handled on the UI thread, store writes and registry calls per host, and the window's
//     responsiveness meanwhile (round trips of a message sent to it from another thread).
//   GAVELIN_BUILD_DIR=<build> tools/bench.sh GuiBenchmark [folders-per-level (10)] [hosts (10000)] [tree rounds (1)]
#include "app/GavelinApp.h"
#include "app/GavelinDoc.h"
#include "app/MainFrame.h"
#include "base/Guid.h"
#include "base/RegKeyEx.h"
#include "model/Host.h"
#include "model/RecordFields.h"
#include "res/Resource.h"
#include "store/GavelinRegistryDB.h"
#include "support/ScratchRegistry.h"
#include "views/SplashWnd.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// The kit module that tests/engine puts into benchmarks/GavelinModule.
const wchar_t* const kBenchmarkModuleId = L"{2B0D3F4E-6A71-4C0B-9E55-0D8A9C3B1F31}";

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

// Counts the run's item events that reach the frame: each is one status write into the store.
struct EventCounter : CMessageFilter {
    HWND frame = nullptr;
    unsigned itemEvents = 0;
    bool finished = false;
    bool PreTranslateMessage(MSG& message) override
    {
        if (message.hwnd == frame && message.message == WM_FRAME_ACTION_EVENT) {
            const DWORD event = static_cast<DWORD>(message.wParam & 0xFF);
            if (event >= ActionEventItemStarted && event <= ActionEventItemUpdated) ++itemEvents;
            if (event == ActionEventRunFinished) finished = true;
        }
        return false;
    }
};

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int perLevel = argc > 1 ? _wtoi(argv[1]) : 10;
    const int hostCount = argc > 2 ? _wtoi(argv[2]) : 10000;
    ScratchRegistry registry;
    OleInitialize(nullptr);
    CGavelinApp app;
    app.Plugins.LoadAll();
    GUID moduleId = GUID_NULL;
    GuidFromString(kBenchmarkModuleId, &moduleId);
    if (!app.Plugins.ModuleManager.Lookup(moduleId)) {
        fwprintf(stderr, L"the kit module is not beside the benchmark (GavelinModule\\EngineBenchmarkModule.dll)\n");
        return 1;
    }
    SetEnvironmentVariableW(L"GAVELIN_TEST_PLUGIN_LOG", nullptr);
    CSplashWnd::s_showSplash = FALSE;

    CGavelinDoc document(app.Settings);
    {
        // Built in one import: adding records one by one checks every name against its siblings.
        CGavelinData data;
        auto newId = [] {
            GUID id;
            UuidCreate(&id);
            return id;
        };
        for (int a = 0; a < perLevel; ++a) {
            CFolder top;
            top.FolderId = newId();
            top.FolderName = L"F" + std::to_wstring(a);
            data.Folders.push_back(top);
            for (int b = 0; b < perLevel; ++b) {
                CFolder middle;
                middle.FolderId = newId();
                middle.FolderName = top.FolderName + L"-" + std::to_wstring(b);
                middle.ParentFolderId = top.FolderId;
                data.Folders.push_back(middle);
                for (int c = 0; c < perLevel; ++c) {
                    CFolder leaf;
                    leaf.FolderId = newId();
                    leaf.FolderName = middle.FolderName + L"-" + std::to_wstring(c);
                    leaf.ParentFolderId = middle.FolderId;
                    data.Folders.push_back(leaf);
                }
            }
        }
        for (int i = 0; i < hostCount; ++i) {
            CHost host;
            host.HostId = newId();
            host.DisplayName = host.HostName = L"host-" + std::to_wstring(i);
            host.IPAddress = 0x7F000001;
            host.PowerCheckMethod = PowerCheckModule;
            host.ModuleId = moduleId;
            data.Hosts.push_back(host);
        }
        CGavelinRegistryDB store(kStoreVersion2015, NoGroups);
        store.Initialize();
        const HRESULT hr = store.ImportAll(data);
        wprintf(L"store: %zu folders, %d hosts (import 0x%08lX)\n", data.Folders.size(), hostCount,
                static_cast<unsigned long>(hr));
    }
    document.OnNewDocument();
    CMainFrame frame(document);
    if (!frame.LoadFrame()) return 1;
    app.m_mainWindow = frame.m_hWnd;
    ShowWindow(frame.m_hWnd, SW_SHOW);

    const int rounds = argc > 3 ? _wtoi(argv[3]) : 1;
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (int i = 0; i < rounds; ++i) frame.Tree().Rebuild();
    QueryPerformanceCounter(&end);
    const unsigned nodes = TreeView_GetCount(frame.Tree().m_hWnd);
    wprintf(L"tree rebuild: %.1f ms per rebuild (%u nodes, %d rounds)\n", Seconds(start, end) * 1000.0 / rounds, nodes,
            rounds);

    EventCounter counter;
    counter.frame = frame.m_hWnd;
    CMessageLoop::ForThread().AddFilter(&counter);
    std::atomic<bool> stop{false};
    std::atomic<bool> proberDone{false};
    std::vector<double> trips;
    std::thread prober([&] {
        while (!stop) {
            LARGE_INTEGER a, b;
            QueryPerformanceCounter(&a);
            DWORD_PTR result = 0;
            SendMessageTimeoutW(frame.m_hWnd, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
            QueryPerformanceCounter(&b);
            trips.push_back(Seconds(a, b) * 1000.0);
            Sleep(5);
        }
        proberDone = true;
    });
    const unsigned long long callsBefore = RegistryFaultInjector::TotalCalls();
    QueryPerformanceCounter(&start);
    PostMessageW(frame.m_hWnd, WM_COMMAND, ID_REFRESH_ALL_HOSTS, 0);
    CMessageLoop::ForThread().RunUntil([&] { return counter.finished; });
    QueryPerformanceCounter(&end);
    stop = true;
    // The prober's last message is answered while it finishes.
    while (!proberDone) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    prober.join();
    const unsigned long long calls = RegistryFaultInjector::TotalCalls() - callsBefore;
    CMessageLoop::ForThread().RemoveFilter(&counter);

    std::sort(trips.begin(), trips.end());
    const double median = trips.empty() ? 0 : trips[trips.size() / 2];
    const double worst = trips.empty() ? 0 : trips.back();
    wprintf(L"status run: %d hosts in %.2f s (%.0f hosts/s) to the run's end handled on the UI thread\n", hostCount,
            Seconds(start, end), hostCount / Seconds(start, end));
    wprintf(L"store writes: %.2f per host (%u status writes), registry calls: %.1f per host\n",
            static_cast<double>(counter.itemEvents) / hostCount, counter.itemEvents,
            static_cast<double>(calls) / hostCount);
    wprintf(L"responsiveness: %zu message round trips during the run, median %.2f ms, worst %.2f ms\n", trips.size(),
            median, worst);
    app.m_mainWindow = nullptr;
    frame.DestroyWindow();
    return 0;
}
