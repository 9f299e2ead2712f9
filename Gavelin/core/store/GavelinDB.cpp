// The array forms of the host reads: each is its sink form with the hosts appended to the caller's array.
#include "GavelinDB.h"

#include <new>
#include <utility>

namespace {

HostSink AppendTo(std::vector<CHost>& hosts)
{
    return [&hosts](CHost& host) {
        try {
            hosts.push_back(std::move(host));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    };
}

} // namespace

HRESULT CGavelinDB::GetHostsByPath(const wchar_t* path, std::vector<CHost>& hosts, HostParts parts)
{
    // The path is matched only once every host has been read, so a read that fails appends nothing.
    std::vector<CHost> found;
    const HRESULT hr = ReadHostsByPath(path, parts, AppendTo(found));
    if (FAILED(hr)) return hr;
    try {
        hosts.reserve(hosts.size() + found.size());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    for (auto& host : found) hosts.push_back(std::move(host));
    return S_OK;
}

HRESULT CGavelinDB::GetHosts(std::vector<CHost>& hosts, HostParts parts)
{
    return ReadHosts(parts, AppendTo(hosts));
}

HRESULT CGavelinDB::GetHostsInFolder(const GUID& folderId, std::vector<CHost>& hosts, HostParts parts)
{
    return ReadHostsInFolder(folderId, parts, AppendTo(hosts));
}

HRESULT CGavelinDB::GetHostsByGroupMask(DWORD groupMask, std::vector<CHost>& hosts, HostParts parts)
{
    return ReadHostsByGroupMask(groupMask, parts, AppendTo(hosts));
}

HRESULT CGavelinDB::GetHostsByIds(const std::vector<GUID>& hostIds, std::vector<CHost>& hosts, HostParts parts,
                                  MissingHosts missing)
{
    return ReadHostsByIds(hostIds, parts, AppendTo(hosts), missing);
}

HRESULT CGavelinDB::GetHostsInNetwork(const GUID& networkId, std::vector<CHost>& hosts, HostParts parts)
{
    return ReadHostsInNetwork(networkId, parts, AppendTo(hosts));
}

HRESULT CGavelinDB::GetHostsInGroup(const GUID& groupId, std::vector<CHost>& hosts, HostParts parts)
{
    return ReadHostsInGroup(groupId, parts, AppendTo(hosts));
}
