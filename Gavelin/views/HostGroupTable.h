#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <unordered_map>

// The list-view groups of the host list: one id per group key, handed out from 0 in the order the keys first come,
// and the header of each id (that of the first host of the group).
class CHostGroupTable {
public:
    // The id of the key's group; created is TRUE when the key is new and the header was taken.
    int Lookup(const std::wstring& key, const std::wstring& header, bool& created);
    // Every group forgotten; the next id is 0 again.
    void Clear();
    // The header of a group id; empty for an id without one.
    std::wstring GetHeader(int id) const;
    int GetLastGroupId() const { return m_lastGroupId; }
    size_t GetCount() const { return m_keys.size(); }
    // The group order: headers by lstrcmpW, reversed when descending.
    int CompareGroups(int first, int second, bool ascending) const;

private:
    std::unordered_map<std::wstring, int> m_keys;
    std::map<int, std::wstring> m_headers;
    int m_lastGroupId = -1;
};
