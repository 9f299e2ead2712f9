#pragma once
#include <windows.h>

#include "model/AssetMasterDB.h"

// The asset master data file beside the programs.
constexpr const wchar_t* kAssetMasterDBFileName = L"AssetMasterDB.xml";

// Reads the section of one language from an asset master data file into master (empty maps expected).
// S_OK; S_FALSE when the file does not load or holds no section for that language (the maps stay empty); or the
// failure of an XML call, with what was read before it left in the maps.
HRESULT LoadAssetMasterDB(const wchar_t* path, LANGID language, CAssetMasterDB& master);
