/*
 * Maps each group key to an id and each id to its header, then orders groups by header text.
 */
#include "HostGroupTable.h"

int CHostGroupTable::Lookup(const std::wstring& key, const std::wstring& header, bool& created)
{
    created = false;
    auto found = m_keys.find(key);
    if (found != m_keys.end()) return found->second;
    // m_lastGroupId starts at -1, so the first key gets 0 and the next 1; a repeated key keeps its
    // first id and header.
    int id = ++m_lastGroupId;
    m_keys.emplace(key, id);
    m_headers[id] = header;
    created = true;
    return id;
}

void CHostGroupTable::Clear()
{
    m_keys.clear();
    m_headers.clear();
    m_lastGroupId = -1;
}

std::wstring CHostGroupTable::GetHeader(int id) const
{
    auto found = m_headers.find(id);
    return found == m_headers.end() ? std::wstring() : found->second;
}

int CHostGroupTable::CompareGroups(int first, int second, bool ascending) const
{
    // Two ids with the same header compare equal, in either direction.
    int order = lstrcmpW(GetHeader(first).c_str(), GetHeader(second).c_str());
    return ascending ? order : -order;
}
