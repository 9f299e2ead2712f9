#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/CriticalSection.h"
#include "base/PassClock.h"
#include "base/RegKeyEx.h"
#include "model/RecordFields.h"
#include "GavelinDB.h"

// Reads the initial data (the 26 groups and whatever else a first run starts with) into a container. The programs
// pass the reader of "Gavelin.gvdata" beside the program; without a loader the initial data counts as unreadable.
using DefaultDataLoader = std::function<HRESULT(CGavelinData&)>;

// Store versions (model/RecordFields.h): the current layout, and the layout of the 2010 edition, read once to move
// its data.

// The data store in the registry of the current user: one key per record below
// HKEY_CURRENT_USER\Software\Tanwick\<product>\Settings\<list>, named by the record's id.
class CGavelinRegistryDB : public CGavelinDB {
public:
    explicit CGavelinRegistryDB(DWORD storeVersion, DefaultDataLoader loader = {});
    ~CGavelinRegistryDB() override;
    CGavelinRegistryDB(const CGavelinRegistryDB&) = delete;
    CGavelinRegistryDB& operator=(const CGavelinRegistryDB&) = delete;

    HRESULT AddFolder(CFolder& folder) override;
    HRESULT GetFolders(const GUID& parentFolderId, std::vector<CFolder>& folders) override;
    HRESULT GetAllFolders(std::vector<CFolder>& folders) override;
    HRESULT DeleteFolder(const GUID& folderId, BOOL recursive) override;
    HRESULT UpdateFolder(CFolder& folder) override;
    HRESULT MoveFolder(const GUID& folderId, const GUID& newParentFolderId) override;
    HRESULT GetFolder(const GUID& folderId, CFolder& folder) override;
    HRESULT GetFolderPath(const GUID& folderId, std::wstring& path) override;

    HRESULT AddHost(CHost& host) override;
    HRESULT AddHosts(std::vector<CHost>& hosts, std::vector<HRESULT>& results) override;
    HRESULT ReadHostsByPath(const wchar_t* path, HostParts parts, const HostSink& sink) override;
    HRESULT ReadHosts(HostParts parts, const HostSink& sink) override;
    HRESULT GetHostIds(std::vector<GUID>& hostIds) override;
    HRESULT ReadHostsInFolder(const GUID& folderId, HostParts parts, const HostSink& sink) override;
    HRESULT ReadHostsByGroupMask(DWORD groupMask, HostParts parts, const HostSink& sink) override;
    HRESULT ReadHostsByIds(const std::vector<GUID>& hostIds, HostParts parts, const HostSink& sink,
                           MissingHosts missing) override;
    HRESULT ReadHostsInNetwork(const GUID& networkId, HostParts parts, const HostSink& sink) override;
    HRESULT ReadHostsInGroup(const GUID& groupId, HostParts parts, const HostSink& sink) override;
    HRESULT UpdateHosts(std::vector<CHost>& hosts) override;
    HRESULT UpdateHostStatus(const std::vector<CHost>& hosts) override;
    HRESULT WriteCheckResults(const std::vector<HostCheckResult>& results) override;
    HRESULT DeleteHosts(const std::vector<GUID>& hostIds) override;

    HRESULT GetGroups(std::vector<CGroup>& groups) override;
    HRESULT GetGroup(const GUID& groupId, CGroup& group) override;
    HRESULT UpdateGroup(const CGroup& group) override;

    HRESULT AddNetwork(CNetwork& network) override;
    HRESULT GetNetworks(std::vector<CNetwork>& networks) override;
    HRESULT GetNetwork(const GUID& networkId, CNetwork& network) override;
    HRESULT UpdateNetwork(const CNetwork& network) override;
    HRESULT DeleteNetwork(const GUID& networkId) override;

    HRESULT GetExternalPrograms(std::vector<CExternalProgram>& programs) override;
    HRESULT AddExternalProgram(CExternalProgram& program) override;
    HRESULT GetExternalProgram(const GUID& programId, CExternalProgram& program) override;
    HRESULT UpdateExternalProgram(const CExternalProgram& program) override;
    HRESULT DeleteExternalProgram(const GUID& programId) override;

    HRESULT ExportAll(CGavelinData& data) override;
    HRESULT ImportAll(CGavelinData& data) override;
    HRESULT Initialize() override;
    HRESULT Exists(BOOL* exists) override;

    // "Software\Tanwick\<product>\Settings\<listName>", relative to HKEY_CURRENT_USER.
    virtual std::wstring GetKeyPath(const wchar_t* listName);

    DWORD StoreVersion() const { return m_storeVersion; }

    // How long a batch of new hosts holds the store's lock at a time while another thread waits for it (the window's
    // status writes of a refresh wait no longer than this for an import's batch).
    static DWORD s_batchSliceMs;

protected:
    // For a test's store that holds an operation until another thread waits for the store.
    bool IsLockAwaited() const { return m_lock.HasWaiters(); }

private:
    // What the host name checks need of another host.
    struct HostName {
        GUID FolderId = GUID_NULL;
        std::wstring DisplayName;
    };
    using HostNameIndex = std::map<GUID, HostName, GuidLess>;

    // Lives for one operation: the list keys a host read needs, and the external programs already read, since every
    // placement of every host names one of a handful of programs.
    struct ReadCache {
        bool programsOpened = false;
        LONG programsError = ERROR_SUCCESS;
        CRegKeyEx programs;
        bool assetsOpened = false;
        LONG assetsError = ERROR_SUCCESS;
        CRegKeyEx assets;
        std::map<GUID, std::pair<HRESULT, CExternalProgram>, GuidLess> programRecords;
    };

