// Saves and loads a data file of 5,000 hosts (each with two program placements and an asset record of 14
// properties) and prints the times and the file size. Run with tools/bench.sh XmlFileBenchmark [hosts] [rounds].
#include "base/Guid.h"
#include "base/ScopedComInit.h"
#include "base/Text.h"
#include "support/RequestPhase.h"
#include "support/TestPaths.h"
#include "xml/GavelinDataXmlSerializer.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Returns the GUID that CreateGuid writes into id, so each call site gets an id of its own.
GUID NewId()
{
    GUID id;
    CreateGuid(id);
    return id;
}

// Builds the whole data set in memory before any timing, so generating it never counts in the save
// or load figures. It makes 26 groups with one flag bit each (A is bit 0), 50 folders, 20
// networks, 10 programs and hostCount hosts, and puts each host's asset record into Assets at the
// host's index.
CGavelinData MakeData(int hostCount)
{
    CGavelinData data;
    for (int i = 0; i < 26; ++i) {
        CGroup group;
        group.GroupId = NewId();
        // Group, folder and program names and several host fields are Japanese text, so the round
        // trip carries non-ASCII characters through the serializer.
        group.GroupName = Format(L"%lcグループ", static_cast<wchar_t>(L'A' + i));
        group.GroupFlag = 1u << i;
        data.Groups.push_back(group);
    }
    for (int i = 0; i < 50; ++i) {
        CFolder folder;
        folder.FolderId = NewId();
        // The first 10 folders are top-level, and folder i from 10 on sits below folder i mod 10,
        // so folder 23 sits below folder 3 and the tree is two levels deep.
        folder.ParentFolderId = i < 10 ? GUID_NULL : data.Folders[i % 10].FolderId;
        folder.FolderName = Format(L"拠点 %02d", i);
        data.Folders.push_back(folder);
    }
    for (int i = 0; i < 20; ++i) {
        CNetwork network;
        network.NetworkId = NewId();
        network.NetworkName = Format(L"LAN %d", i);
        // Network i puts i in the third byte of 0x0A000000 with a 24-bit mask, so i = 5 gives
        // 0x0A000500.
        network.NetworkAddress = 0x0A000000 | (i << 8);
        network.SubnetMask = 0xFFFFFF00;
        data.Networks.push_back(network);
    }
    for (int i = 0; i < 10; ++i) {
        CExternalProgram program;
        program.ExternalProgramId = NewId();
        program.Title = Format(L"ツール %d", i);
        program.ProgramPath = Format(L"C:\\Tools\\tool%d.exe", i);
        program.WorkingDirectory = L"C:\\Tools";
        program.Description = L"管理用ツール";
        data.ExternalPrograms.push_back(program);
    }
    const wchar_t* keys[] = {L"OsName", L"OsVersion", L"SystemArchitecture", L"OsCSDVersion", L"Memory",
                             L"Processor", L"baseboard.Manufacturer", L"baseboard.Model", L"baseboard.Name",
                             L"baseboard.SerialNumber", L"baseboard.Product", L"AssetId", L"AssetName",
                             L"gvagent.CurrentVersion"};
    for (int i = 0; i < hostCount; ++i) {
        CHost host;
        host.HostId = NewId();
        host.HostName = Format(L"pc-%05d", i);
        host.DisplayName = Format(L"端末 %05d", i);
        host.Comment = L"3 階 経理部";
        // Hosts cycle through the folders and groups, so host 60 goes to folder 10 and to group
        // bit 60 mod 26 = 8.
        host.FolderId = data.Folders[i % 50].FolderId;
        host.GroupFlag = 1u << (i % 26);
        // The host number is ORed into the address, so from host 256 on it reaches the third byte:
        // host 300 gets 0x0A00012C and broadcast 0x0A0001FF.
        host.IPAddress = 0x0A000000 | static_cast<DWORD>(i);
        host.BroadcastAddress = host.IPAddress | 0xFF;
        host.SubnetMask = 0xFFFFFF00;
        // Byte b of the MAC is the host number shifted right by 3*b bits and cut to 8 bits, so
        // host 5000 (0x1388) starts with 0x88, then 0x71 (625).
        for (int b = 0; b < 6; ++b) host.MACAddress[b] = static_cast<BYTE>(i >> (b * 3));
        host.ModuleId = NewId();
        host.ModuleOption = L"Port=8147&Timeout=3000";
        host.AssetId = NewId();
        for (int p = 0; p < 2; ++p) {
            CExternalProgramOrder order;
            order.ExternalProgramOrderId = NewId();
            // Host i gets programs i mod 10 and (i + 1) mod 10, with display orders 0 and 1, so
            // host 9 gets programs 9 and 0.
            order.ExternalProgramId = data.ExternalPrograms[(i + p) % 10].ExternalProgramId;
            order.DisplayOrder = p;
            host.ExternalProgramOrders.push_back(order);
        }
        CAssetInfo asset;
        asset.AssetId = host.AssetId;
        for (const wchar_t* key : keys) {
            // Each of the 14 keys gets a fixed prefix and a value that names the key and the host,
            // so every asset record holds 14 distinct properties.
            asset.Properties[std::wstring(L"tanwick.gavelin.v3.") + key] = Format(L"%ls value %d", key, i);
        }
        data.Assets.push_back(asset);
        data.Hosts.push_back(host);
    }
    return data;
}

