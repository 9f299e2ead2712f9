/*
 * Keeps the store in the registry under HKEY_CURRENT_USER. Each list (folders, external programs,
 * hosts, groups, networks, and assets when HasAssets) is a key, and each record is a subkey named
 * by its GUID string. Initialize creates any missing list keys and imports the initial data only
 * into a store that had no list. ImportAll validates the data, adds the default groups, checks
 * that every list opens, empties the lists and then writes the container's records. ExportAll
 * reads every list into the container. Every operation except Exists holds m_lock.
 */
#include "GavelinRegistryDB.h"

#include "base/Guid.h"
#include "base/LastError.h"
#include "base/Text.h"
#include "RegistryStoreNames.h"

CGavelinRegistryDB::CGavelinRegistryDB(DWORD storeVersion, DefaultDataLoader loader)
    : m_storeVersion(storeVersion), m_loader(std::move(loader))
{
}

CGavelinRegistryDB::~CGavelinRegistryDB() = default;

std::wstring CGavelinRegistryDB::GetKeyPath(const wchar_t* listName)
{
    // Stores with and without assets use different key paths, so neither ever sees the other's
    // lists.
    const wchar_t* product = HasAssets() ? L"Gavelin 2015" : L"Gavelin 2010";
    return Format(L"Software\\%ls\\%ls\\Settings\\%ls", L"Tanwick", product, listName);
}

std::vector<const wchar_t*> CGavelinRegistryDB::ListNames() const
{
    // Existence checks, creation and list walks all take their lists from here.
    std::vector<const wchar_t*> names = {kFoldersList, kExternalProgramsList, kHostsList, kGroupsList, kNetworksList};
    if (HasAssets()) names.push_back(kAssetsList);
    return names;
}

HRESULT CGavelinRegistryDB::OpenList(const wchar_t* listName, REGSAM access, CRegKeyEx& key)
{
    // A missing list comes back as the HRESULT form of the Win32 error from the open.
    return HResultFromWin32(key.Open(HKEY_CURRENT_USER, GetKeyPath(listName).c_str(), access));
}

HRESULT CGavelinRegistryDB::CreateRecordKey(const wchar_t* listName, const GUID& id, CRegKeyEx& key)
{
    const std::wstring path = GetKeyPath(listName) + L"\\" + GuidToString(id);
    return HResultFromWin32(key.Create(HKEY_CURRENT_USER, path.c_str(), KEY_READ | KEY_WRITE));
}

HRESULT CGavelinRegistryDB::LoadDefaultData(CGavelinData& data)
{
    // Without a reader the initial data is as unreadable as a missing "Gavelin.gvdata".
    if (!m_loader) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    return m_loader(data);
}

HRESULT CGavelinRegistryDB::EnumRecordIds(const CRegKeyEx& list, std::vector<GUID>& ids)
{
    std::vector<std::wstring> names;
    LONG error = list.EnumSubKeyNames(names);
    if (error) return HResultFromWin32(error);
    // Only GUID-named subkeys are kept, so ids can end up with fewer entries than were reserved.
    ids.reserve(ids.size() + names.size());
    for (const auto& name : names) {
        GUID id;
        // The system never names a record key otherwise; a stray key is no record and no reason to fail a listing.
        if (FAILED(GuidFromString(name.c_str(), &id))) continue;
        ids.push_back(id);
    }
    return S_OK;
}

HRESULT CGavelinRegistryDB::CheckKeysExist(BOOL* exists, bool* anyExists)
{
    // If four of the five lists open, exists is FALSE and anyExists is TRUE.
    bool all = true;
    bool any = false;
    for (const wchar_t* list : ListNames()) {
        CRegKeyEx key;
        if (SUCCEEDED(OpenList(list, KEY_READ, key))) {
            any = true;
        } else {
            all = false;
        }
    }
    // Either output may be null, and each is written only when given.
    if (exists) *exists = all ? TRUE : FALSE;
    if (anyExists) *anyExists = any;
    return S_OK;
}

HRESULT CGavelinRegistryDB::Exists(BOOL* exists)
{
    // No lock is taken here, unlike every other operation.
    if (!exists) return E_POINTER;
    return CheckKeysExist(exists, nullptr);
}

