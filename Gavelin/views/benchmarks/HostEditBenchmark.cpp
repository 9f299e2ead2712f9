// The host editing commands on many hosts, with figures printed:
//   HostEditBenchmark [hosts (default 10000)] [rows deleted (default 5000)]
// Properties of every host at once (the several-hosts sheet): time from the command until the sheet shows, and of
// OK (the store's writes and the rows rewritten). Deleting every other row: the command as a whole, and the list's
// part two ways, row by row from the highest number (what the command does) and emptying and refilling the list.

#include "views/GavelinView.h"
#include "views/HostListRules.h"
#include "testing/StandInViewSite.h"
#include "res/Resource.h"

#include "support/RequestPhase.h"
#include "support/ScratchRegistry.h"

#include "store/GavelinRegistryDB.h"
#include "plugin/PluginManagerSet.h"
#include "ui/Dialog.h"
#include "ui/FrameWnd.h"
#include "ui/MessageBoxSeam.h"

#include "base/Guid.h"
#include "base/Text.h"

#include <commctrl.h>
#include <prsht.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to = Clock::now())
{
    return std::chrono::duration<double>(to - from).count();
}

std::vector<CHost> MakeHosts(int count)
{
    std::vector<CHost> hosts(count);
    for (int i = 0; i < count; ++i) {
        CHost& host = hosts[i];
        host.DisplayName = Format(L"host%05d", i);
        host.HostName = host.DisplayName;
        host.IPAddress = 0x0A000000 | static_cast<DWORD>(i);
        host.MACAddress[5] = static_cast<BYTE>(i);
        host.GroupFlag = static_cast<DWORD>(i % 7);
        host.Comment = L"before";
    }
    return hosts;
}

void SelectRows(HWND list, int step)
{
    LVITEMW none = {};
    none.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    LVITEMW selected = {};
    selected.stateMask = LVIS_SELECTED;
    selected.state = LVIS_SELECTED;
    for (int row = 0; row < count; row += step) {
        SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&selected));
    }
}

void Properties(CGavelinView& view, CGavelinDB& store, int hostCount)
{
    SelectRows(view.m_hWnd, 1);
    // What the command reads before the sheet can show: every selected host, whole.
    {
        HostRowMap rows;
        view.GetSelectedItems(rows);
        std::vector<GUID> ids;
        CGavelinView::GetItemHostIds(rows, ids);
        std::vector<CHost> hosts;
        BeginRequestPhase("properties: the hosts read");
        const auto read = Clock::now();
        store.GetHostsByIds(ids, hosts);
        printf("reading the %d selected hosts alone: %.3f s\n", static_cast<int>(hosts.size()), Seconds(read));
        EndRequestPhase("properties: the hosts read", hosts.size());
    }
    // The first page's initialisation marks the sheet shown; from inside the sheet's loop a comment is typed and OK
    // pressed.
    Clock::time_point shown{}, okPressed{};
    CDialog::SetInitHook([&](CDialog& page) {
        if (page.m_templateId != IDD_HOST_MULTIPLE_GENERAL) return;
        HWND window = page.m_hWnd;
        page.After(0, [&, window] {
            shown = Clock::now();
            SetDlgItemTextW(window, IDC_COMMENT, L"after");
            EndRequestPhase("properties: command until the sheet shows", hostCount);
            BeginRequestPhase("properties: OK (writes and rows)");
            okPressed = Clock::now();
            SendMessageW(GetParent(window), PSM_PRESSBUTTON, PSBTN_OK, 0);
        });
    });
    BeginRequestPhase("properties: command until the sheet shows");
    const auto start = Clock::now();
    view.OnCommand(ID_HOST_PROPERTIES);
    const auto end = Clock::now();
    EndRequestPhase("properties: OK (writes and rows)", hostCount);
    CDialog::SetInitHook({});
    std::vector<CHost> hosts;
    store.GetHosts(hosts);
    int written = 0;
    for (const CHost& host : hosts) written += host.Comment == L"after";
    printf("properties of %d selected hosts: %.3f s until the sheet shows, %.3f s for OK (%d hosts written)\n",
           hostCount, Seconds(start, shown), Seconds(okPressed, end), written);
    std::vector<CHost> copies = hosts;
    const auto write = Clock::now();
    store.UpdateHosts(copies);
    printf("  of which the store's writes alone: %.3f s\n", Seconds(write));

    // The rows' part of OK alone.
    HostRowMap rows;
    view.GetSelectedItems(rows);
    const auto rewrite = Clock::now();
    view.UpdateItems(rows, hosts);
    printf("  of which rewriting the %d rows in place: %.3f s\n", static_cast<int>(rows.size()), Seconds(rewrite));
}

