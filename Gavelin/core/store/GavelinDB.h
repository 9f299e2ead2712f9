#pragma once
#include <windows.h>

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
    // "folder path/display name"; a path without "/" names a top-level host. Names compare without regard to case.
    virtual HRESULT GetHostsByPath(const wchar_t* path, std::vector<CHost>& hosts) = 0;
    virtual HRESULT GetHosts(std::vector<CHost>& hosts) = 0;
    // The hosts directly in that folder (GUID_NULL: the top level only).
    virtual HRESULT GetHostsInFolder(const GUID& folderId, std::vector<CHost>& hosts) = 0;
    // The hosts in any group of the mask; 0 selects none.
    virtual HRESULT GetHostsByGroupMask(DWORD groupMask, std::vector<CHost>& hosts) = 0;
    // In the order of the ids; the first id that cannot be read ends the operation.
    virtual HRESULT GetHostsByIds(const std::vector<GUID>& hostIds, std::vector<CHost>& hosts) = 0;
    virtual HRESULT GetHostsInNetwork(const GUID& networkId, std::vector<CHost>& hosts) = 0;
    virtual HRESULT GetHostsInGroup(const GUID& groupId, std::vector<CHost>& hosts) = 0;
    // Rewrites each host fully; may set new asset ids into the caller's records.
    virtual HRESULT UpdateHosts(std::vector<CHost>& hosts) = 0;
    // Writes only IPAddress, BroadcastAddress and PowerStatus of each host.
    virtual HRESULT UpdateHostStatus(const std::vector<CHost>& hosts) = 0;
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
