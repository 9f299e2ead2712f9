// The host list's row menu and its refresh of host information on a store in a scratch registry key, figures printed:
//   RemoteCommandsBenchmark [host counts, comma-separated (default 1000,10000)]
// For each count: every row selected, the time to open the row menu (closed as soon as it waits for input) beside
// the read of every selected host that a menu reading them all would make; then refresh host information over every
// host through the kit power module that answers at once (half the hosts also take their assets from it): the time
// from the command to the results written and shown, the slowest answer of the window meanwhile, and the store's
// registry writes and calls per host.
#include "views/GavelinView.h"
#include "testing/StandInViewSite.h"
#include "res/Resource.h"

#include "store/GavelinRegistryDB.h"
#include "support/ScratchRegistry.h"
#include "ui/FrameWnd.h"

#include "base/GavelinParams.h"
#include "base/Guid.h"
#include "base/RegKeyEx.h"
#include "base/Text.h"

#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const wchar_t* const kBenchmarkModuleId = L"{2B0D3F4E-6A71-4C0B-9E55-0D8A9C3B1F31}";

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// The frame of the list; closes a row menu as soon as it waits for input.
class MenuClosingFrame : public CFrameWnd {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ENTERIDLE && wParam == MSGF_MENU) {
            EndMenu();
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Answers how long the slowest of the probes that a second thread sends the window every 20 ms waited.
class Prober {
public:
    explicit Prober(HWND window)
        : m_thread([this, window] {
              while (!m_done) {
                  auto sent = Clock::now();
                  DWORD_PTR answer = 0;
                  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 60000, &answer);
                  double ms = Milliseconds(sent);
                  if (ms > m_slowest) m_slowest = ms;
                  ++m_probes;
                  Sleep(20);
              }
          })
    {
    }
    void Stop()
    {
        m_done = true;
        m_thread.join();
    }
    double Slowest() const { return m_slowest; }
    int Probes() const { return m_probes; }

private:
    std::atomic<bool> m_done{false};
    std::atomic<double> m_slowest{0};
    std::atomic<int> m_probes{0};
    std::thread m_thread;
};

void RunCount(CPluginManagerSet& plugins, int hostCount)
{
    ScratchRegistry registry;
    CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData&) { return S_OK; });
    if (FAILED(store.Initialize())) {
        printf("no store\n");
        return;
    }
    CGavelinParams assets;
    assets.AddParam(L"OUTPUT", LR"({"OSName":"Windows 11 Pro","CPU":"8 cores"})");
    const std::wstring assetOptions = assets.Render();
    // In one import: adding the hosts one by one checks every name against the folder's hosts each time.
    CGavelinData data;
    for (int i = 0; i < hostCount; ++i) {
        CHost host;
        CreateGuid(host.HostId);
        host.DisplayName = host.HostName = Format(L"host%05d", i);
        host.IPAddress = 0x7F000001;
        host.PowerCheckMethod = 2;
        host.PowerStatus = PowerStatusUnknown;
        GuidFromString(kBenchmarkModuleId, &host.ModuleId);
        if (i % 2 == 0) {
            host.UpdateAssetByModule = 1;
            host.ModuleOption = assetOptions;
        }
        data.Hosts.push_back(host);
    }
    if (FAILED(store.ImportAll(data))) {
        printf("the hosts could not be stored\n");
        return;
    }
    CStandInViewSite site;
    site.store = &store;
    site.plugins = &plugins;
    site.config.EnableActionLog = 0;
    site.config.ActionThreads = 15;
    MenuClosingFrame frame;
    frame.CreateFrame(L"GavelinRemoteBenchmarkFrame", L"Gavelin", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, nullptr,
                      nullptr);
    SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 1000, 600, SWP_NOZORDER);
    auto view = std::make_unique<CGavelinView>(site);
    view->CreateListView(frame.m_hWnd, IDW_PANE_FIRST, nullptr);
    frame.SetActiveView(view.get());
    ShowWindow(frame.m_hWnd, SW_SHOW);
    view->OnInitialUpdate();
    view->Refresh();
    frame.RouteCommand(ID_EDIT_SELECT_ALL);
    Pump();
    printf("%d hosts, %d rows selected\n", hostCount, static_cast<int>(SendMessageW(*view, LVM_GETSELECTEDCOUNT, 0, 0)));

    // The row menu: the view reads a host only for a single selected row.
    unsigned long long callsBefore = RegistryFaultInjector::TotalCalls();
    auto start = Clock::now();
    SendMessageW(*view, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->m_hWnd), MAKELPARAM(40, 40));
    double menuMs = Milliseconds(start);
    unsigned long long menuCalls = RegistryFaultInjector::TotalCalls() - callsBefore;
    HostRowMap rows;
    view->GetSelectedItems(rows);
    std::vector<GUID> ids;
    CGavelinView::GetItemHostIds(rows, ids);
    std::vector<CHost> all;
    callsBefore = RegistryFaultInjector::TotalCalls();
    start = Clock::now();
    store.GetHostsByIds(ids, all, HostParts::Key | HostParts::Placements);
    double readMs = Milliseconds(start);
    unsigned long long readCalls = RegistryFaultInjector::TotalCalls() - callsBefore;
    printf("  row menu opened and closed: %.1f ms, %llu registry calls (a read of every selected host first: "
           "%.1f ms, %llu registry calls)\n", menuMs, menuCalls, readMs, readCalls);

    // Refresh host information over every host.
    RegistryFaultInjector::FailNthCall(UINT_MAX, ERROR_SUCCESS, RegistryFaultInjector::Write);
    callsBefore = RegistryFaultInjector::TotalCalls();
    Prober prober(frame.m_hWnd);
    start = Clock::now();
    frame.RouteCommand(ID_HOST_REFRESH_INFO);
    while (view->IsRefreshingHostInfo()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Pump();
    }
    double refreshMs = Milliseconds(start);
    prober.Stop();
    const unsigned writes = RegistryFaultInjector::CallsSeen();
    const unsigned long long calls = RegistryFaultInjector::TotalCalls() - callsBefore;
    RegistryFaultInjector::Clear();
    std::vector<CHost> after;
    store.GetHosts(after, HostParts::Key);
    int on = 0;
    for (const CHost& host : after) on += host.PowerStatus == PowerStatusOn ? 1 : 0;
    printf("  refresh host information: %.0f ms to the results written and shown (%d of %d hosts on), the window "
           "answered %d probes meanwhile, the slowest after %.1f ms; %.1f registry writes and %.1f registry calls "
           "per host\n",
           refreshMs, on, hostCount, prober.Probes(), prober.Slowest(), static_cast<double>(writes) / hostCount,
           static_cast<double>(calls) / hostCount);
    view.reset();
    frame.DestroyWindow();
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    std::vector<int> counts = {1000, 10000};
    if (argc > 1) {
        counts.clear();
        std::stringstream list(argv[1]);
        std::string item;
        while (std::getline(list, item, ',')) counts.push_back(atoi(item.c_str()));
    }
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    CPluginManagerSet plugins;
    plugins.LoadAll();
    for (int count : counts) RunCount(plugins, count);
    return 0;
}
