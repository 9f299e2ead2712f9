// Groups, networks and external programs of the registry store.
#include "GavelinRegistryDB.h"

#include <algorithm>

#include "base/Guid.h"
#include "base/LastError.h"
#include "base/Text.h"
#include "model/ResultCodes.h"
#include "RegistryStoreNames.h"

namespace {

// Builds the record path as the list path, a backslash and the id's string form under
// HKEY_CURRENT_USER, and uses Open, not Create, so the update paths below act only on a record
// that is already there.
HRESULT OpenExistingRecord(const std::wstring& listPath, const GUID& id, CRegKeyEx& key)
{
    const std::wstring path = listPath + L"\\" + GuidToString(id);
    return HResultFromWin32(key.Open(HKEY_CURRENT_USER, path.c_str(), KEY_READ | KEY_WRITE));
}

} // namespace

// Appends to the caller's vector without clearing it; the first record that fails to read ends the
// call with its error, and the groups read before it stay in the vector.
HRESULT CGavelinRegistryDB::GetGroups(std::vector<CGroup>& groups)
{
    ScopedLock lock(m_lock);
    CRegKeyEx list;
    HRESULT hr = OpenList(kGroupsList, KEY_READ, list);
    if (FAILED(hr)) return hr;
    std::vector<GUID> ids;
    hr = EnumRecordIds(list, ids);
    if (FAILED(hr)) return hr;
    for (const GUID& id : ids) {
        CGroup group;
        // Each group starts default-constructed, so ReadGroup copies a default ObjectId into it
        // and fills GroupId from the loop's id.
        hr = ReadGroup(list.Get(), id, group);
        if (FAILED(hr)) return hr;
        groups.push_back(std::move(group));
    }
    // std::sort is not stable, so groups with the same GroupFlag come back in no fixed order.
    std::sort(groups.begin(), groups.end(), [](const CGroup& a, const CGroup& b) { return a.GroupFlag < b.GroupFlag; });
    return S_OK;
}

HRESULT CGavelinRegistryDB::GetGroup(const GUID& groupId, CGroup& group)
{
    ScopedLock lock(m_lock);
    CRegKeyEx list;
    HRESULT hr = OpenList(kGroupsList, KEY_READ, list);
    if (FAILED(hr)) return hr;
    return ReadGroup(list.Get(), groupId, group);
}

HRESULT CGavelinRegistryDB::UpdateGroup(const CGroup& group)
{
    ScopedLock lock(m_lock);
    CRegKeyEx key;
    // Only the values of the record's table are written; any other value already in the group's
    // key is left as it was.
    HRESULT hr = OpenExistingRecord(GetKeyPath(kGroupsList), group.GroupId, key);
    if (FAILED(hr)) return hr;
    return WriteGroupValues(key, group);
}

// Takes no lock of its own; AddNetwork and GetNetworks call it with m_lock already held, and any
// caller must do the same.
HRESULT CGavelinRegistryDB::ReadAllNetworks(std::vector<CNetwork>& networks)
{
    CRegKeyEx list;
    HRESULT hr = OpenList(kNetworksList, KEY_READ, list);
    if (FAILED(hr)) return hr;
    std::vector<GUID> ids;
    hr = EnumRecordIds(list, ids);
    if (FAILED(hr)) return hr;
    for (const GUID& id : ids) {
        CNetwork network;
        hr = ReadNetwork(list.Get(), id, network);
        if (FAILED(hr)) return hr;
        networks.push_back(std::move(network));
    }
    return S_OK;
}

HRESULT CGavelinRegistryDB::AddNetwork(CNetwork& network)
{
    ScopedLock lock(m_lock);
    CRegKeyEx list;
    // The list key is created, not just opened, before the duplicate check below reads the list.
    HRESULT hr =
        HResultFromWin32(list.Create(HKEY_CURRENT_USER, GetKeyPath(kNetworksList).c_str(), KEY_READ | KEY_WRITE));
    if (FAILED(hr)) return hr;
    std::vector<CNetwork> all;
    hr = ReadAllNetworks(all);
    if (FAILED(hr)) return hr;
    for (const auto& other : all) {
        // Names are compared ignoring ASCII case only, so "Office" and "OFFICE" clash, while names
        // differing only in non-ASCII case do not.
        if (EqualsIgnoreAsciiCase(other.NetworkName, network.NetworkName)) return E_NETWORK_NAME_EXISTS;
    }
    GUID id;
    hr = CreateGuid(id);
    if (FAILED(hr)) return hr;
    CRegKeyEx key;
    hr = CreateRecordKey(kNetworksList, id, key);
    if (FAILED(hr)) return hr;
    hr = WriteNetworkValues(key, network);
    // The key is closed before the half-written record is deleted; whatever that delete returns is
    // dropped and the write's error goes back to the caller.
    if (FAILED(hr)) {
        key.Close();
        DeleteRecordQuietly(kNetworksList, id);
        return hr;
    }
    // The new id is stored in the caller's network only on success, so on any failure NetworkId
    // keeps its old value.
    network.NetworkId = id;
    return S_OK;
}

