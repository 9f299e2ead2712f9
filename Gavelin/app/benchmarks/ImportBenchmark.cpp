// The host import wizard over a large store, in-process on a scratch registry:
//   - what one AddHost costs in a store of that many hosts (its name check reads every host's folder and name), and
//     what a host costs in a batch of AddHosts (one read of the names for the batch);
//   - the wizard importing a domain's computers (a network table of the benchmark's own answers every lookup at once):
//     the time from the progress page to the finish page, and the window's responsiveness meanwhile (round trips of
//     a message sent to the sheet from another thread; the longest is how long the window did not answer).
//   GAVELIN_BUILD_DIR=<build> tools/bench.sh [--requests] ImportBenchmark [hosts in the store (10000)]
//   [computers to import (1000)]
//   With --requests the phases print wineserver requests per operation: per host added, per imported computer.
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
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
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

double SecondsSince(const LARGE_INTEGER& start)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return Seconds(start, now);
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

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int storeHosts = argc > 1 ? _wtoi(argv[1]) : 10000;
    g_computers = argc > 2 ? _wtoi(argv[2]) : 1000;
    ScratchRegistry registry;
    CGavelinRegistryDB store(kStoreVersion2015, NoData);
    store.Initialize();

    // The store: the hosts spread over a hundred folders, and an empty folder for the imported ones.
    CFolder target;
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
            data.Hosts.push_back(host);
        }
        target.FolderId = NewId();
        target.FolderName = L"Import";
        data.Folders.push_back(target);
        const HRESULT hr = store.ImportAll(data);
        wprintf(L"store: %d hosts in %zu folders (import 0x%08lX)\n", storeHosts, data.Folders.size(),
                static_cast<unsigned long>(hr));
    }

    {
        // AddHost alone, into a folder of its own that is emptied again.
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
        // The same number of hosts in one batch, whose names are checked against one read of the others.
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

    SetImportNetworkForTest(&kNetwork);
    SetMacQueriesForTest(&kMacQueries);
    ImportWizardContext context;
    context.Store = &store;
    context.ChooseFolder = [&](HWND, GUID& folderId) {
        folderId = target.FolderId;
        return true;
    };
    CImportHostsSheet sheet(IDS_IMPORT_WIZARD_CAPTION, nullptr, L"", 0, context);
    if (!sheet.Create()) {
        fwprintf(stderr, L"the wizard did not open\n");
        return 1;
    }
    const HWND window = sheet.m_hWnd;
    ShowWindow(window, SW_SHOW);
    auto current = [&] { return reinterpret_cast<HWND>(SendMessageW(window, PSM_GETCURRENTPAGEHWND, 0, 0)); };
    auto press = [&](int button) { SendMessageW(window, PSM_PRESSBUTTON, button, 0); };

    // Start → select, the domain chosen once the search has answered → options (the folder) → ready.
    press(PSBTN_NEXT);
    if (!PumpUntil([&] { return sheet.SelectPage.IsSearchAnswered(); }, 10000)) {
        fwprintf(stderr, L"the domain search did not answer\n");
        return 1;
    }
    HWND select = sheet.SelectPage.m_hWnd;
    SendDlgItemMessageW(select, IDC_IMPORT_CHOOSE_CONTAINERS, BM_CLICK, 0, 0);
    SendDlgItemMessageW(select, IDC_IMPORT_CONTAINERS, LB_SETSEL, TRUE, 0);
    press(PSBTN_NEXT);
    SendDlgItemMessageW(sheet.OptionPage.m_hWnd, IDC_IMPORT_FOLDER_CHANGE, BM_CLICK, 0, 0);
    press(PSBTN_NEXT);
    if (current() != sheet.ReadyPage.m_hWnd) {
        fwprintf(stderr, L"the wizard did not reach its ready page\n");
        return 1;
    }

    std::atomic<bool> stop{false};
    // Each round trip: when it was sent (seconds after the progress page was asked for) and how long it took (ms).
    std::vector<std::pair<double, double>> trips;
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    std::thread prober([&] {
        while (!stop) {
            const double sent = SecondsSince(start);
            LARGE_INTEGER a;
            QueryPerformanceCounter(&a);
            DWORD_PTR result = 0;
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 600000, &result);
            trips.emplace_back(sent, SecondsSince(a) * 1000.0);
            Sleep(5);
        }
    });
    BeginRequestPhase("import");
    press(PSBTN_NEXT);
    const bool finished = PumpUntil([&] { return sheet.IsEnded() || current() == sheet.FinishPage.m_hWnd; }, 3600000);
    QueryPerformanceCounter(&end);
    EndRequestPhase("import", static_cast<unsigned long long>(g_computers));
    stop = true;
    // The prober's last message is answered while it finishes.
    PumpUntil([&] { return false; }, 200);
    prober.join();

    std::vector<CHost> imported;
    store.GetHostsInFolder(target.FolderId, imported, HostParts::Key);
    std::vector<double> lengths;
    for (const auto& trip : trips) lengths.push_back(trip.second);
    std::sort(lengths.begin(), lengths.end());
    const auto worst = std::max_element(trips.begin(), trips.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; });
    wprintf(L"import: %d computers into %d hosts: %.2f s from the progress page to the finish page%ls, %zu hosts "
            L"added\n",
            g_computers, storeHosts, Seconds(start, end), finished ? L"" : L" (not reached)", imported.size());
    wprintf(L"responsiveness: %zu message round trips, median %.2f ms, longest %.2f ms (sent %.2f s after the "
            L"progress page was asked for)\n",
            trips.size(), lengths.empty() ? 0 : lengths[lengths.size() / 2], trips.empty() ? 0 : worst->second,
            trips.empty() ? 0 : worst->first);

    sheet.DestroyWindow();
    SetImportNetworkForTest(nullptr);
    SetMacQueriesForTest(nullptr);
    return finished ? 0 : 1;
}
