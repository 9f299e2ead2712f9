// The record readers and writers of the registry store: one key per record, named by its id; one value per field.
#include "GavelinRegistryDB.h"

#include <algorithm>
#include <cwchar>
#include <span>
#include <utility>

#include "base/Guid.h"
#include "base/LastError.h"
#include "base/RegValueReader.h"
#include "base/RegValueSnapshot.h"
#include "base/RegValueWriter.h"
#include "RegistryStoreNames.h"

namespace {

// The record's key name is its id's string form, opened relative to the list key the caller passes
// in.
HRESULT OpenRecord(HKEY list, const GUID& id, REGSAM access, CRegKeyEx& key)
{
    return HResultFromWin32(key.Open(list, GuidToString(id).c_str(), access));
}

// Reads the values of the record's table that a store of this version holds. A value that a later version brought
// may be missing from a record an older edition wrote: a missing number or id then reads as zero.
template <typename R>
void ReadFields(CRegValueReader& values, R& record, DWORD storeVersion,
                const std::span<const wchar_t* const>& only = {})
{
    // Fields with no registry name are never stored, and fields whose version is later than the
    // store's are skipped, so they keep the record's defaults.
    for (const RecordField<R>& field : FieldsOf<R>()) {
        if (!field.registryName || storeVersion < field.since) continue;
        // With a name list, only fields whose registry name matches an entry exactly, case
        // included, are read.
        if (!only.empty() && std::find_if(only.begin(), only.end(), [&](const wchar_t* name) {
                                 return wcscmp(name, field.registryName) == 0;
                             }) == only.end()) {
            continue;
        }
        const bool optional = field.since > kStoreVersion2010;
        switch (field.kind) {
        case FieldKind::Text: values.String(field.registryName, record.*field.text); break;
        case FieldKind::Number:
        case FieldKind::Flag:
        case FieldKind::IPv4:
            if (optional) values.OptionalDword(field.registryName, record.*field.number);
            else values.Dword(field.registryName, record.*field.number);
            break;
        case FieldKind::Guid:
            if (optional) values.OptionalGuid(field.registryName, record.*field.guid);
            else values.Guid(field.registryName, record.*field.guid);
            break;
        // MAC addresses have no optional read, whatever the field's version.
        case FieldKind::Mac: values.Mac(field.registryName, record.*field.mac); break;
        }
    }
}

// The host values of HostParts::StatusCheckValues: what a status check and an asset update by the power module read
// of the host (its addresses, name, plug-ins and their options, how its power is checked, its stored power status,
// by which an asset update of a host known to be off is skipped, whether its asset information comes from the
// module) and the action log's names.
const wchar_t* const kStatusCheckValues[] = {
    L"HostName",         L"DisplayName",      L"IPAddress",
    L"BroadcastAddress", L"MACAddress",       L"DHCPClient",
    L"SyncBroadcastAddress",                  L"PowerCheckMethod",
    L"PowerStatus",      L"ModuleId",         L"ModuleOption",
    L"VirtualMachineControllerId",            L"VirtualMachineControllerOption",
    L"UpdateAssetByModule",
};

// StatusOnly and AllButStatus split the fields by their status flag, so the two passes together
// write the same set as All.
enum class WhichFields { All, StatusOnly, AllButStatus };

template <typename R>
void WriteFields(CRegValueWriter& values, const R& record, DWORD storeVersion, WhichFields which = WhichFields::All)
{
    for (const RecordField<R>& field : FieldsOf<R>()) {
        if (!field.registryName) continue;
        // A field newer than the store's version is still written when writtenBefore is set,
        // although ReadFields skips such a field at that version.
        if (storeVersion < field.since && !field.writtenBefore) continue;
        if (which == WhichFields::StatusOnly && !field.status) continue;
        if (which == WhichFields::AllButStatus && field.status) continue;
        switch (field.kind) {
        case FieldKind::Text: values.String(field.registryName, record.*field.text); break;
        case FieldKind::Number:
        case FieldKind::Flag:
        case FieldKind::IPv4: values.Dword(field.registryName, record.*field.number); break;
        case FieldKind::Guid: values.Guid(field.registryName, record.*field.guid); break;
        // The MAC is stored as a binary value the size of the record's MAC member.
        case FieldKind::Mac: values.Binary(field.registryName, record.*field.mac, sizeof(record.*field.mac)); break;
        }
    }
}

} // namespace

