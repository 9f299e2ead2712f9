// Speed of the registry data store on stores of 1,000 and 5,000 hosts (3 program placements and 15 asset properties
// each), built under a scratch key of HKEY_CURRENT_USER. Prints, per operation, the wall time and the number of
// registry calls made through the key class.
//
//   GAVELIN_BUILD_DIR=<build> tools/bench.sh StoreBenchmark [host counts...]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/Guid.h"
#include "base/RegKeyEx.h"
#include "base/Text.h"
#include "store/GavelinRegistryDB.h"

#include "support/ScratchRegistry.h"

namespace {

constexpr int kTopFolders = 10;
constexpr int kSubFolders = 4;
constexpr int kPrograms = 10;
constexpr int kPlacements = 3;
constexpr int kAssetProperties = 15;

GUID NewId()
{
    GUID id;
    CreateGuid(id);
    return id;
}

CGavelinData InitialGroups()
{
    CGavelinData data;
    for (int i = 0; i < 26; ++i) {
        CGroup group;
        group.GroupId = NewId();
        group.GroupName = std::wstring(1, static_cast<wchar_t>(L'A' + i));
        group.GroupFlag = 1u << i;
        data.Groups.push_back(group);
    }
    return data;
}

// Hosts spread evenly over 10 top-level folders and their 4 subfolders each.
CGavelinData MakeStore(int hostCount)
{
    CGavelinData data = InitialGroups();
    std::vector<GUID> folderIds;
    for (int top = 0; top < kTopFolders; ++top) {
        CFolder folder;
        folder.FolderId = NewId();
        folder.FolderName = Format(L"Site%d", top);
        data.Folders.push_back(folder);
        folderIds.push_back(folder.FolderId);
        for (int sub = 0; sub < kSubFolders; ++sub) {
            CFolder child;
            child.FolderId = NewId();
            child.ParentFolderId = folder.FolderId;
            child.FolderName = Format(L"Floor%d", sub);
            data.Folders.push_back(child);
            folderIds.push_back(child.FolderId);
        }
    }
    for (int i = 0; i < kPrograms; ++i) {
        CExternalProgram program;
        program.ExternalProgramId = NewId();
        program.Title = Format(L"Tool %d", i);
        program.ProgramPath = Format(L"C:\\Tools\\tool%d.exe", i);
        program.WorkingDirectory = L"C:\\Tools";
        program.Description = L"remote tool";
        data.ExternalPrograms.push_back(program);
    }
    for (int i = 0; i < hostCount; ++i) {
        CHost host;
        host.HostId = NewId();
        host.HostName = Format(L"pc-%05d", i);
        host.DisplayName = Format(L"PC %05d", i);
        host.Comment = L"benchmark host";
        host.FolderId = folderIds[i % folderIds.size()];
        host.IPAddress = 0x0A000000u + static_cast<DWORD>(i);
        host.SubnetMask = 0xFFFF0000u;
        host.BroadcastAddress = 0x0A00FFFFu;
        host.GroupFlag = 1u << (i % 26);
        for (int p = 0; p < kPlacements; ++p) {
            CExternalProgramOrder placement;
            static_cast<CExternalProgram&>(placement) = data.ExternalPrograms[(i + p) % kPrograms];
            placement.DisplayOrder = static_cast<DWORD>(p);
            host.ExternalProgramOrders.push_back(placement);
        }
        CAssetInfo asset;
        asset.AssetId = NewId();
        for (int p = 0; p < kAssetProperties; ++p) {
            asset.SetProperty(Format(L"Property%02d", p), Format(L"value %d of host %d", p, i));
        }
        host.AssetId = asset.AssetId;
        host.AssetInfo = asset;
        data.Hosts.push_back(host);
        data.Assets.push_back(asset);
    }
    return data;
}

struct Figure {
    double milliseconds;
    unsigned long long calls;
};

Figure Measure(const char* what, int hostCount, const std::function<HRESULT()>& operation)
{
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    const unsigned long long callsBefore = RegistryFaultInjector::TotalCalls();
    QueryPerformanceCounter(&start);
    const HRESULT hr = operation();
    QueryPerformanceCounter(&end);
    const unsigned long long calls = RegistryFaultInjector::TotalCalls() - callsBefore;
    const double ms = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    printf("%-34s %6d %10.1f %10llu %9.1f%s\n", what, hostCount, ms, calls,
           static_cast<double>(calls) / hostCount, SUCCEEDED(hr) ? "" : "  FAILED");
    if (FAILED(hr)) printf("    result 0x%08lX\n", static_cast<unsigned long>(hr));
    fflush(stdout);
    return {ms, calls};
}

int Run(int hostCount)
{
    ScratchRegistry scratch;
    CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) {
        data = InitialGroups();
        return S_OK;
    });
    if (FAILED(store.Initialize())) return 1;

    CGavelinData data = MakeStore(hostCount);
    Measure("ImportAll (building the store)", hostCount, [&] { return store.ImportAll(data); });

    std::vector<CHost> hosts;
    Measure("GetHosts", hostCount, [&] { return store.GetHosts(hosts); });
    std::vector<CHost> found;
    // Folder 18 of the creation order is /Site3/Floor2; take one of its hosts from the middle of the store.
    const int middle = (hostCount / 2) / 50 * 50 + 18;
    const std::wstring path = L"/Site3/Floor2/" + data.Hosts[middle].DisplayName;
    Measure("GetHostsByPath", hostCount, [&] { return store.GetHostsByPath(path.c_str(), found); });
    if (found.size() != 1) printf("    GetHostsByPath found %u hosts\n", static_cast<unsigned>(found.size()));

    CHost extra = data.Hosts[0];
    extra.DisplayName = L"PC new";
    Measure("AddHost into the full store", hostCount, [&] { return store.AddHost(extra); });

    Measure("UpdateHosts of all hosts", hostCount, [&] { return store.UpdateHosts(hosts); });

    CGavelinData exported;
    Measure("ExportAll", hostCount, [&] { return store.ExportAll(exported); });

    const GUID site = data.Folders[0].FolderId;
    Measure("DeleteFolder recursive (1/10)", hostCount, [&] { return store.DeleteFolder(site, TRUE); });

    Measure("ImportAll (the export)", hostCount, [&] { return store.ImportAll(exported); });
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(atoi(argv[i]));
    if (counts.empty()) counts = {1000, 5000};
    printf("Registry store, %d placements and %d asset properties per host, %d folders\n", kPlacements,
           kAssetProperties, kTopFolders * (1 + kSubFolders));
    printf("%-34s %6s %10s %10s %9s\n", "operation", "hosts", "ms", "reg calls", "per host");
    for (int count : counts) {
        if (count <= 0) continue;
        if (Run(count) != 0) {
            printf("store could not be initialized\n");
            return 1;
        }
    }
    return 0;
}