HRESULT CGavelinRegistryDB::GetNetworks(std::vector<CNetwork>& networks)
{
    ScopedLock lock(m_lock);
    HRESULT hr = ReadAllNetworks(networks);
    if (FAILED(hr)) return hr;
    // lstrcmpW compares by locale and with case, unlike the ASCII-only, case-blind uniqueness
    // check in AddNetwork.
    std::sort(networks.begin(), networks.end(), [](const CNetwork& a, const CNetwork& b) {
        return lstrcmpW(a.NetworkName.c_str(), b.NetworkName.c_str()) < 0;
    });
    return S_OK;
}

HRESULT CGavelinRegistryDB::GetNetwork(const GUID& networkId, CNetwork& network)
{
    ScopedLock lock(m_lock);
    CRegKeyEx list;
    HRESULT hr = OpenList(kNetworksList, KEY_READ, list);
    if (FAILED(hr)) return hr;
    return ReadNetwork(list.Get(), networkId, network);
}

HRESULT CGavelinRegistryDB::UpdateNetwork(const CNetwork& network)
{
    ScopedLock lock(m_lock);
    CRegKeyEx key;
    HRESULT hr = OpenExistingRecord(GetKeyPath(kNetworksList), network.NetworkId, key);
    if (FAILED(hr)) return hr;
    return WriteNetworkValues(key, network);
}

HRESULT CGavelinRegistryDB::DeleteNetwork(const GUID& networkId)
{
    ScopedLock lock(m_lock);
    CRegKeyEx list;
    HRESULT hr = OpenList(kNetworksList, KEY_READ | KEY_WRITE, list);
    if (FAILED(hr)) return hr;
    // RecurseDeleteKey removes the record key with all its subkeys.
    return HResultFromWin32(list.RecurseDeleteKey(GuidToString(networkId).c_str()));
}

// Programs are appended in the order the ids are enumerated, with no sorting, unlike groups and
// networks.
HRESULT CGavelinRegistryDB::GetExternalPrograms(std::vector<CExternalProgram>& programs)
{
    ScopedLock lock(m_lock);
    CRegKeyEx list;
    HRESULT hr = OpenList(kExternalProgramsList, KEY_READ, list);
    if (FAILED(hr)) return hr;
    std::vector<GUID> ids;
    hr = EnumRecordIds(list, ids);
    if (FAILED(hr)) return hr;
    for (const GUID& id : ids) {
        CExternalProgram program;
        hr = ReadExternalProgram(list.Get(), id, program);
        if (FAILED(hr)) return hr;
        programs.push_back(std::move(program));
    }
    return S_OK;
}

// Unlike AddNetwork, no name check is made, so two programs may share a name.
HRESULT CGavelinRegistryDB::AddExternalProgram(CExternalProgram& program)
{
    ScopedLock lock(m_lock);
    GUID id;
    HRESULT hr = CreateGuid(id);
    if (FAILED(hr)) return hr;
    CRegKeyEx key;
    hr = CreateRecordKey(kExternalProgramsList, id, key);
    if (FAILED(hr)) return hr;
    hr = WriteExternalProgramValues(key, program);
    if (FAILED(hr)) {
        key.Close();
        DeleteRecordQuietly(kExternalProgramsList, id);
        return hr;
    }
    program.ExternalProgramId = id;
    return S_OK;
}

HRESULT CGavelinRegistryDB::GetExternalProgram(const GUID& programId, CExternalProgram& program)
{
    ScopedLock lock(m_lock);
    CRegKeyEx list;
    HRESULT hr = OpenList(kExternalProgramsList, KEY_READ, list);
    if (FAILED(hr)) return hr;
    return ReadExternalProgram(list.Get(), programId, program);
}

HRESULT CGavelinRegistryDB::UpdateExternalProgram(const CExternalProgram& program)
{
    ScopedLock lock(m_lock);
    CRegKeyEx key;
    HRESULT hr = OpenExistingRecord(GetKeyPath(kExternalProgramsList), program.ExternalProgramId, key);
    if (FAILED(hr)) return hr;
    return WriteExternalProgramValues(key, program);
}

// Placements of the program are removed from every host before its record is deleted; if a host
// write fails, the call returns with the program still stored and the hosts handled so far already
// rewritten.
HRESULT CGavelinRegistryDB::DeleteExternalProgram(const GUID& programId)
{
    ScopedLock lock(m_lock);
    std::vector<CHost> hosts;
    HRESULT hr = GetHosts(hosts);
    if (FAILED(hr)) return hr;
    const std::wstring hostsPath = GetKeyPath(kHostsList);
    for (auto& host : hosts) {
        auto& placements = host.ExternalProgramOrders;
        // Walks the indexes downward so an erase shifts only entries already visited: for three
        // placements, i runs 2, 1, 0.
        for (size_t i = placements.size(); i-- > 0;) {
            if (GuidEquals(placements[i].ExternalProgramId, programId)) placements.erase(placements.begin() + i);
        }
        // Every host is rewritten, which also drops placements of programs deleted before.
        CRegKeyEx key;
        hr = OpenExistingRecord(hostsPath, host.HostId, key);
        if (FAILED(hr)) return hr;
        // WritePlacements rebuilds the host's whole placement list, giving each entry a new order
        // id and its vector index as display order.
        hr = WritePlacements(key, placements);
        if (FAILED(hr)) return hr;
    }
    CRegKeyEx list;
    hr = OpenList(kExternalProgramsList, KEY_READ | KEY_WRITE, list);
    if (FAILED(hr)) return hr;
    return HResultFromWin32(list.RecurseDeleteKey(GuidToString(programId).c_str()));
}