HRESULT CGavelinRegistryDB::ReadFolder(HKEY folders, const GUID& folderId, CFolder& folder)
{
    // For the root only these four fields are set; every other field of the caller's folder,
    // ObjectId included, stays as it was.
    if (IsNullGuid(folderId)) {
        // The root is no record.
        folder.ParentFolderId = GUID_NULL;
        folder.FolderId = GUID_NULL;
        folder.FolderName.clear();
        folder.FolderAttribute = 0;
        return S_OK;
    }
    CRegKeyEx key;
    HRESULT hr = OpenRecord(folders, folderId, KEY_READ | KEY_WRITE, key);
    if (FAILED(hr)) return hr;
    // Reading into a fresh record and moving it in only on success leaves the caller's folder
    // untouched on failure; ObjectId is carried over because the read does not set it.
    CFolder read;
    read.ObjectId = folder.ObjectId;
    read.FolderId = folderId;
    CRegValueReader values(key);
    ReadFields(values, read, m_storeVersion);
    hr = values.Result();
    if (FAILED(hr)) return hr;
    folder = std::move(read);
    return S_OK;
}

HRESULT CGavelinRegistryDB::ReadHost(HKEY hosts, const GUID& hostId, HostParts parts, CHost& host, ReadCache& cache)
{
    // Rejects part sets for which ReadsHostValues is false before any key is opened.
    if (!ReadsHostValues(parts)) return E_INVALIDARG;
    CRegKeyEx key;
    HRESULT hr = OpenRecord(hosts, hostId, KEY_READ, key);
    if (FAILED(hr)) return hr;

    // Whole-store reads go over every host: one pass over the key's values costs a call per value, where the typed
    // reads cost one or two each; the values of a status check alone cost a call each.
    const bool wholeKey = HasPart(parts, HostParts::Key);
    std::span<const wchar_t* const> only;
    // Without HostParts::Key only the status-check values are fetched, and every other host field
    // keeps the default of a new CHost.
    if (!wholeKey) only = kStatusCheckValues;
    CRegValueSnapshot snapshot;
    hr = HResultFromWin32(wholeKey ? snapshot.Read(key) : snapshot.Read(key, only));
    if (FAILED(hr)) return hr;

    CHost read;
    read.HostId = hostId;
    CRegValueReader values(snapshot);
    // The same name list filters the typed reads, so none of them asks the snapshot for a value it
    // did not fetch.
    ReadFields(values, read, m_storeVersion, only);
    hr = values.Result();
    if (FAILED(hr)) return hr;

    // Read at both versions, so that the hosts moved from the 2010 edition keep their programs.
    if (HasPart(parts, HostParts::Placements)) {
        // Placements live in a subkey, so they are read from the open key rather than from the
        // snapshot of its values.
        hr = ReadPlacements(key.Get(), read.ExternalProgramOrders, cache);
        if (FAILED(hr)) return hr;
    }

    if (HasAssets() && HasPart(parts, HostParts::Asset)) {
        hr = ReadHostAsset(read, cache);
        if (FAILED(hr)) return hr;
    }
    host = std::move(read);
    return S_OK;
}