void Delete(CGavelinView& view, int hostCount, int deleted)
{
    const int step = deleted > 0 ? std::max(1, hostCount / deleted) : hostCount + 1;
    const int selected = (hostCount + step - 1) / step;

    // The list's part two ways, on the same rows, without the store.
    SelectRows(view.m_hWnd, step);
    HostRowMap rows;
    view.GetSelectedItems(rows);
    std::vector<int> numbers;
    for (const auto& entry : rows) numbers.push_back(entry.second);
    CListViewCtrl list = view.List();
    BeginRequestPhase("delete: rows one by one");
    auto start = Clock::now();
    list.SetRedraw(false);
    for (int row : RowsToDelete(numbers)) list.DeleteRow(row);
    list.SetRedraw(true);
    const double oneByOne = Seconds(start);
    EndRequestPhase("delete: rows one by one", selected);
    printf("deleting %d of %d rows, the list alone: %.3f s row by row from the highest number\n", selected, hostCount,
           oneByOne);
    view.Refresh();

    // The whole command, the question answered Yes.
    SelectRows(view.m_hWnd, step);
    MessageBoxHandler previous = SetMessageBoxHandler(
        [](HWND, const std::wstring&, const std::wstring&, UINT) { return IDYES; });
    BeginRequestPhase("delete: the command");
    start = Clock::now();
    view.OnCommand(ID_HOST_DELETE);
    const double command = Seconds(start);
    EndRequestPhase("delete: the command", selected);
    SetMessageBoxHandler(previous);
    printf("the delete command on %d selected rows (store and list): %.3f s, %d rows left\n", selected, command,
           list.GetRowCount());
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    const int hostCount = argc > 1 ? atoi(argv[1]) : 10000;
    const int deleted = argc > 2 ? atoi(argv[2]) : 5000;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_INTERNET_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    ScratchRegistry registry;
    CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData&) { return S_OK; });
    if (FAILED(store.Initialize())) {
        fprintf(stderr, "no store\n");
        return 1;
    }
    // Imported in one go: adding them one by one checks each name against its folder.
    auto start = Clock::now();
    CGavelinData data;
    data.Hosts = MakeHosts(hostCount);
    for (CHost& host : data.Hosts) CreateGuid(host.HostId);
    if (FAILED(store.ImportAll(data))) {
        fprintf(stderr, "no hosts\n");
        return 1;
    }
    printf("store of %d hosts imported in %.1f s\n", hostCount, Seconds(start));

    CPluginManagerSet plugins;
    CStandInViewSite site;
    site.store = &store;
    site.plugins = &plugins;
    site.nodeKind = HostListNodeAllHosts;
    CFrameWnd frame;
    if (!frame.CreateFrame(L"GavelinBenchmarkFrame", L"Gavelin", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, nullptr,
                           nullptr)) {
        fprintf(stderr, "no frame window\n");
        return 1;
    }
    SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 1000, 600, SWP_NOZORDER);
    ShowWindow(frame.m_hWnd, SW_SHOW);
    {
        CGavelinView view(site);
        if (!view.CreateListView(frame.m_hWnd, 59648, nullptr)) return 1;
        frame.SetActiveView(&view);
        view.OnInitialUpdate();
        view.Refresh();
        Properties(view, store, hostCount);
        Delete(view, hostCount, deleted);
        frame.SetActiveView(nullptr);
    }
    frame.DestroyWindow();
    return 0;
}
