// Fill and sort of the host list, and a run of the action progress dialog, with figures printed:
//   tools/bench.sh [--requests] HostListBenchmark [hosts (default 10000)] [items (default 10000)]
//   [hosts for the per-comparison lookup (default 2000)]
// With --requests each phase prints wineserver requests per row (per item for the progress dialog's run).
// The last figure sorts the same rows the way a comparison that finds both rows by their item data would (one list
// search per row and comparison), for comparison with the sort by ranks the view uses.

#include "views/ActionDlg.h"
#include "views/GavelinView.h"
#include "views/HostListRules.h"
#include "testing/StandInViewSite.h"
#include "res/Resource.h"

#include "engine/ActionManager.h"
#include "config/AppConfig.h"
#include "model/AssetMasterDB.h"
#include "plugin/PluginManagerSet.h"
#include "ui/FrameWnd.h"
#include "ui/ListViewText.h"

#include "base/Guid.h"
#include "base/Text.h"

#include "support/RequestPhase.h"

#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

const wchar_t* const kBenchmarkModuleId = L"{2B0D3F4E-6A71-4C0B-9E55-0D8A9C3B1F31}";

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::vector<CHost> MakeHosts(int count)
{
    std::vector<CHost> hosts(count);
    srand(12345);
    for (int i = 0; i < count; ++i) {
        CHost& host = hosts[i];
        CreateGuid(host.HostId);
        host.DisplayName = Format(L"host%05d", i);
        host.HostName = host.DisplayName;
        host.IPAddress = 0x0A000000 | static_cast<DWORD>((rand() << 8 ^ rand()) & 0xFFFFFF);
        host.PowerStatus = static_cast<DWORD>(i % 3);
        host.GroupFlag = static_cast<DWORD>(i % 7);
        GuidFromString(kBenchmarkModuleId, &host.ModuleId);
    }
    return hosts;
}

bool CheckSortedByAddress(HWND list, bool ascending)
{
    int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::wstring previous;
    for (int row = 0; row < count; ++row) {
        std::wstring key = FormatIpSortKey(GetListViewItemText(list, row, HostColumnIPAddress));
        if (row > 0 && (ascending ? lstrcmpW(previous.c_str(), key.c_str()) > 0
                                  : lstrcmpW(previous.c_str(), key.c_str()) < 0)) {
            return false;
        }
        previous = key;
    }
    return true;
}

// The comparison that looks both rows up by their item data every time.
struct LookupSort {
    HWND list;
    int column;
};

int CALLBACK CompareByLookup(LPARAM first, LPARAM second, LPARAM context)
{
    const auto* sort = reinterpret_cast<const LookupSort*>(context);
    LVFINDINFOW find = {};
    find.flags = LVFI_PARAM;
    find.lParam = first;
    int a = static_cast<int>(SendMessageW(sort->list, LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(&find)));
    find.lParam = second;
    int b = static_cast<int>(SendMessageW(sort->list, LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(&find)));
    std::wstring ka = FormatIpSortKey(GetListViewItemText(sort->list, a, sort->column));
    std::wstring kb = FormatIpSortKey(GetListViewItemText(sort->list, b, sort->column));
    return lstrcmpW(ka.c_str(), kb.c_str());
}