HRESULT CGavelinRegistryDB::ReadHostAsset(CHost& host, ReadCache& cache)
{
    // The asset list is opened at most once per cache; its error is kept, and every later host
    // read with that cache gets the same error without another attempt.
    if (!cache.assetsOpened) {
        cache.assetsOpened = true;
        cache.assetsError = cache.assets.Open(HKEY_CURRENT_USER, GetKeyPath(kAssetsList).c_str(), KEY_READ);
    }
    // A missing record comes back as ERROR_FILE_NOT_FOUND wrapped as an HRESULT; only that code is
    // treated as a stale id below.
    const HRESULT missing = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    auto read = [&](const GUID& id, CAssetInfo& info) {
        if (cache.assetsError) return HResultFromWin32(cache.assetsError);
        return ReadAsset(cache.assets.Get(), id, info);
    };
    // A host that shows another host's record falls back to its own when that record is gone; the registry keeps
    // the stale id until the host is written again.
    if (!IsNullGuid(host.RefedAssetId)) {
        CAssetInfo info;
        HRESULT hr = read(host.RefedAssetId, info);
        if (SUCCEEDED(hr)) {
            host.AssetInfo = std::move(info);
            return S_OK;
        }
        if (hr != missing) return hr;
        // The referenced id is cleared only in the host being returned, and the read then falls
        // through to the host's own asset id.
        host.RefedAssetId = GUID_NULL;
    }
    // A host with no asset id of its own keeps its AssetInfo unchanged.
    if (IsNullGuid(host.AssetId)) return S_OK;
    CAssetInfo info;
    HRESULT hr = read(host.AssetId, info);
    if (hr == missing) {
        // If the asset list itself failed to open with ERROR_FILE_NOT_FOUND, this branch is taken
        // for every host, so each one comes back with both asset ids cleared and no error.
        host.AssetId = GUID_NULL;
        return S_OK;
    }
    if (FAILED(hr)) return hr;
    host.AssetInfo = std::move(info);
    return S_OK;
}

HRESULT CGavelinRegistryDB::ReadPlacements(HKEY hostKey, std::vector<CExternalProgramOrder>& placements,
                                           ReadCache& cache)
{
    CRegKeyEx orders;
    // A host without the placements subkey returns S_OK with the caller's vector untouched;
    // ReadHost passes a fresh record, so its list stays empty.
    LONG error = orders.Open(hostKey, kPlacementsKey, KEY_READ);
    if (error == ERROR_FILE_NOT_FOUND) return S_OK;
    if (error) return HResultFromWin32(error);
    std::vector<std::wstring> names;
    error = orders.EnumSubKeyNames(names);
    if (error) return HResultFromWin32(error);

    std::vector<CExternalProgramOrder> read;
    for (const auto& name : names) {
        CExternalProgramOrder placement;
        // Every subkey name must parse as a GUID; one that does not fails the host's whole read
        // with ERROR_INVALID_DATA.
        if (FAILED(GuidFromString(name.c_str(), &placement.ExternalProgramOrderId))) {
            return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
        }
        CRegKeyEx key;
        error = key.Open(orders.Get(), name.c_str(), KEY_READ);
        if (error) return HResultFromWin32(error);
        CRegValueReader values(key);
        ReadFields(values, placement, m_storeVersion);
        HRESULT hr = values.Result();
        if (FAILED(hr)) return hr;

        CExternalProgram program;
        hr = LookupExternalProgram(placement.ExternalProgramId, program, cache);
        // The program was deleted: the stale placement stays in the registry until the host is written again.
        if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) continue;
        if (FAILED(hr)) return hr;
        // Assigns only the CExternalProgram base of the placement from the looked-up program, so
        // the fields that CExternalProgramOrder declares itself keep the values read from its key.
        static_cast<CExternalProgram&>(placement) = program;
        read.push_back(std::move(placement));
    }
    // WritePlacements stores display orders 0 to n-1 in vector order, so a write followed by a
    // read keeps the order; ties from other writers come back in no fixed order.
    std::sort(read.begin(), read.end(), [](const CExternalProgramOrder& a, const CExternalProgramOrder& b) {
        return a.DisplayOrder < b.DisplayOrder;
    });
    placements = std::move(read);
    return S_OK;
}

