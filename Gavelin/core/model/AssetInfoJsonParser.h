#pragma once
#include <windows.h>

#include <string>

#include "AssetInfo.h"

// Reads the asset information that an agent reports: one JSON object whose members become text properties.
class CAssetInfoJsonParser {
public:
    // Longest property name kept; longer ones are skipped along with empty names and names that are no XML names,
    // since every name becomes a registry value name and an element name of the data file.
    static constexpr size_t kMaxPropertyNameLength = 255;

    // S_OK, or E_ASSET_INFO_INVALID with the record unchanged. Never throws for bad input. Characters that XML cannot
    // carry (ReplaceNonXmlCharacters) come out of the values as U+FFFD.
    static HRESULT Parse(const std::wstring& json, CAssetInfo& info);
};
