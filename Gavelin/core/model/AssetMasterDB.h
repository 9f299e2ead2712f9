#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

enum class AssetKeyType : int { String = 0, MultiString = 1, UInt32 = 2, Unknown = -1 };

// One asset key: a property name the agent reports, with its display name.
class CAssetKey {
public:
    std::wstring Id;
    std::wstring Name;
    AssetKeyType Type = AssetKeyType::String;
    DWORD MinLength = 0;
    DWORD MaxLength = 255;
};

// Where a key is shown in its group.
class CAssetDisplayOrder {
public:
    DWORD AssetGroupId = 0;
    LONG Order = -1;
    std::wstring AssetKeyId;
};

// The asset master data of one language, read once at start-up from "AssetMasterDB.xml".
class CAssetMasterDB {
public:
    // Group id -> its keys, sorted by Order.
    std::map<DWORD, std::vector<CAssetDisplayOrder>> DisplayOrders;
    // Key id (a property name) -> key.
    std::map<std::wstring, CAssetKey> Keys;
    // Group id -> group name.
    std::map<DWORD, std::wstring> Groups;
};