void FillAndSort(CStandInViewSite& site, CFrameWnd& frame, int hostCount, int lookupCount)
{
    site.config.SaveWindowPosition = 1;
    site.config.HostListViewStyle = 1;
    site.config.HostListViewSortItemIndex = HostColumnIPAddress;
    site.config.HostListViewSortOrderAscent = 1;
    CGavelinView view(site);
    if (!view.CreateListView(frame.m_hWnd, 59648, nullptr)) return;
    frame.SetActiveView(&view);
    view.OnInitialUpdate();
    std::vector<CHost> hosts = MakeHosts(hostCount);

    auto start = Clock::now();
    BeginRequestPhase("fill and sort");
    view.SetItems(hosts);
    EndRequestPhase("fill and sort", hosts.size());
    double fill = Seconds(start);
    printf("fill and sort of %d hosts by the address column: %.3f s (sorted: %s)\n", hostCount, fill,
           CheckSortedByAddress(view.m_hWnd, true) ? "yes" : "NO");

    start = Clock::now();
    BeginRequestPhase("sort again descending");
    view.OnCommand(ID_SORT_DESCENDING);
    EndRequestPhase("sort again descending", hosts.size());
    printf("sort again descending: %.3f s (sorted: %s)\n", Seconds(start),
           CheckSortedByAddress(view.m_hWnd, false) ? "yes" : "NO");

    start = Clock::now();
    BeginRequestPhase("sort by name");
    view.OnCommand(ID_SORT_BY_NAME);
    EndRequestPhase("sort by name", hosts.size());
    printf("sort by name: %.3f s\n", Seconds(start));

    start = Clock::now();
    BeginRequestPhase("delete all rows");
    view.DeleteAllItems();
    EndRequestPhase("delete all rows", hosts.size());
    printf("delete all rows: %.3f s\n", Seconds(start));

    // The per-comparison lookup on fewer rows: it grows with n * n log n.
    site.config.HostListViewSortItemIndex = -1;
    std::vector<CHost> few(hosts.begin(), hosts.begin() + std::min(lookupCount, hostCount));
    view.OnCommand(ID_SORT_BY_NAME);
    view.SetItems(few);
    LookupSort sort = {view.m_hWnd, HostColumnIPAddress};
    start = Clock::now();
    SendMessageW(view.m_hWnd, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&sort), reinterpret_cast<LPARAM>(&CompareByLookup));
    printf("for comparison, %d rows sorted with a lookup of both rows per comparison: %.3f s\n",
           static_cast<int>(few.size()), Seconds(start));
    view.DeleteAllItems();
    frame.SetActiveView(nullptr);
}

void ProgressRun(CStandInViewSite& site, int itemCount)
{
    site.config.EnableActionLog = 0;
    site.config.ActionThreads = 15;
    auto manager = site.CreateActionManager();
    CActionDlg dialog(manager.get());
    manager->AddAction(ActionTypeShutdown, MakeHosts(itemCount), nullptr);

    // A second thread asks the dialog for an answer every 20 ms; the longest wait is how long the window was deaf.
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> done{false};
    std::atomic<long long> longestUs{0};
    std::atomic<int> probes{0};
    CDialog::SetInitHook([&](CDialog& opened) { window = opened.m_hWnd; });
    std::thread prober([&] {
        while (!done) {
            HWND target = window;
            if (target) {
                auto sent = Clock::now();
                DWORD_PTR answer = 0;
                SendMessageTimeoutW(target, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer);
                long long us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent).count();
                if (us > longestUs) longestUs = us;
                ++probes;
            }
            Sleep(20);
        }
    });
    auto start = Clock::now();
    BeginRequestPhase("progress dialog run");
    INT_PTR result = dialog.DoModal();
    EndRequestPhase("progress dialog run", static_cast<unsigned long long>(itemCount));
    double elapsed = Seconds(start);
    done = true;
    prober.join();
    CDialog::SetInitHook({});
    UINT succeeded = 0;
    for (UINT i = 0; i < manager->GetItemCount(); ++i) {
        CActionItem item;
        if (SUCCEEDED(manager->GetActionItem(i, item)) && item.State == ActionItemSucceeded) ++succeeded;
    }
    printf("progress dialog, %d items through a module that answers at once: %.3f s to the last row updated and the "
           "dialog closed (result %d, %u succeeded)\n",
           itemCount, elapsed, static_cast<int>(result), succeeded);
    // Under Wine on Xvfb the dialog's first showing alone keeps the window from answering for about 2 s; compare
    // with a run of a few items.
    printf("  the window answered %d probes meanwhile, the slowest after %.1f ms\n", probes.load(),
           longestUs / 1000.0);
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    int hostCount = argc > 1 ? atoi(argv[1]) : 10000;
    int itemCount = argc > 2 ? atoi(argv[2]) : 10000;
    int lookupCount = argc > 3 ? atoi(argv[3]) : 2000;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    CPluginManagerSet plugins;
    plugins.LoadAll();
    CStandInViewSite site;
    site.plugins = &plugins;
    site.hasNode = false;  // no store: the rows come from the hosts given to the view
    CFrameWnd frame;
    if (!frame.CreateFrame(L"GavelinBenchmarkFrame", L"Gavelin", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, nullptr,
                           nullptr)) {
        fprintf(stderr, "no frame window\n");
        return 1;
    }
    SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 1000, 600, SWP_NOZORDER);
    ShowWindow(frame.m_hWnd, SW_SHOW);
    FillAndSort(site, frame, hostCount, lookupCount);
    ProgressRun(site, itemCount);
    frame.DestroyWindow();
    return 0;
}
