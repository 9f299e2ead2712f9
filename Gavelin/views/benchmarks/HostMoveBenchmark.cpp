// Moving selected hosts by a drop onto a folder of the tree, and opening the host choice dialog, with figures printed:
//   HostMoveBenchmark [hosts moved (default 1000)] [hosts in the choice dialog (default 10000)] [rounds (default 3)]
// Both on the registry store in a scratch key. Each figure is also a request phase (tools/bench.sh --requests), and
// the parts of each (the store's reads and writes, the list's fill, the tree's fill) are timed on their own.

#include "views/GavelinHostSelectDlg.h"
#include "views/GavelinView.h"
#include "testing/StandInViewSite.h"
#include "res/Resource.h"

#include "store/GavelinRegistryDB.h"
#include "support/RequestPhase.h"
#include "support/ScratchRegistry.h"
#include "ui/FrameWnd.h"

#include "base/Guid.h"
#include "base/Text.h"

#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

CFolder MakeFolder(const GUID& parent, const std::wstring& name)
{
    CFolder folder;
    CreateGuid(folder.FolderId);
    folder.ParentFolderId = parent;
    folder.FolderName = name;
    return folder;
}

// Hosts as an administrator keeps them: addresses, a MAC address, a comment, two groups, an asset record of their
// own with a few properties.
CHost MakeHost(int index, const GUID& folder)
{
    CHost host;
    CreateGuid(host.HostId);
    host.DisplayName = Format(L"host%05d", index);
    host.HostName = host.DisplayName;
    host.Comment = L"ベンチマーク";
    host.FolderId = folder;
    host.IPAddress = 0x0A000000 | static_cast<DWORD>(index);
    host.BroadcastAddress = 0x0AFFFFFF;
    host.SubnetMask = 0xFF000000;
    host.MACAddress[5] = static_cast<BYTE>(index);
    host.GroupFlag = 0x3;
    CreateGuid(host.AssetId);
    host.AssetInfo.AssetId = host.AssetId;
    host.AssetInfo.SetProperty(L"OSName", L"Windows 10");
    host.AssetInfo.SetProperty(L"CPU", L"x86");
    return host;
}

void AddHost(CGavelinData& data, const CHost& host)
{
    data.Hosts.push_back(host);
    data.Assets.push_back(host.AssetInfo);
}

bool Import(CGavelinRegistryDB& store, CGavelinData& data)
{
    HRESULT hr = store.Initialize();
    if (SUCCEEDED(hr)) hr = store.ImportAll(data);
    if (FAILED(hr)) fprintf(stderr, "the store could not be prepared: 0x%08lX\n", static_cast<unsigned long>(hr));
    return SUCCEEDED(hr);
}

size_t CountIn(CGavelinDB& store, const GUID& folder)
{
    std::vector<CHost> hosts;
    store.GetHostsInFolder(folder, hosts, HostParts::Key);
    return hosts.size();
}

