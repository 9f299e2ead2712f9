#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/ExternalProgram.h"
#include "model/Folder.h"
#include "model/GavelinData.h"
#include "model/Group.h"
#include "model/Host.h"
#include "model/Network.h"

// The data store: every read and write of folders, hosts, groups, networks, external programs and asset records goes
// through it. Each operation returns S_OK or the first failure it met (the store's own codes of model/ResultCodes.h,
// or HRESULT_FROM_WIN32 of a registry or UuidCreate error); nothing is undone after a failure.
//
// Output arrays: GetFolders empties its array first; every other listing and ExportAll append to what the caller's
// array holds. A single-record read fills the caller's record only when the whole read succeeded.
//
// A store is used on the thread that owns it; every operation but Exists holds the store's (recursive) lock.

// The parts of a host record that a host read fills. The host's key is always read: every selection filters on its
// values, and they are all a run needs. The placements and the asset record cost more registry calls than the key
// itself, so a caller that does not show them leaves them out. A part left out stays as a new record has it (no
// placements; an empty AssetInfo, while AssetId and RefedAssetId hold what the key says: only the asset part finds out
// that a record they name is gone, and clears them as the full read does). What is read, and whether the read fails,
// is exactly what the full read gives for those parts.
//
// StatusCheckValues reads, in place of the whole key, only the values that a status check and an asset update by the
// power module use of a host, with the action log's names: HostName, DisplayName, IPAddress, BroadcastAddress,
// MACAddress, DHCPClient, SyncBroadcastAddress, PowerCheckMethod, PowerStatus (an asset update of a host stored as
// off is skipped when the settings say so), ModuleId, ModuleOption, VirtualMachineControllerId,
// VirtualMachineControllerOption and UpdateAssetByModule. The background status run reads ten thousand hosts this way
// for about two thirds of the registry calls of their keys. The other values stay as a new record has them, and a
// damaged value among them fails nothing. It goes alone or with the placements (the asset part follows asset ids that
// it leaves out), and only the reads of all hosts and of hosts by id take it: the other selections filter on values
// it leaves out.
enum class HostParts : DWORD {
    Key = 0x1,
    Placements = 0x2,
    Asset = 0x4,
    All = Key | Placements | Asset,
    StatusCheckValues = 0x8,
};

constexpr HostParts operator|(HostParts a, HostParts b)
{
    return static_cast<HostParts>(static_cast<DWORD>(a) | static_cast<DWORD>(b));
}

constexpr bool HasPart(HostParts parts, HostParts part)
{
    return (static_cast<DWORD>(parts) & static_cast<DWORD>(part)) != 0;
}

// What a read by ids does with an id whose host does not exist: fail (the caller names hosts it knows), or pass it over
// (the ids were taken a moment before, and the host has been deleted since: a read of all hosts made a moment later
// would not have seen it either). Only a host whose key is gone counts as deleted; a host that cannot be read fails
// the read either way.
enum class MissingHosts { Fail, Skip };

// What the background status run found out about one host, written over the stored host by WriteCheckResults: the
// values it names and nothing else, so that an edit of the host made while the run went on is kept. A status check
// gives the power status, and an address only when the check changed it (the address it resolved for a DHCP client,
// the broadcast address that follows the host's own); an asset update gives the properties the power module answered.
struct HostCheckResult {
    GUID HostId = GUID_NULL;
    bool WritesPowerStatus = false;
    DWORD PowerStatus = PowerStatusUnknown;
    bool WritesIPAddress = false;
    DWORD IPAddress = 0;
    bool WritesBroadcastAddress = false;
    DWORD BroadcastAddress = 0;
    // Merged into the host's asset record (a property of the same name replaced, the others kept); none: no write.
    std::map<std::wstring, std::wstring> AssetProperties;

    bool WritesStatus() const { return WritesPowerStatus || WritesIPAddress || WritesBroadcastAddress; }
    bool operator==(const HostCheckResult&) const = default;
};