HRESULT CGavelinRegistryDB::Initialize()
{
    ScopedLock lock(m_lock);
    BOOL exists = FALSE;
    bool anyExists = false;
    // The result is not checked because CheckKeysExist only returns S_OK.
    CheckKeysExist(&exists, &anyExists);
    if (exists) return S_OK;

    // Every list key is created, existing ones included; the first failure ends Initialize with
    // its error.
    for (const wchar_t* list : ListNames()) {
        CRegKeyEx key;
        HRESULT hr = HResultFromWin32(key.Create(HKEY_CURRENT_USER, GetKeyPath(list).c_str(), KEY_READ | KEY_WRITE));
        if (FAILED(hr)) return hr;
    }
    // A store that lost one list key is still the user's store: give it the key back and keep what it holds. Only a
    // store with no list at all is new.
    if (anyExists) return S_OK;

    // Only a store with no list at all gets here, and it is filled from the initial data.
    CGavelinData data;
    HRESULT hr = LoadDefaultData(data);
    if (FAILED(hr)) return hr;
    return ImportAll(data);
}

HRESULT CGavelinRegistryDB::ValidateImport(const CGavelinData& data)
{
    // These checks cover only null ids and a folder that is its own parent; any other content is
    // written as it stands.
    const HRESULT invalid = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    // A record id names the record's key: GUID_NULL would collide with the root and with every other null id.
    for (const auto& host : data.Hosts) {
        if (IsNullGuid(host.HostId)) return invalid;
    }
    for (const auto& group : data.Groups) {
        if (IsNullGuid(group.GroupId)) return invalid;
    }
    for (const auto& folder : data.Folders) {
        if (IsNullGuid(folder.FolderId)) return invalid;
        // Such a folder hangs below nothing and would send every walk up the tree round in a circle.
        if (GuidEquals(folder.FolderId, folder.ParentFolderId)) return invalid;
    }
    for (const auto& network : data.Networks) {
        if (IsNullGuid(network.NetworkId)) return invalid;
    }
    for (const auto& program : data.ExternalPrograms) {
        if (IsNullGuid(program.ExternalProgramId)) return invalid;
    }
    if (HasAssets()) {
        for (const auto& asset : data.Assets) {
            if (IsNullGuid(asset.AssetId)) return invalid;
        }
    }
    return S_OK;
}

HRESULT CGavelinRegistryDB::DeleteAllSubkeys(const wchar_t* listName)
{
    CRegKeyEx key;
    HRESULT hr = OpenList(listName, KEY_READ | KEY_WRITE, key);
    if (FAILED(hr)) return hr;
    return HResultFromWin32(key.DeleteSubKeys());
}