void MoveByDrop(int hostCount, int rounds)
{
    ScratchRegistry registry;
    CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData&) { return S_OK; });
    CGavelinData data;
    const CFolder folders[2] = {MakeFolder(GUID_NULL, L"東京"), MakeFolder(GUID_NULL, L"大阪")};
    data.Folders = {folders[0], folders[1]};
    for (int i = 0; i < hostCount; ++i) AddHost(data, MakeHost(i, folders[0].FolderId));
    if (!Import(store, data)) return;

    CStandInViewSite site;
    site.store = &store;
    site.nodeKind = HostListNodeFolder;
    site.hasDropNode = true;
    site.dropNodeKind = HostListNodeFolder;
    CFrameWnd frame;
    if (!frame.CreateFrame(L"GavelinMoveBenchmarkFrame", L"Gavelin", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, nullptr,
                           nullptr)) {
        fprintf(stderr, "no frame window\n");
        return;
    }
    SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 1000, 600, SWP_NOZORDER);
    ShowWindow(frame.m_hWnd, SW_SHOW);
    CGavelinView view(site);
    if (!view.CreateListView(frame.m_hWnd, IDW_PANE_FIRST, nullptr)) return;
    frame.SetActiveView(&view);
    view.OnInitialUpdate();
    view.OnCommand(ID_VIEW_DETAILS);

    // Each round moves every host of one folder to the other by a drop, as the tree's drop target asks it.
    for (int round = 0; round < rounds; ++round) {
        const CFolder& from = folders[round % 2];
        const CFolder& to = folders[(round + 1) % 2];
        site.nodeId = site.currentFolder = from.FolderId;
        site.dropNodeId = to.FolderId;
        view.Refresh();
        view.OnCommand(ID_EDIT_SELECT_ALL);
        const int selected = static_cast<int>(SendMessageW(view.m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0));
        const Clock::time_point start = Clock::now();
        BeginRequestPhase("move by a drop");
        frame.RouteCommand(ID_DROP_HOSTS);
        EndRequestPhase("move by a drop", static_cast<unsigned long long>(selected));
        const double elapsed = Seconds(start);
        printf("round %d: %d selected hosts moved by a drop in %.3f s (%.2f ms per host); %zu now in the target, %d "
               "rows left\n",
               round + 1, selected, elapsed, elapsed * 1000 / std::max(selected, 1),
               CountIn(store, to.FolderId), static_cast<int>(SendMessageW(view.m_hWnd, LVM_GETITEMCOUNT, 0, 0)));
    }

    // Where the time goes: the command reads the selected hosts whole, writes them back, and lists the folder again.
    const CFolder& from = folders[rounds % 2];
    std::vector<CHost> hosts;
    std::vector<GUID> ids;
    store.GetHostsInFolder(from.FolderId, hosts, HostParts::Key);
    for (const CHost& host : hosts) ids.push_back(host.HostId);
    hosts.clear();
    Clock::time_point start = Clock::now();
    BeginRequestPhase("read the selected hosts");
    store.GetHostsByIds(ids, hosts);
    EndRequestPhase("read the selected hosts", ids.size());
    printf("  read of %zu hosts by id: %.3f s\n", ids.size(), Seconds(start));
    start = Clock::now();
    BeginRequestPhase("write the moved hosts");
    HRESULT hr = store.UpdateHosts(hosts);
    EndRequestPhase("write the moved hosts", hosts.size());
    printf("  write of %zu hosts: %.3f s (0x%08lX)\n", hosts.size(), Seconds(start), static_cast<unsigned long>(hr));
    site.nodeId = site.currentFolder = from.FolderId;
    start = Clock::now();
    BeginRequestPhase("list the folder");
    view.Refresh();
    EndRequestPhase("list the folder", ids.size());
    printf("  the list of the folder's %zu hosts filled again: %.3f s\n", ids.size(), Seconds(start));
    view.DestroyWindow();
    frame.DestroyWindow();
}

void OpenHostChoice(int hostCount, int rounds)
{
    ScratchRegistry registry;
    CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData&) { return S_OK; });
    // A hundred folders of two levels, the hosts spread over them.
    CGavelinData data;
    for (int i = 0; i < 10; ++i) {
        data.Folders.push_back(MakeFolder(GUID_NULL, Format(L"拠点%02d", i)));
        const GUID parent = data.Folders.back().FolderId;
        for (int j = 0; j < 9; ++j) data.Folders.push_back(MakeFolder(parent, Format(L"フロア%02d", j)));
    }
    for (int i = 0; i < hostCount; ++i) AddHost(data, MakeHost(i, data.Folders[i % data.Folders.size()].FolderId));
    if (!Import(store, data)) return;

    CStandInViewSite site;
    site.store = &store;
    for (int round = 0; round < rounds; ++round) {
        const Clock::time_point start = Clock::now();
        BeginRequestPhase("open the host choice");
        CGavelinHostSelectDlg dialog(&site);
        const bool created = dialog.Create();
        EndRequestPhase("open the host choice", static_cast<unsigned long long>(hostCount));
        const double elapsed = Seconds(start);
        const int nodes = created ? static_cast<int>(TreeView_GetCount(dialog.Tree().m_hWnd)) : 0;
        printf("round %d: host choice over %d hosts in %zu folders opened in %.3f s (%d nodes)\n", round + 1,
               hostCount, data.Folders.size(), elapsed, nodes);
        dialog.DestroyWindow();
    }

    // Where the time goes: the tree reads every folder and every host's key, then inserts a node per record.
    std::vector<CFolder> folders;
    std::vector<CHost> hosts;
    Clock::time_point start = Clock::now();
    store.GetAllFolders(folders);
    store.GetHosts(hosts, HostParts::Key);
    printf("  read of the folders and the hosts' keys: %.3f s\n", Seconds(start));
    hosts.clear();
    start = Clock::now();
    store.GetHosts(hosts);
    printf("  for comparison, a read of the whole hosts: %.3f s\n", Seconds(start));
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    const int moved = argc > 1 ? atoi(argv[1]) : 1000;
    const int listed = argc > 2 ? atoi(argv[2]) : 10000;
    const int rounds = argc > 3 ? atoi(argv[3]) : 3;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    MoveByDrop(moved, rounds);
    OpenHostChoice(listed, rounds);
    return 0;
}
