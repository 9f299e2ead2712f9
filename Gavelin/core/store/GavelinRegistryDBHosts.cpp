// Host operations of the registry store. A host is a key of values, with its program placements as subkeys and, at
// the current version, its asset properties in an asset record of their own.
#include "GavelinRegistryDB.h"

#include "base/Guid.h"
#include "base/LastError.h"
#include "base/RegValueWriter.h"
#include "base/Text.h"
#include "model/ResultCodes.h"
#include "RegistryStoreNames.h"

namespace {

// Reads of the names in slices that other operations may spoil before one read holds the lock throughout.
constexpr int kSlicedNameReads = 3;
// How long a batch lets the store go at most while new operations keep arriving to wait for it.
constexpr DWORD kYieldLimitMs = 100;

}  // namespace

DWORD CGavelinRegistryDB::s_batchSliceMs = 10;

void CGavelinRegistryDB::DeleteRecordQuietly(const wchar_t* listName, const GUID& id)
{
    CRegKeyEx list;
    if (FAILED(OpenList(listName, KEY_READ | KEY_WRITE, list))) return;
    list.RecurseDeleteKey(GuidToString(id).c_str());
}

HRESULT CGavelinRegistryDB::SelectHosts(const std::function<bool(const CHost&)>& filter, HostParts parts,
                                        const HostSink& sink)
{
    // A filter looks at values that only the whole key holds.
    if (filter ? !HasPart(parts, HostParts::Key) : !ReadsHostValues(parts)) return E_INVALIDARG;
    CRegKeyEx list;
    HRESULT hr = OpenList(kHostsList, KEY_READ, list);
    if (FAILED(hr)) return hr;
    // The ids first: a host added or deleted while the hosts are read (the GUI may write while the console reads)
    // must not shift the enumeration and have a host read twice or passed over.
    std::vector<GUID> ids;
    hr = EnumRecordIds(list, ids);
    if (FAILED(hr)) return hr;
    ReadCache cache;
    for (const GUID& id : ids) {
        CHost host;
        hr = ReadHost(list.Get(), id, parts, host, cache);
        if (FAILED(hr)) return hr;
        if (filter && !filter(host)) continue;
        hr = sink(host);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CGavelinRegistryDB::GetHostIds(std::vector<GUID>& hostIds)
{
    ScopedLock lock(m_lock);
    CRegKeyEx list;
    HRESULT hr = OpenList(kHostsList, KEY_READ, list);
    if (FAILED(hr)) return hr;
    // As SelectHosts takes them.
    return EnumRecordIds(list, hostIds);
}

HRESULT CGavelinRegistryDB::ReadHostNames(HostNameIndex& names, CPassClock* slice)
{
    // The name checks need two values of every host, not the whole record with its placements and asset record.
    for (int attempt = 1;; ++attempt) {
        // Reads that other operations keep spoiling give way to one that holds the lock throughout, so that the
        // batch gets on.
        const bool sliced = slice && attempt <= kSlicedNameReads;
        const unsigned changes = m_hostNamesChanges;
        names.clear();
        CRegKeyEx list;
        HRESULT hr = OpenList(kHostsList, KEY_READ, list);
        if (FAILED(hr)) return hr;
        bool spoiled = false;
        // Enumerated one key after the other: nothing adds or deletes a host key between two of them unless the
        // changes count moves, and then the read starts again.
        for (DWORD index = 0;; ++index) {
            std::wstring keyName;
            const LONG error = list.EnumSubKeyName(index, keyName);
            if (error == ERROR_NO_MORE_ITEMS) break;
            if (error) return HResultFromWin32(error);
            GUID id;
            // As EnumRecordIds: a key not named by a GUID is no record.
            if (FAILED(GuidFromString(keyName.c_str(), &id))) continue;
            CRegKeyEx key;
            hr = HResultFromWin32(key.Open(list.Get(), keyName.c_str(), KEY_READ));
            if (FAILED(hr)) return hr;
            HostName name;
            hr = HResultFromWin32(key.QueryGUID(L"FolderId", name.FolderId));
            if (FAILED(hr)) return hr;
            hr = HResultFromWin32(key.QueryString(L"DisplayName", name.DisplayName));
            if (FAILED(hr)) return hr;
            names[id] = std::move(name);
            if (sliced && LetWaitersIn(*slice) && changes != m_hostNamesChanges) {
                spoiled = true;
                break;
            }
        }
        if (!spoiled) return S_OK;
    }
}

bool CGavelinRegistryDB::LetWaitersIn(CPassClock& slice)
{
    if (!slice.HasSpent(s_batchSliceMs)) return false;
    if (!m_lock.YieldToWaiters(kYieldLimitMs)) return false;
    slice.Restart();
    return true;
}

HRESULT CGavelinRegistryDB::CreateAssetRecord(CAssetInfo& info, GUID& assetId)
{
    GUID id;
    HRESULT hr = CreateGuid(id);
    if (FAILED(hr)) return hr;
    CRegKeyEx key;
    hr = CreateRecordKey(kAssetsList, id, key);
    if (FAILED(hr)) return hr;
    hr = WriteAssetValues(key, info, true);
    if (FAILED(hr)) {
        key.Close();
        DeleteRecordQuietly(kAssetsList, id);
        return hr;
    }
    info.AssetId = id;
    assetId = id;
    return S_OK;
}

HRESULT CGavelinRegistryDB::DeleteHostKeys(CRegKeyEx& hosts, const GUID& hostId, const GUID& assetId)
{
    LONG error = hosts.RecurseDeleteKey(GuidToString(hostId).c_str());
    if (error) return HResultFromWin32(error);
    if (!HasAssets() || IsNullGuid(assetId)) return S_OK;
    // The asset record may be gone already; the host is what had to go.
    CRegKeyEx assets;
    error = assets.Open(HKEY_CURRENT_USER, GetKeyPath(kAssetsList).c_str(), KEY_READ | KEY_WRITE);
    if (error == ERROR_FILE_NOT_FOUND) return S_OK;
    if (error) return HResultFromWin32(error);
    error = assets.RecurseDeleteKey(GuidToString(assetId).c_str());
    if (error == ERROR_FILE_NOT_FOUND) return S_OK;
    return HResultFromWin32(error);
}

HRESULT CGavelinRegistryDB::AddHost(CHost& host)
{
    ScopedLock lock(m_lock);
    HostNameIndex names;
    HRESULT hr = ReadHostNames(names);
    if (FAILED(hr)) return hr;
    return AddHostChecked(host, names);
}

HRESULT CGavelinRegistryDB::AddHosts(std::vector<CHost>& hosts, std::vector<HRESULT>& results)
{
    ScopedLock lock(m_lock);
    // Reading every host's name costs five registry calls per host: once for the batch, not once per new host (a
    // thousand computers imported into ten thousand hosts read fifty million values otherwise). Each new host joins
    // the names, so every check sees what it would see one add after the other.
    // Such a batch takes seconds, and the window writes a refresh's statuses through the same store: the batch goes
    // in slices and lets an operation that waits for the store have it between them, between two whole hosts. When
    // that operation changed the hosts, their names are read again before the next check.
    CPassClock slice;
    HostNameIndex names;
    HRESULT hr = ReadHostNames(names, &slice);
    if (FAILED(hr)) {
        results.assign(hosts.size(), hr);
        return hr;
    }
    unsigned namesRead = m_hostNamesChanges;
    results.clear();
    for (CHost& host : hosts) {
        if (!results.empty()) LetWaitersIn(slice);
        if (namesRead != m_hostNamesChanges) {
            hr = ReadHostNames(names, &slice);
            if (FAILED(hr)) {
                results.resize(hosts.size(), hr);
                return hr;
            }
        }
        results.push_back(AddHostChecked(host, names));
        // The batch's own add is in the names already.
        namesRead = m_hostNamesChanges;
    }
    return S_OK;
}

HRESULT CGavelinRegistryDB::AddHostChecked(CHost& host, HostNameIndex& names)
{
    for (const auto& [id, other] : names) {
        if (GuidEquals(other.FolderId, host.FolderId) && EqualsIgnoreAsciiCase(other.DisplayName, host.DisplayName)) {
            return E_HOST_NAME_EXISTS;
        }
    }

    GUID hostId;
    HRESULT hr = CreateGuid(hostId);
    if (FAILED(hr)) return hr;
    NoteHostNamesChange();
    CRegKeyEx key;
    hr = CreateRecordKey(kHostsList, hostId, key);
    if (FAILED(hr)) return hr;

    // The caller's record changes only when the host is stored whole.
    CHost stored = host;
    if (HasAssets()) {
        // A new host always gets an asset record of its own, even when it was copied from one that shows another's.
        hr = CreateAssetRecord(stored.AssetInfo, stored.AssetId);
        if (FAILED(hr)) {
            key.Close();
            DeleteRecordQuietly(kHostsList, hostId);
            return hr;
        }
        stored.RefedAssetId = GUID_NULL;
    }
    hr = WriteHostValues(key, stored, false);
    if (SUCCEEDED(hr)) hr = WritePlacements(key, stored.ExternalProgramOrders);
    if (FAILED(hr)) {
        // A host key without all its values would fail every later listing of the hosts.
        key.Close();
        DeleteRecordQuietly(kHostsList, hostId);
        if (HasAssets()) DeleteRecordQuietly(kAssetsList, stored.AssetId);
        return hr;
    }
    stored.HostId = hostId;
    names[hostId] = HostName{stored.FolderId, stored.DisplayName};
    host = std::move(stored);
    return S_OK;
}

HRESULT CGavelinRegistryDB::ReadHostsByPath(const wchar_t* path, HostParts parts, const HostSink& sink)
{
    ScopedLock lock(m_lock);
    if (!path) return E_POINTER;
    const std::wstring text(path);
    const size_t slash = text.rfind(L'/');
    const std::wstring displayName = slash == std::wstring::npos ? text : text.substr(slash + 1);
    std::wstring folderPath = slash == std::wstring::npos ? std::wstring() : text.substr(0, slash);
    if (folderPath.empty()) folderPath = L"/";

    CRegKeyEx folders;
    const bool foldersOpen = SUCCEEDED(OpenList(kFoldersList, KEY_READ, folders));
    // Hosts with the same name in the same folder (possible after an import) share one path walk.
    std::map<GUID, std::pair<HRESULT, std::wstring>, GuidLess> paths;
    auto inFolderPath = [&](const CHost& host) {
        if (!EqualsIgnoreAsciiCase(host.DisplayName, displayName)) return false;
        auto found = paths.find(host.FolderId);
        if (found == paths.end()) {
            HRESULT hr = S_OK;
            std::wstring hostPath = L"/";
            if (!IsNullGuid(host.FolderId)) {
                hostPath.clear();
                hr = foldersOpen ? BuildFolderPath(folders.Get(), host.FolderId, hostPath)
                                 : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
            }
            found = paths.emplace(host.FolderId, std::make_pair(hr, std::move(hostPath))).first;
        }
        // A host whose folder path cannot be built is in no folder the path can name.
        return SUCCEEDED(found->second.first) && EqualsIgnoreAsciiCase(found->second.second, folderPath);
    };
    return SelectHosts(inFolderPath, parts, sink);
}

HRESULT CGavelinRegistryDB::ReadHosts(HostParts parts, const HostSink& sink)
{
    ScopedLock lock(m_lock);
    return SelectHosts(nullptr, parts, sink);
}

HRESULT CGavelinRegistryDB::ReadHostsInFolder(const GUID& folderId, HostParts parts, const HostSink& sink)
{
    ScopedLock lock(m_lock);
    return SelectHosts([&](const CHost& host) { return GuidEquals(host.FolderId, folderId) != FALSE; }, parts, sink);
}

HRESULT CGavelinRegistryDB::ReadHostsByGroupMask(DWORD groupMask, HostParts parts, const HostSink& sink)
{
    ScopedLock lock(m_lock);
    return SelectHosts([&](const CHost& host) { return (host.GroupFlag & groupMask) != 0; }, parts, sink);
}

HRESULT CGavelinRegistryDB::ReadHostsByIds(const std::vector<GUID>& hostIds, HostParts parts, const HostSink& sink,
                                           MissingHosts missing)
{
    ScopedLock lock(m_lock);
    if (!ReadsHostValues(parts)) return E_INVALIDARG;
    if (hostIds.empty()) return S_OK;
    CRegKeyEx list;
    HRESULT hr = OpenList(kHostsList, KEY_READ, list);
    if (FAILED(hr)) return hr;
    ReadCache cache;
    for (const GUID& id : hostIds) {
        CHost host;
        hr = ReadHost(list.Get(), id, parts, host, cache);
        // A read fails the same way on a value missing from a damaged record as on a key deleted before or during the
        // read: only a key that is gone now makes the host a deleted one.
        if (FAILED(hr) && missing == MissingHosts::Skip) {
            CRegKeyEx key;
            if (key.Open(list.Get(), GuidToString(id).c_str(), KEY_READ) == ERROR_FILE_NOT_FOUND) continue;
        }
        if (FAILED(hr)) return hr;
        hr = sink(host);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CGavelinRegistryDB::ReadHostsInNetwork(const GUID& networkId, HostParts parts, const HostSink& sink)
{
    ScopedLock lock(m_lock);
    if (!HasPart(parts, HostParts::Key)) return E_INVALIDARG;
    CRegKeyEx networks;
    HRESULT hr = OpenList(kNetworksList, KEY_READ, networks);
    if (FAILED(hr)) return hr;
    CNetwork network;
    hr = ReadNetwork(networks.Get(), networkId, network);
    if (FAILED(hr)) return hr;
    const DWORD subnet = network.NetworkAddress & network.SubnetMask;
    return SelectHosts([&](const CHost& host) { return (host.IPAddress & host.SubnetMask) == subnet; }, parts, sink);
}

HRESULT CGavelinRegistryDB::ReadHostsInGroup(const GUID& groupId, HostParts parts, const HostSink& sink)
{
    ScopedLock lock(m_lock);
    if (!HasPart(parts, HostParts::Key)) return E_INVALIDARG;
    CRegKeyEx groups;
    HRESULT hr = OpenList(kGroupsList, KEY_READ, groups);
    if (FAILED(hr)) return hr;
    CGroup group;
    hr = ReadGroup(groups.Get(), groupId, group);
    if (FAILED(hr)) return hr;
    return SelectHosts([&](const CHost& host) { return (host.GroupFlag & group.GroupFlag) != 0; }, parts, sink);
}

HRESULT CGavelinRegistryDB::UpdateHosts(std::vector<CHost>& hosts)
{
    ScopedLock lock(m_lock);
    if (hosts.empty()) return S_OK;
    NoteHostNamesChange();
    // The other hosts' names are read once for the whole call and kept up to date with every host written, so each
    // host is checked against the store as the hosts before it left it.
    HostNameIndex names;
    HRESULT hr = ReadHostNames(names);
    if (FAILED(hr)) return hr;
    CRegKeyEx list;
    hr = OpenList(kHostsList, KEY_READ, list);
    if (FAILED(hr)) return hr;

    for (auto& host : hosts) {
        for (const auto& [id, other] : names) {
            if (!GuidEquals(id, host.HostId) && GuidEquals(other.FolderId, host.FolderId) &&
                EqualsIgnoreAsciiCase(other.DisplayName, host.DisplayName)) {
                return E_HOST_NAME_EXISTS;
            }
        }
        CRegKeyEx key;
        hr = HResultFromWin32(key.Open(list.Get(), GuidToString(host.HostId).c_str(), KEY_READ | KEY_WRITE));
        if (FAILED(hr)) return hr;

        // A host that shows another host's asset record leaves every asset record alone. Otherwise its own record
        // is the one named by its AssetId: after an unlink AssetInfo still carries the other host's id.
        if (HasAssets() && IsNullGuid(host.RefedAssetId)) {
            if (IsNullGuid(host.AssetId)) {
                hr = CreateAssetRecord(host.AssetInfo, host.AssetId);
                if (FAILED(hr)) return hr;
            } else {
                CRegKeyEx asset;
                const std::wstring path = GetKeyPath(kAssetsList) + L"\\" + GuidToString(host.AssetId);
                hr = HResultFromWin32(asset.Open(HKEY_CURRENT_USER, path.c_str(), KEY_READ | KEY_WRITE));
                if (FAILED(hr)) return hr;
                hr = WriteAssetValues(asset, host.AssetInfo, false);
                if (FAILED(hr)) return hr;
                host.AssetInfo.AssetId = host.AssetId;
            }
        }
        hr = WriteHostValues(key, host, false);
        if (FAILED(hr)) return hr;
        hr = WritePlacements(key, host.ExternalProgramOrders);
        if (FAILED(hr)) return hr;
        names[host.HostId] = HostName{host.FolderId, host.DisplayName};
    }
    return S_OK;
}

HRESULT CGavelinRegistryDB::UpdateHostStatus(const std::vector<CHost>& hosts)
{
    ScopedLock lock(m_lock);
    if (hosts.empty()) return S_OK;
    CRegKeyEx list;
    HRESULT hr = OpenList(kHostsList, KEY_READ, list);
    if (FAILED(hr)) return hr;
    for (const auto& host : hosts) {
        CRegKeyEx key;
        hr = HResultFromWin32(key.Open(list.Get(), GuidToString(host.HostId).c_str(), KEY_READ | KEY_WRITE));
        if (FAILED(hr)) return hr;
        hr = WriteHostValues(key, host, true);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CGavelinRegistryDB::WriteCheckResults(const std::vector<HostCheckResult>& results)
{
    ScopedLock lock(m_lock);
    if (results.empty()) return S_OK;
    CRegKeyEx list;
    HRESULT hr = OpenList(kHostsList, KEY_READ, list);
    if (FAILED(hr)) return hr;
    for (const HostCheckResult& result : results) {
        CRegKeyEx key;
        const LONG error = key.Open(list.Get(), GuidToString(result.HostId).c_str(), KEY_READ | KEY_WRITE);
        // Deleted while the run went on: nothing of it is left to write.
        if (error == ERROR_FILE_NOT_FOUND) continue;
        hr = HResultFromWin32(error);
        if (FAILED(hr)) return hr;
        CRegValueWriter values(key);
        if (result.WritesIPAddress) values.Dword(L"IPAddress", result.IPAddress);
        if (result.WritesBroadcastAddress) values.Dword(L"BroadcastAddress", result.BroadcastAddress);
        if (result.WritesPowerStatus) values.Dword(L"PowerStatus", result.PowerStatus);
        hr = values.Result();
        if (FAILED(hr)) return hr;
        if (HasAssets() && !result.AssetProperties.empty()) {
            hr = MergeHostAsset(key, result.AssetProperties);
            if (FAILED(hr)) return hr;
        }
    }
    return S_OK;
}

HRESULT CGavelinRegistryDB::MergeHostAsset(CRegKeyEx& hostKey, const std::map<std::wstring, std::wstring>& properties)
{
    // Both ids may be missing from a record an older edition wrote: none, as the reader has it.
    GUID refedAssetId = GUID_NULL;
    LONG error = hostKey.QueryGUID(L"RefedAssetId", refedAssetId);
    if (error && error != ERROR_FILE_NOT_FOUND) return HResultFromWin32(error);
    // A host that shows another host's record leaves every asset record alone, as a rewrite of the whole host does:
    // that record is the other host's, and its own is not shown.
    if (!IsNullGuid(refedAssetId)) return S_OK;
    GUID assetId = GUID_NULL;
    error = hostKey.QueryGUID(L"AssetId", assetId);
    if (error && error != ERROR_FILE_NOT_FOUND) return HResultFromWin32(error);
    CAssetInfo info;
    info.Properties = properties;
    if (!IsNullGuid(assetId)) {
        CRegKeyEx asset;
        const std::wstring path = GetKeyPath(kAssetsList) + L"\\" + GuidToString(assetId);
        error = asset.Open(HKEY_CURRENT_USER, path.c_str(), KEY_READ | KEY_WRITE);
        // Written as new values: the properties the module did not name stay.
        if (error == ERROR_SUCCESS) return WriteAssetValues(asset, info, true);
        if (error != ERROR_FILE_NOT_FOUND) return HResultFromWin32(error);
    }
    // No record of its own (the reader passes over one that is gone): a new one, which the host names from now on.
    HRESULT hr = CreateAssetRecord(info, assetId);
    if (FAILED(hr)) return hr;
    CRegValueWriter values(hostKey);
    values.Guid(L"AssetId", assetId);
    return values.Result();
}

HRESULT CGavelinRegistryDB::DeleteHosts(const std::vector<GUID>& hostIds)
{
    ScopedLock lock(m_lock);
    if (hostIds.empty()) return S_OK;
    NoteHostNamesChange();
    CRegKeyEx list;
    HRESULT hr = OpenList(kHostsList, KEY_READ | KEY_WRITE, list);
    if (FAILED(hr)) return hr;
    for (const GUID& id : hostIds) {
        GUID assetId = GUID_NULL;
        {
            CRegKeyEx key;
            hr = HResultFromWin32(key.Open(list.Get(), GuidToString(id).c_str(), KEY_READ));
            if (FAILED(hr)) return hr;
            // Only the asset id is needed, and a damaged record must still be deletable: without a readable id the
            // host goes without its asset record.
            if (HasAssets() && key.QueryGUID(L"AssetId", assetId) != ERROR_SUCCESS) assetId = GUID_NULL;
        }
        hr = DeleteHostKeys(list, id, assetId);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}