// Receives the hosts of a host read one at a time, in the order the read appends them, each as soon as it is read (the
// sink may take the record). A failure it returns ends the read with that failure.
using HostSink = std::function<HRESULT(CHost& host)>;

class CGavelinDB {
public:
    virtual ~CGavelinDB() = default;

    // Creates a folder below folder.ParentFolderId and sets folder.FolderId.
    virtual HRESULT AddFolder(CFolder& folder) = 0;
    // The children of the parent (GUID_NULL: the top level), sorted by name.
    virtual HRESULT GetFolders(const GUID& parentFolderId, std::vector<CFolder>& folders) = 0;
    // Every folder in the store's order, appended: one read for a walk of the whole tree, where one GetFolders per
    // folder would read all folders once for each of them (store/FolderChildren.h groups them as GetFolders would).
    virtual HRESULT GetAllFolders(std::vector<CFolder>& folders) = 0;
    // Deletes the folder with its hosts, and with `recursive` its whole subtree.
    virtual HRESULT DeleteFolder(const GUID& folderId, BOOL recursive) = 0;
    // Rewrites folder.FolderId; a record whose FolderId is GUID_NULL is cleared and nothing is written.
    virtual HRESULT UpdateFolder(CFolder& folder) = 0;
    virtual HRESULT MoveFolder(const GUID& folderId, const GUID& newParentFolderId) = 0;
    // GUID_NULL gives the empty root record.
    virtual HRESULT GetFolder(const GUID& folderId, CFolder& folder) = 0;
    // "/A/B"; "/" for the root.
    virtual HRESULT GetFolderPath(const GUID& folderId, std::wstring& path) = 0;

    // Creates a host and sets its HostId (and, with asset records, AssetId, RefedAssetId and AssetInfo.AssetId).
    virtual HRESULT AddHost(CHost& host) = 0;
    // Adds the hosts in order, each exactly as AddHost would (results[i] is its result for hosts[i]; a refused or
    // failed host does not stop the others), so the batch's own hosts count in the name checks of those after them.
    // A store whose name check reads every host (the registry store's does) may read them once for the whole batch.
    // Fails, with every result that failure, only when nothing could be added.
    virtual HRESULT AddHosts(std::vector<CHost>& hosts, std::vector<HRESULT>& results)
    {
        results.clear();
        for (CHost& host : hosts) results.push_back(AddHost(host));
        return S_OK;
    }

    // The host reads. Each comes in two forms: Get... appends the hosts to an array, Read... hands each host to a sink
    // as soon as it is read, so that a caller can act on the first hosts while the rest are still being read. Both
    // read the given parts of every host (E_INVALIDARG without the key); the array forms read everything unless told
    // otherwise, as their callers have always had it.
    //
    // "folder path/display name"; a path without "/" names a top-level host. Names compare without regard to case. The
    // array form appends nothing when the read fails; the sink has had the hosts found before the failure.
    HRESULT GetHostsByPath(const wchar_t* path, std::vector<CHost>& hosts, HostParts parts = HostParts::All);
    virtual HRESULT ReadHostsByPath(const wchar_t* path, HostParts parts, const HostSink& sink) = 0;
    HRESULT GetHosts(std::vector<CHost>& hosts, HostParts parts = HostParts::All);
    virtual HRESULT ReadHosts(HostParts parts, const HostSink& sink) = 0;
    // The ids of every host, appended in the order in which a read of all hosts has them: the hosts read by these ids
    // in slices (each slice on its own store object and thread) and put together in this order are that read.
    virtual HRESULT GetHostIds(std::vector<GUID>& hostIds) = 0;
    // The hosts directly in that folder (GUID_NULL: the top level only).
    HRESULT GetHostsInFolder(const GUID& folderId, std::vector<CHost>& hosts, HostParts parts = HostParts::All);
    virtual HRESULT ReadHostsInFolder(const GUID& folderId, HostParts parts, const HostSink& sink) = 0;
    // The hosts in any group of the mask; 0 selects none.
    HRESULT GetHostsByGroupMask(DWORD groupMask, std::vector<CHost>& hosts, HostParts parts = HostParts::All);
    virtual HRESULT ReadHostsByGroupMask(DWORD groupMask, HostParts parts, const HostSink& sink) = 0;
    // In the order of the ids; the first id that cannot be read ends the operation (one whose host is gone too,
    // unless `missing` passes such ids over).
    HRESULT GetHostsByIds(const std::vector<GUID>& hostIds, std::vector<CHost>& hosts,
                          HostParts parts = HostParts::All, MissingHosts missing = MissingHosts::Fail);
    virtual HRESULT ReadHostsByIds(const std::vector<GUID>& hostIds, HostParts parts, const HostSink& sink,
                                   MissingHosts missing) = 0;
    HRESULT GetHostsInNetwork(const GUID& networkId, std::vector<CHost>& hosts, HostParts parts = HostParts::All);
    virtual HRESULT ReadHostsInNetwork(const GUID& networkId, HostParts parts, const HostSink& sink) = 0;
    HRESULT GetHostsInGroup(const GUID& groupId, std::vector<CHost>& hosts, HostParts parts = HostParts::All);
    virtual HRESULT ReadHostsInGroup(const GUID& groupId, HostParts parts, const HostSink& sink) = 0;