// Turns two counter readings into seconds, reading the frequency again on each call.
double Seconds(LARGE_INTEGER start, LARGE_INTEGER end)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Takes the vector by value so that sorting leaves the caller's list in the order measured; with
// an even count it returns the upper of the two middle values, for example index 2 of 4.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for an argument that is not a number.
    const int hostCount = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    // com is declared first so it is torn down last, after each round's DOM document has been
    // released.
    ScopedComInit com;
    ScratchFolder folder;
    const std::wstring path = folder.Path(L"bench.gvdata");
    const CGavelinData data = MakeData(hostCount);

    std::vector<double> saves;
    std::vector<double> loads;
    std::vector<double> parses;
    LONGLONG size = 0;
    // Each round saves, loads and then parses the same file; the phase markers and the
    // serializer's construction fall inside the timed spans.
    for (int round = 0; round < rounds; ++round) {
        LARGE_INTEGER t0, t1, t2;
        QueryPerformanceCounter(&t0);
        BeginRequestPhase("save, per host");
        CGavelinDataXmlSerializer writer;
        HRESULT hr = writer.SaveToFile(path.c_str(), data);
        // The host count is passed as the phase's count, so the request tool can report requests
        // per host.
        EndRequestPhase("save, per host", hostCount);
        QueryPerformanceCounter(&t1);
        if (FAILED(hr)) {
            std::printf("save failed: 0x%08lX\n", static_cast<unsigned long>(hr));
            return 1;
        }
        CGavelinData loaded;
        CGavelinDataXmlSerializer reader;
        BeginRequestPhase("load, per host");
        hr = reader.LoadFromFile(path.c_str(), loaded);
        EndRequestPhase("load, per host", hostCount);
        QueryPerformanceCounter(&t2);
        // The parser's share of the load: the file into a DOM document, nothing read from it.
        ComPtr<IXMLDOMDocument> document;
        // Only the time of this load is kept, not its result, and that time is recorded before the
        // load's own check below.
        XmlLoadGavelinFile(path.c_str(), document);
        LARGE_INTEGER t3;
        QueryPerformanceCounter(&t3);
        parses.push_back(Seconds(t2, t3));
        // A load that succeeds but returns a different number of hosts also ends the run.
        if (FAILED(hr) || loaded.Hosts.size() != data.Hosts.size()) {
            std::printf("load failed: 0x%08lX\n", static_cast<unsigned long>(hr));
            return 1;
        }
        WIN32_FILE_ATTRIBUTE_DATA attributes;
        if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes)) {
            // The 64-bit size is put together from its two 32-bit halves; only the last round's
            // size is printed.
            size = (static_cast<LONGLONG>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
        }
        saves.push_back(Seconds(t0, t1));
        loads.push_back(Seconds(t1, t2));
    }
    std::printf("data file of %d hosts (%zu asset records, %d rounds)\n", hostCount, data.Assets.size(), rounds);
    std::printf("  file size     %lld bytes (%.1f MB)\n", size, static_cast<double>(size) / (1024.0 * 1024.0));
    // Best is the fastest round, printed next to the median.
    std::printf("  save  median  %.3f s   best %.3f s\n", Median(saves), *std::min_element(saves.begin(), saves.end()));
    std::printf("  load  median  %.3f s   best %.3f s\n", Median(loads), *std::min_element(loads.begin(), loads.end()));
    std::printf("  (of it, parsing into the DOM: median %.3f s)\n", Median(parses));
    return 0;
}
