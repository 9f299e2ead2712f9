#pragma once
#include "base/Guid.h"

#include <map>
#include <string>

// The asset information of a host: named text properties (names compare with case) and the id of its asset record.
class CAssetInfo {
public:
    virtual ~CAssetInfo() = default;

    // Empty when the name is absent.
    std::wstring GetProperty(const std::wstring& name) const;
    void SetProperty(const std::wstring& name, const std::wstring& value) { Properties[name] = value; }
    // Sets every pair of the other record into this one; AssetId stays.
    void MergeProperties(const CAssetInfo& other);

    GUID AssetId = GUID_NULL;
    // Ordered only so that files and lists come out the same each time; the order carries no meaning.
    std::map<std::wstring, std::wstring> Properties;

    bool operator==(const CAssetInfo&) const = default;
};