    // Rewrites each host fully; may set new asset ids into the caller's records.
    virtual HRESULT UpdateHosts(std::vector<CHost>& hosts) = 0;
    // Writes only IPAddress, BroadcastAddress and PowerStatus of each host.
    virtual HRESULT UpdateHostStatus(const std::vector<CHost>& hosts) = 0;
    // Writes what the background status run found out, in order, each result's values alone; the host's asset record
    // (its own: a host that shows another host's record keeps every record as it is) is made when it has none. A host
    // that no longer exists is passed over (the user deleted it while the run went on); any other failure ends the
    // operation, the results before it written.
    virtual HRESULT WriteCheckResults(const std::vector<HostCheckResult>& results) = 0;
    // Deletes the hosts with their placements and asset records.
    virtual HRESULT DeleteHosts(const std::vector<GUID>& hostIds) = 0;

    // All groups, the array then sorted by GroupFlag (group A first).
    virtual HRESULT GetGroups(std::vector<CGroup>& groups) = 0;
    virtual HRESULT GetGroup(const GUID& groupId, CGroup& group) = 0;
    // Rewrites GroupName, Comment and GroupFlag of an existing group.
    virtual HRESULT UpdateGroup(const CGroup& group) = 0;

    // Creates a network and sets its NetworkId.
    virtual HRESULT AddNetwork(CNetwork& network) = 0;
    // All networks, the array then sorted by name.
    virtual HRESULT GetNetworks(std::vector<CNetwork>& networks) = 0;
    virtual HRESULT GetNetwork(const GUID& networkId, CNetwork& network) = 0;
    virtual HRESULT UpdateNetwork(const CNetwork& network) = 0;
    virtual HRESULT DeleteNetwork(const GUID& networkId) = 0;

    virtual HRESULT GetExternalPrograms(std::vector<CExternalProgram>& programs) = 0;
    // Creates an external program and sets its ExternalProgramId.
    virtual HRESULT AddExternalProgram(CExternalProgram& program) = 0;
    virtual HRESULT GetExternalProgram(const GUID& programId, CExternalProgram& program) = 0;
    virtual HRESULT UpdateExternalProgram(const CExternalProgram& program) = 0;
    // Removes the program from every host's list, then deletes it.
    virtual HRESULT DeleteExternalProgram(const GUID& programId) = 0;

    // Appends every record of every list to the container.
    virtual HRESULT ExportAll(CGavelinData& data) = 0;
    // Replaces the whole store by the container's records, keeping their ids. Groups of the initial data that the
    // container lacks are added to the caller's container first.
    virtual HRESULT ImportAll(CGavelinData& data) = 0;
    // On first use creates the store and imports the initial data.
    virtual HRESULT Initialize() = 0;
    // TRUE when every list of the store exists; always S_OK. Takes no lock.
    virtual HRESULT Exists(BOOL* exists) = 0;
};
