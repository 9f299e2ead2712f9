#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/CriticalSection.h"
#include "base/RegKeyEx.h"
#include "store/GavelinDB.h"

// Reads the initial data (the 26 groups and whatever else a first run starts with) into a container. The programs
// pass the reader of "Gavelin.gvdata" beside the program; without a loader the initial data counts as unreadable.
using DefaultDataLoader = std::function<HRESULT(CGavelinData&)>;

// Store versions: the current layout, and the layout of the 2010 edition, read once to move its data.
constexpr DWORD kStoreVersion2015 = 300;
constexpr DWORD kStoreVersion2010 = 200;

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
    HRESULT DeleteFolder(const GUID& folderId, BOOL recursive) override;
    HRESULT UpdateFolder(CFolder& folder) override;
    HRESULT MoveFolder(const GUID& folderId, const GUID& newParentFolderId) override;
    HRESULT GetFolder(const GUID& folderId, CFolder& folder) override;
    HRESULT GetFolderPath(const GUID& folderId, std::wstring& path) override;

    HRESULT AddHost(CHost& host) override;
    HRESULT GetHostsByPath(const wchar_t* path, std::vector<CHost>& hosts) override;
    HRESULT GetHosts(std::vector<CHost>& hosts) override;
    HRESULT GetHostsInFolder(const GUID& folderId, std::vector<CHost>& hosts) override;
    HRESULT GetHostsByGroupMask(DWORD groupMask, std::vector<CHost>& hosts) override;
    HRESULT GetHostsByIds(const std::vector<GUID>& hostIds, std::vector<CHost>& hosts) override;
    HRESULT GetHostsInNetwork(const GUID& networkId, std::vector<CHost>& hosts) override;
    HRESULT GetHostsInGroup(const GUID& groupId, std::vector<CHost>& hosts) override;
    HRESULT UpdateHosts(std::vector<CHost>& hosts) override;
    HRESULT UpdateHostStatus(const std::vector<CHost>& hosts) override;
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

private:
    struct HostName;
    struct ReadCache;

    bool HasAssets() const { return m_storeVersion >= kStoreVersion2015; }
    std::vector<std::wstring> ListNames() const;
    HRESULT OpenList(const wchar_t* listName, REGSAM access, CRegKeyEx& key);
    HRESULT LoadDefaultData(CGavelinData& data);

    // Record readers: the output changes only when every step succeeded.
    HRESULT ReadFolder(HKEY folders, const GUID& folderId, CFolder& folder);
    HRESULT ReadHost(HKEY hosts, const GUID& hostId, CHost& host, ReadCache& cache);
    HRESULT ReadPlacements(HKEY hostKey, std::vector<CExternalProgramOrder>& placements, ReadCache& cache);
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
    HRESULT WriteAssetValues(CRegKeyEx& key, const CAssetInfo& info);

    // Listing helpers.
    HRESULT EnumRecordIds(HKEY list, std::vector<GUID>& ids);
    HRESULT ReadAllFolders(std::vector<CFolder>& folders);
    HRESULT FindChildren(const GUID& parentFolderId, std::vector<CFolder>& children);
    HRESULT SelectHosts(const std::function<bool(const CHost&)>& filter, std::vector<CHost>& hosts);
    HRESULT ReadHostNames(std::map<GUID, HostName, GuidLess>& names);
    HRESULT BuildFolderPath(HKEY folders, const GUID& folderId, std::wstring& path);
    HRESULT CreateAssetRecord(CAssetInfo& info);
    HRESULT DeleteHostRecord(HKEY hosts, HKEY assets, const GUID& hostId, const GUID& assetId);
    HRESULT WriteFolderRecord(const CFolder& folder);
    HRESULT ValidateImport(const CGavelinData& data);

    CriticalSection m_lock;
    const DWORD m_storeVersion;
    DefaultDataLoader m_loader;
};