HRESULT CGavelinRegistryDB::LookupExternalProgram(const GUID& programId, CExternalProgram& program, ReadCache& cache)
{
    // Results are cached per program id, failures included, so a deleted program referenced by
    // many hosts is looked up in the registry once per cache.
    auto found = cache.programRecords.find(programId);
    if (found == cache.programRecords.end()) {
        if (!cache.programsOpened) {
            cache.programsOpened = true;
            cache.programsError =
                cache.programs.Open(HKEY_CURRENT_USER, GetKeyPath(kExternalProgramsList).c_str(), KEY_READ);
        }
        CExternalProgram read;
        HRESULT hr = cache.programsError ? HResultFromWin32(cache.programsError)
                                         : ReadExternalProgram(cache.programs.Get(), programId, read);
        // The lookup result and the record are stored together; on failure the stored record is a
        // default one and is never handed out.
        found = cache.programRecords.emplace(programId, std::make_pair(hr, std::move(read))).first;
    }
    if (FAILED(found->second.first)) return found->second.first;
    program = found->second.second;
    return S_OK;
}

HRESULT CGavelinRegistryDB::ReadGroup(HKEY groups, const GUID& groupId, CGroup& group)
{
    CRegKeyEx key;
    HRESULT hr = OpenRecord(groups, groupId, KEY_READ, key);
    if (FAILED(hr)) return hr;
    CGroup read;
    // ObjectId is not a stored field; it is carried over from the caller's group, while GroupId
    // comes from the key's id rather than from a value.
    read.ObjectId = group.ObjectId;
    read.GroupId = groupId;
    CRegValueReader values(key);
    ReadFields(values, read, m_storeVersion);
    hr = values.Result();
    if (FAILED(hr)) return hr;
    group = std::move(read);
    return S_OK;
}

HRESULT CGavelinRegistryDB::ReadNetwork(HKEY networks, const GUID& networkId, CNetwork& network)
{
    CRegKeyEx key;
    HRESULT hr = OpenRecord(networks, networkId, KEY_READ | KEY_WRITE, key);
    if (FAILED(hr)) return hr;
    CNetwork read;
    read.NetworkId = networkId;
    CRegValueReader values(key);
    ReadFields(values, read, m_storeVersion);
    hr = values.Result();
    if (FAILED(hr)) return hr;
    network = std::move(read);
    return S_OK;
}

HRESULT CGavelinRegistryDB::ReadExternalProgram(HKEY programs, const GUID& programId, CExternalProgram& program)
{
    CRegKeyEx key;
    HRESULT hr = OpenRecord(programs, programId, KEY_READ, key);
    if (FAILED(hr)) return hr;
    CExternalProgram read;
    read.ExternalProgramId = programId;
    CRegValueReader values(key);
    ReadFields(values, read, m_storeVersion);
    hr = values.Result();
    if (FAILED(hr)) return hr;
    program = std::move(read);
    return S_OK;
}

HRESULT CGavelinRegistryDB::ReadAsset(HKEY assets, const GUID& assetId, CAssetInfo& info)
{
    CRegKeyEx key;
    HRESULT hr = OpenRecord(assets, assetId, KEY_READ, key);
    if (FAILED(hr)) return hr;
    CRegValueSnapshot snapshot;
    hr = HResultFromWin32(snapshot.Read(key));
    if (FAILED(hr)) return hr;
    // Starts from the caller's info, so properties already present and absent from the registry
    // survive; stored values of the same name overwrite them.
    CAssetInfo read = info;
    // Only string values become properties; values of any other type in the asset key are ignored.
    for (const auto& name : snapshot.StringValueNames()) {
        std::wstring value;
        hr = HResultFromWin32(snapshot.QueryString(name.c_str(), value));
        if (FAILED(hr)) return hr;
        read.Properties[name] = std::move(value);
    }
    read.AssetId = assetId;
    info = std::move(read);
    return S_OK;
}