HRESULT CGavelinRegistryDB::ImportAll(CGavelinData& data)
{
    ScopedLock lock(m_lock);
    NoteHostNamesChange();
    // Everything that can refuse the import does so before the first record is deleted.
    HRESULT hr = ValidateImport(data);
    if (FAILED(hr)) return hr;

    // The initial data must be readable even for an import; if it is not, the import is refused
    // before anything is deleted.
    CGavelinData defaults;
    hr = LoadDefaultData(defaults);
    if (FAILED(hr)) return hr;
    std::vector<CGroup> missingGroups;
    // A default group counts as present when the container has any group with the same GroupFlag,
    // whatever its id; the container's group is then written and the default is not.
    for (const auto& group : defaults.Groups) {
        bool present = false;
        for (const auto& held : data.Groups) {
            if (held.GroupFlag == group.GroupFlag) {
                present = true;
                break;
            }
        }
        if (present) continue;
        // A default group that is needed but has a null id refuses the import, just as
        // ValidateImport would.
        if (IsNullGuid(group.GroupId)) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
        missingGroups.push_back(group);
    }

    const std::vector<const wchar_t*> emptyOrder = [this] {
        std::vector<const wchar_t*> order = {kHostsList, kGroupsList, kExternalProgramsList, kNetworksList,
                                             kFoldersList};
        if (HasAssets()) order.push_back(kAssetsList);
        return order;
    }();
    // Each list is opened for writing before any is emptied, so a missing or locked list refuses
    // the import with nothing deleted.
    for (const wchar_t* list : emptyOrder) {
        CRegKeyEx key;
        hr = OpenList(list, KEY_READ | KEY_WRITE, key);
        if (FAILED(hr)) return hr;
    }

    // The append comes after every check that can refuse the import, so a refusal leaves the
    // caller's groups as they were.
    data.Groups.insert(data.Groups.end(), missingGroups.begin(), missingGroups.end());

    // From here on, a failure returns at once; the lists emptied and the records written before it
    // stay that way.
    for (const wchar_t* list : emptyOrder) {
        hr = DeleteAllSubkeys(list);
        if (FAILED(hr)) return hr;
    }

    for (const auto& host : data.Hosts) {
        CRegKeyEx key;
        hr = CreateRecordKey(kHostsList, host.HostId, key);
        if (FAILED(hr)) return hr;
        hr = WriteHostValues(key, host, false);
        if (FAILED(hr)) return hr;
        hr = WritePlacements(key, host.ExternalProgramOrders);
        if (FAILED(hr)) return hr;
    }
    // The groups written include the defaults appended above.
    for (const auto& group : data.Groups) {
        CRegKeyEx key;
        hr = CreateRecordKey(kGroupsList, group.GroupId, key);
        if (FAILED(hr)) return hr;
        hr = WriteGroupValues(key, group);
        if (FAILED(hr)) return hr;
    }
    for (const auto& program : data.ExternalPrograms) {
        CRegKeyEx key;
        hr = CreateRecordKey(kExternalProgramsList, program.ExternalProgramId, key);
        if (FAILED(hr)) return hr;
        hr = WriteExternalProgramValues(key, program);
        if (FAILED(hr)) return hr;
    }
    for (const auto& folder : data.Folders) {
        CRegKeyEx key;
        hr = CreateRecordKey(kFoldersList, folder.FolderId, key);
        if (FAILED(hr)) return hr;
        hr = WriteFolderValues(key, folder);
        if (FAILED(hr)) return hr;
    }
    for (const auto& network : data.Networks) {
        CRegKeyEx key;
        hr = CreateRecordKey(kNetworksList, network.NetworkId, key);
        if (FAILED(hr)) return hr;
        hr = WriteNetworkValues(key, network);
        if (FAILED(hr)) return hr;
    }
    if (HasAssets()) {
        for (const auto& asset : data.Assets) {
            CRegKeyEx key;
            hr = CreateRecordKey(kAssetsList, asset.AssetId, key);
            if (FAILED(hr)) return hr;
            hr = WriteAssetValues(key, asset, true);
            if (FAILED(hr)) return hr;
        }
    }
    return S_OK;
}

HRESULT CGavelinRegistryDB::ExportAll(CGavelinData& data)
{
    ScopedLock lock(m_lock);
    // The lists are read in this order, each appended to the container; the first failure returns
    // with the earlier lists already appended.
    HRESULT hr = GetHosts(data.Hosts);
    if (FAILED(hr)) return hr;
    hr = GetGroups(data.Groups);
    if (FAILED(hr)) return hr;
    hr = ReadAllFolders(data.Folders);
    if (FAILED(hr)) return hr;
    hr = GetNetworks(data.Networks);
    if (FAILED(hr)) return hr;
    hr = GetExternalPrograms(data.ExternalPrograms);
    if (FAILED(hr)) return hr;
    if (!HasAssets()) return S_OK;

    // Asset records are read here by enumerating the list's record ids; a subkey that does not
    // parse as a GUID is skipped, not failed.
    CRegKeyEx assets;
    hr = OpenList(kAssetsList, KEY_READ, assets);
    if (FAILED(hr)) return hr;
    std::vector<GUID> ids;
    hr = EnumRecordIds(assets, ids);
    if (FAILED(hr)) return hr;
    for (const GUID& id : ids) {
        CAssetInfo info;
        // An asset that cannot be read ends the export, with the assets before it already
        // appended.
        hr = ReadAsset(assets.Get(), id, info);
        if (FAILED(hr)) return hr;
        data.Assets.push_back(std::move(info));
    }
    return S_OK;
}
