// Speed of the registry data store on stores of 1,000 and 5,000 hosts (3 program placements and 15 asset properties
// each), built under a scratch key of HKEY_CURRENT_USER. Prints, per operation, the wall time and the number of
// registry calls made through the key class; each operation is a request phase (per host of the store) for
// tools/bench.sh --requests. The host reads run whole and with the host keys alone, as a run reads its hosts.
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
#include "benchstore/BenchmarkStore.h"

#include "support/RequestPhase.h"
#include "support/ScratchRegistry.h"

namespace {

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
    BeginRequestPhase(what);
    const HRESULT hr = operation();
    EndRequestPhase(what, static_cast<unsigned long long>(hostCount));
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
        data = BenchmarkGroups();
        return S_OK;
    });
    if (FAILED(store.Initialize())) return 1;

    CGavelinData data = MakeBenchmarkStore(hostCount);
    Measure("ImportAll (building the store)", hostCount, [&] { return store.ImportAll(data); });

    std::vector<CHost> hosts;
    Measure("GetHosts", hostCount, [&] { return store.GetHosts(hosts); });
    std::vector<CHost> keys;
    Measure("GetHosts, host keys only", hostCount, [&] { return store.GetHosts(keys, HostParts::Key); });
    std::vector<CHost> group;
    Measure("GetHostsByGroupMask, keys only", hostCount,
            [&] { return store.GetHostsByGroupMask(0x1, group, HostParts::Key); });
    std::vector<CHost> found;
    // Folder 18 of the creation order is /Site3/Floor2; take one of its hosts from the middle of the store.
    const int middle = (hostCount / 2) / 50 * 50 + 18;
    const std::wstring path = L"/Site3/Floor2/" + data.Hosts[middle].DisplayName;
    Measure("GetHostsByPath", hostCount, [&] { return store.GetHostsByPath(path.c_str(), found); });
    if (found.size() != 1) printf("    GetHostsByPath found %u hosts\n", static_cast<unsigned>(found.size()));
    found.clear();
    Measure("GetHostsByPath, keys only", hostCount,
            [&] { return store.GetHostsByPath(path.c_str(), found, HostParts::Key); });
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
    printf("Registry store, %d placements and %d asset properties per host, %d folders\n", kBenchmarkPlacements,
           kBenchmarkAssetProperties, kBenchmarkTopFolders * (1 + kBenchmarkSubFolders));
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