    bool HasAssets() const { return m_storeVersion >= kStoreVersion2015; }
    std::vector<const wchar_t*> ListNames() const;
    HRESULT OpenList(const wchar_t* listName, REGSAM access, CRegKeyEx& key);
    HRESULT CreateRecordKey(const wchar_t* listName, const GUID& id, CRegKeyEx& key);
    HRESULT LoadDefaultData(CGavelinData& data);
    HRESULT CheckKeysExist(BOOL* exists, bool* anyExists);

    // Record readers (GavelinRegistryDBRecords.cpp): the output changes only when every step succeeded.
    HRESULT ReadFolder(HKEY folders, const GUID& folderId, CFolder& folder);
    HRESULT ReadHost(HKEY hosts, const GUID& hostId, HostParts parts, CHost& host, ReadCache& cache);
    // The parts name the host's values: the whole key, or those of a status check (without the asset part, which
    // follows the asset ids that only the whole key holds).
    static bool ReadsHostValues(HostParts parts)
    {
        if (HasPart(parts, HostParts::Key)) return true;
        return HasPart(parts, HostParts::StatusCheckValues) && !HasPart(parts, HostParts::Asset);
    }
    HRESULT ReadPlacements(HKEY hostKey, std::vector<CExternalProgramOrder>& placements, ReadCache& cache);
    HRESULT LookupExternalProgram(const GUID& programId, CExternalProgram& program, ReadCache& cache);
    HRESULT ReadHostAsset(CHost& host, ReadCache& cache);
    HRESULT ReadGroup(HKEY groups, const GUID& groupId, CGroup& group);
    HRESULT ReadNetwork(HKEY networks, const GUID& networkId, CNetwork& network);
    HRESULT ReadExternalProgram(HKEY programs, const GUID& programId, CExternalProgram& program);
    HRESULT ReadAsset(HKEY assets, const GUID& assetId, CAssetInfo& info);

    // Record writers into an open record key: the first failing write ends each.
    HRESULT WriteFolderValues(CRegKeyEx& key, const CFolder& folder);
    HRESULT WriteHostValues(CRegKeyEx& key, const CHost& host, bool statusOnly);
    HRESULT WritePlacements(CRegKeyEx& hostKey, const std::vector<CExternalProgramOrder>& placements);
    HRESULT WriteGroupValues(CRegKeyEx& key, const CGroup& group);
    HRESULT WriteNetworkValues(CRegKeyEx& key, const CNetwork& network);
    HRESULT WriteExternalProgramValues(CRegKeyEx& key, const CExternalProgram& program);
    HRESULT WriteAssetValues(CRegKeyEx& key, const CAssetInfo& info, bool newRecord);

    // Ids of the records of an open list key, in enumeration order; subkeys not named by a GUID are passed over.
    HRESULT EnumRecordIds(const CRegKeyEx& list, std::vector<GUID>& ids);
    HRESULT ReadAllFolders(std::vector<CFolder>& folders);
    HRESULT FindChildren(const GUID& parentFolderId, std::vector<CFolder>& children);
    HRESULT BuildFolderPath(HKEY folders, const GUID& folderId, std::wstring& path);
    HRESULT WriteFolderChecked(const CFolder& folder);
    // Reads the given parts of every host in the store's order and hands those that pass the filter to the sink.
    HRESULT SelectHosts(const std::function<bool(const CHost&)>& filter, HostParts parts, const HostSink& sink);
    // With a slice clock the read lets threads that wait for the store have it between slices, and starts again
    // when one of them changed the hosts meanwhile.
    HRESULT ReadHostNames(HostNameIndex& names, CPassClock* slice = nullptr);
    // Between two steps of a long batch: once the slice has had its time and another thread waits for the store, the
    // lock goes to that thread for its operation. True when it went, and the store may have changed.
    bool LetWaitersIn(CPassClock& slice);
    // Marks a change of which hosts exist or of their folders and names, which a batch's name checks read once.
    void NoteHostNamesChange() { ++m_hostNamesChanges; }
    // AddHost with the names of the other hosts already read; the new host's name joins them.
    HRESULT AddHostChecked(CHost& host, HostNameIndex& names);
    HRESULT CreateAssetRecord(CAssetInfo& info, GUID& assetId);
    // Merges the properties into the asset record of the open host key, as WriteCheckResults does.
    HRESULT MergeHostAsset(CRegKeyEx& hostKey, const std::map<std::wstring, std::wstring>& properties);
    HRESULT DeleteHostKeys(CRegKeyEx& hosts, const GUID& hostId, const GUID& assetId);
    HRESULT ReadAllNetworks(std::vector<CNetwork>& networks);
    HRESULT ValidateImport(const CGavelinData& data);
    HRESULT DeleteAllSubkeys(const wchar_t* listName);
    // Takes back a record key that an operation created and could not fill, so that no half-written record stays.
    void DeleteRecordQuietly(const wchar_t* listName, const GUID& id);

    CriticalSection m_lock;
    // Counts the changes NoteHostNamesChange marks; read and changed under the lock.
    unsigned m_hostNamesChanges = 0;
    const DWORD m_storeVersion;
    DefaultDataLoader m_loader;
};