HRESULT CGavelinRegistryDB::WriteFolderValues(CRegKeyEx& key, const CFolder& folder)
{
    CRegValueWriter values(key);
    WriteFields(values, folder, m_storeVersion);
    return values.Result();
}

HRESULT CGavelinRegistryDB::WriteHostValues(CRegKeyEx& key, const CHost& host, bool statusOnly)
{
    // The status values first: a status update writes them alone.
    CRegValueWriter values(key);
    WriteFields(values, host, m_storeVersion, WhichFields::StatusOnly);
    if (statusOnly) return values.Result();
    WriteFields(values, host, m_storeVersion, WhichFields::AllButStatus);
    return values.Result();
}

HRESULT CGavelinRegistryDB::WritePlacements(CRegKeyEx& hostKey, const std::vector<CExternalProgramOrder>& placements)
{
    // The whole placements subkey is deleted and rebuilt; ERROR_FILE_NOT_FOUND means there was
    // none, which is fine. A failure later in the loop leaves only the entries written so far.
    LONG error = hostKey.RecurseDeleteKey(kPlacementsKey);
    if (error && error != ERROR_FILE_NOT_FOUND) return HResultFromWin32(error);
    for (size_t index = 0; index < placements.size(); ++index) {
        GUID orderId;
        // A new order id is made for each entry on every write, so order ids do not survive a
        // rewrite and only the program id and position are kept.
        HRESULT hr = CreateGuid(orderId);
        if (FAILED(hr)) return hr;
        const std::wstring name = std::wstring(kPlacementsKey) + L"\\" + GuidToString(orderId);
        CRegKeyEx key;
        hr = HResultFromWin32(key.Create(hostKey.Get(), name.c_str(), KEY_READ | KEY_WRITE));
        if (FAILED(hr)) return hr;
        CExternalProgramOrder placement;
        placement.ExternalProgramId = placements[index].ExternalProgramId;
        // The position in the vector becomes the display order: three placements are stored as 0,
        // 1 and 2.
        placement.DisplayOrder = static_cast<DWORD>(index);
        CRegValueWriter values(key);
        WriteFields(values, placement, m_storeVersion);
        hr = values.Result();
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CGavelinRegistryDB::WriteGroupValues(CRegKeyEx& key, const CGroup& group)
{
    CRegValueWriter values(key);
    WriteFields(values, group, m_storeVersion);
    return values.Result();
}

HRESULT CGavelinRegistryDB::WriteNetworkValues(CRegKeyEx& key, const CNetwork& network)
{
    CRegValueWriter values(key);
    WriteFields(values, network, m_storeVersion);
    return values.Result();
}

HRESULT CGavelinRegistryDB::WriteExternalProgramValues(CRegKeyEx& key, const CExternalProgram& program)
{
    CRegValueWriter values(key);
    WriteFields(values, program, m_storeVersion);
    return values.Result();
}

HRESULT CGavelinRegistryDB::WriteAssetValues(CRegKeyEx& key, const CAssetInfo& info, bool newRecord)
{
    // A new record has no stored values yet, so only an existing one is checked for values to
    // remove.
    if (!newRecord) {
        // The reader merges every stored value into the record, so a property left in the registry would come back
        // with every read although the user removed it.
        std::vector<std::wstring> stored;
        HRESULT hr = HResultFromWin32(key.EnumValueNames(stored));
        if (FAILED(hr)) return hr;
        for (const auto& name : stored) {
            // Stored names are matched against the property map's keys; a name the map holds is
            // overwritten below instead of deleted.
            if (info.Properties.count(name)) continue;
            hr = HResultFromWin32(key.DeleteValue(name.c_str()));
            if (FAILED(hr)) return hr;
        }
    }
    CRegValueWriter values(key);
    // Every property is written as a string value, matching the reader, which takes back string
    // values alone.
    for (const auto& [name, value] : info.Properties) values.String(name.c_str(), value);
    return values.Result();
}
