/*
 * Reads and merges named text properties; a merge overwrites same-named properties and keeps this
 * record's others.
 */
#include "AssetInfo.h"

std::wstring CAssetInfo::GetProperty(const std::wstring& name) const
{
    auto it = Properties.find(name);
    return it == Properties.end() ? std::wstring() : it->second;
}

void CAssetInfo::MergeProperties(const CAssetInfo& other)
{
    for (const auto& [name, value] : other.Properties) Properties[name] = value;
}
