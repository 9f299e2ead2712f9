// The main window's data file commands under load, in-process on a scratch registry: a store of 10,000 hosts (by
// default) in 100 folders, listed by the host list under "all hosts", exported to a data file and imported back through
// the commands (the path chooser hands them a path of the benchmark's), the import including the refresh of the tree
// and the list it ends with. Beside each command, its parts alone: the store's ExportAll and ImportAll, the file's
// writer and reader, and the tree rebuild and list fill of the refresh.
//   GAVELIN_BUILD_DIR=<build> tools/bench.sh FrameFileBenchmark [hosts (10000)] [rounds (2)]
#include "app/GavelinApp.h"
#include "app/GavelinDoc.h"
#include "app/MainFrame.h"
#include "RunUntilIdle.h"
#include "model/Host.h"
#include "model/RecordFields.h"
#include "res/Resource.h"
#include "store/GavelinRegistryDB.h"
#include "support/RequestPhase.h"
#include "support/ScratchRegistry.h"
#include "support/TestPaths.h"
#include "ui/FileDialogSeam.h"
#include "ui/View.h"
#include "views/SplashWnd.h"
#include "xml/DefaultData.h"
#include "xml/GavelinDataXmlSerializer.h"

#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

double Milliseconds(const std::function<void()>& work)
{
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    return static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

GUID NewId()
{
    GUID id;
    UuidCreate(&id);
    return id;
}

int ListedRows(CMainFrame& frame)
{
    return static_cast<int>(SendMessageW(frame.GetView(0)->m_hWnd, LVM_GETITEMCOUNT, 0, 0));
}

SIZE_T PeakWorkingSetMb()
{
    PROCESS_MEMORY_COUNTERS counters = {sizeof(counters)};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakWorkingSetSize / (1024 * 1024);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int hostCount = argc > 1 ? _wtoi(argv[1]) : 10000;
    const int rounds = argc > 2 && _wtoi(argv[2]) > 0 ? _wtoi(argv[2]) : 2;
    ScratchRegistry registry;
    ScratchFolder folder;
    OleInitialize(nullptr);
    CGavelinApp app;
    CSplashWnd::s_showSplash = FALSE;

    // The store: the shipped groups, 100 folders and the hosts spread over them, each with a MAC address, a group
    // and a comment as a real list has them.
    {
        CGavelinData data;
        if (FAILED(LoadDefaultData(data))) {
            fwprintf(stderr, L"the initial data file is not beside the benchmark\n");
            return 1;
        }
        for (int i = 0; i < 100; ++i) {
            CFolder folder;
            folder.FolderId = NewId();
            folder.FolderName = L"拠点-" + std::to_wstring(i);
            data.Folders.push_back(folder);
        }
        for (int i = 0; i < hostCount; ++i) {
            CHost host;
            host.HostId = NewId();
            host.DisplayName = host.HostName = L"host-" + std::to_wstring(i);
            host.Comment = L"コメント " + std::to_wstring(i);
            host.FolderId = data.Folders[static_cast<size_t>(i) % data.Folders.size()].FolderId;
            host.IPAddress = 0x0A000000u + static_cast<DWORD>(i);
            host.MACAddress[5] = static_cast<BYTE>(i);
            host.GroupFlag = 1u << (i % 26);
            host.PowerCheckMethod = PowerCheckNone;
            data.Hosts.push_back(host);
        }
        CGavelinRegistryDB store(kStoreVersion2015, LoadDefaultData);
        store.Initialize();
        const HRESULT hr = store.ImportAll(data);
        wprintf(L"store: %zu folders, %d hosts (import 0x%08lX)\n", data.Folders.size(), hostCount,
                static_cast<unsigned long>(hr));
    }

    CGavelinDoc document(app.Settings);
    document.OnNewDocument();
    CMainFrame frame(document, CFrameServices{app.Settings, app.Plugins, app.AssetMaster, false, WriteAutorunEntry});
    if (!frame.LoadFrame()) return 1;
    app.m_mainWindow = frame.m_hWnd;
    ShowWindow(frame.m_hWnd, SW_SHOW);
    // The window's start-up work (its first tree and listing of all hosts) is done before anything is timed.
    RunUntilIdle(frame);
    wprintf(L"listed under all hosts: %d rows\n", ListedRows(frame));

    const std::wstring path = folder.Path(L"benchmark.gvdata");
    SetFileDialogHandler([&path](HWND, const FileDialogRequest&, std::wstring& chosen) {
        chosen = path;
        return true;
    });
    CGavelinDB& store = *document.GetStore();
    for (int round = 0; round < rounds; ++round) {
        // A round that counts requests runs every phase once more under the trace.
        const bool counted = round == 0;
        if (counted) BeginRequestPhase("export command");
        const double exportMs = Milliseconds([&] { frame.OnCommand(ID_BACKUP_EXPORT); });
        if (counted) EndRequestPhase("export command", static_cast<unsigned long long>(hostCount));
        WIN32_FILE_ATTRIBUTE_DATA attributes = {};
        GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes);

        CGavelinData exported;
        if (counted) BeginRequestPhase("ExportAll");
        const double exportAllMs = Milliseconds([&] { store.ExportAll(exported); });
        if (counted) EndRequestPhase("ExportAll", static_cast<unsigned long long>(hostCount));
        if (counted) BeginRequestPhase("file writer");
        const double writeMs = Milliseconds([&] { CGavelinDataXmlSerializer().SaveToFile(path.c_str(), exported); });
        if (counted) EndRequestPhase("file writer", static_cast<unsigned long long>(hostCount));

        // The import command ends with the refresh it posts: the list shows every host again.
        if (counted) BeginRequestPhase("import command with refresh");
        const double importMs = Milliseconds([&] {
            frame.OnCommand(ID_BACKUP_IMPORT);
            RunUntilIdle(frame);
        });
        if (counted) EndRequestPhase("import command with refresh", static_cast<unsigned long long>(hostCount));
        const int listed = ListedRows(frame);

        CGavelinData read;
        if (counted) BeginRequestPhase("file reader");
        const double readMs = Milliseconds([&] { CGavelinDataXmlSerializer().LoadFromFile(path.c_str(), read); });
        if (counted) EndRequestPhase("file reader", static_cast<unsigned long long>(hostCount));
        if (counted) BeginRequestPhase("ImportAll");
        const double importAllMs = Milliseconds([&] { store.ImportAll(read); });
        if (counted) EndRequestPhase("ImportAll", static_cast<unsigned long long>(hostCount));
        if (counted) BeginRequestPhase("tree rebuild");
        const double treeMs = Milliseconds([&] { frame.Tree().Rebuild(); });
        if (counted) EndRequestPhase("tree rebuild", 1);
        if (counted) BeginRequestPhase("list refresh");
        const double listMs = Milliseconds([&] {
            TreeView_SelectItem(frame.Tree().m_hWnd, frame.Tree().FindTopNode(TreeNodeAllHosts));
            RunUntilIdle(frame);
        });
        if (counted) EndRequestPhase("list refresh", static_cast<unsigned long long>(hostCount));

        wprintf(L"round %d: file %.1f MB\n", round + 1, attributes.nFileSizeLow / (1024.0 * 1024.0));
        wprintf(L"  export command %8.0f ms = ExportAll %.0f ms + file writer %.0f ms\n", exportMs, exportAllMs,
                writeMs);
        wprintf(L"  import command %8.0f ms (with the refresh; %d rows listed after it) = file reader %.0f ms + "
                L"ImportAll %.0f ms + tree rebuild %.0f ms + list refresh %.0f ms\n",
                importMs, listed, readMs, importAllMs, treeMs, listMs);
    }
    wprintf(L"peak working set: %zu MB\n", static_cast<size_t>(PeakWorkingSetMb()));
    SetFileDialogHandler({});
    app.m_mainWindow = nullptr;
    frame.DestroyWindow();
    return 0;
}
