/*
 * Builds the in-memory data that the benchmarks load into a store. BenchmarkGroups makes the 26
 * groups on their own. MakeBenchmarkStore starts from those groups and adds the folder tree, the
 * programs and the hosts. Each host carries its program placements and an asset record, and that
 * record is also appended to Assets. Every id is a GUID made by CreateGuid while the data is
 * built.
 */
#include "BenchmarkStore.h"

#include "base/Guid.h"
#include "base/Text.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

GUID NewId()
{
    GUID id;
    CreateGuid(id);
    return id;
}

} // namespace

CGavelinData BenchmarkGroups()
{
    CGavelinData data;
    for (int i = 0; i < 26; ++i) {
        CGroup group;
        group.GroupId = NewId();
        // Groups are named A to Z, and group i has flag bit i, so A is bit 0.
        group.GroupName = std::wstring(1, static_cast<wchar_t>(L'A' + i));
        group.GroupFlag = 1u << i;
        data.Groups.push_back(group);
    }
    return data;
}

CGavelinData MakeBenchmarkStore(int hostCount, const std::function<DWORD(int)>& groupFlagOf)
{
    CGavelinData data = BenchmarkGroups();
    std::vector<GUID> folderIds;
    // Folders go in creation order, each top folder followed by its four subfolders, so the index
    // is top * 5 + 1 + sub and index 18 is Site3/Floor2.
    for (int top = 0; top < kBenchmarkTopFolders; ++top) {
        CFolder folder;
        folder.FolderId = NewId();
        folder.FolderName = Format(L"Site%d", top);
        data.Folders.push_back(folder);
        folderIds.push_back(folder.FolderId);
        for (int sub = 0; sub < kBenchmarkSubFolders; ++sub) {
            CFolder child;
            child.FolderId = NewId();
            child.ParentFolderId = folder.FolderId;
            child.FolderName = Format(L"Floor%d", sub);
            data.Folders.push_back(child);
            folderIds.push_back(child.FolderId);
        }
    }
    for (int i = 0; i < kBenchmarkPrograms; ++i) {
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
        // Host i lands in folder i mod 50 of that creation order.
        host.FolderId = folderIds[i % folderIds.size()];
        host.IPAddress = 0x0A000000u + static_cast<DWORD>(i);
        host.SubnetMask = 0xFFFF0000u;
        host.BroadcastAddress = 0x0A00FFFFu;
        // A locally administered address per host: a run that wakes hosts needs one, or its items fail before any
        // plug-in is called.
        const BYTE mac[6] = {0x02, 0x00, 0x00, static_cast<BYTE>(i >> 16), static_cast<BYTE>(i >> 8), static_cast<BYTE>(i)};
        // The last three bytes are the low 24 bits of the host number, so host 5000 (0x1388) gets
        // 02-00-00-00-13-88 and addresses stay distinct below 16,777,216 hosts.
        std::copy(std::begin(mac), std::end(mac), host.MACAddress);
        // An empty groupFlagOf puts each host in one group, cycling from A to Z.
        host.GroupFlag = groupFlagOf ? groupFlagOf(i) : 1u << (i % 26);
        for (int p = 0; p < kBenchmarkPlacements; ++p) {
            CExternalProgramOrder placement;
            // Assigning through the base part copies the program's fields, its id and title among
            // them, into the placement; host i gets programs i, i + 1 and i + 2 mod 10.
            static_cast<CExternalProgram&>(placement) = data.ExternalPrograms[(i + p) % kBenchmarkPrograms];
            placement.DisplayOrder = static_cast<DWORD>(p);
            host.ExternalProgramOrders.push_back(placement);
        }
        CAssetInfo asset;
        asset.AssetId = NewId();
        for (int p = 0; p < kBenchmarkAssetProperties; ++p) {
            asset.SetProperty(Format(L"Property%02d", p), Format(L"value %d of host %d", p, i));
        }
        host.AssetId = asset.AssetId;
        // The asset goes both onto the host and into Assets, with the same AssetId in each.
        host.AssetInfo = asset;
        data.Hosts.push_back(host);
        data.Assets.push_back(asset);
    }
    return data;
}

