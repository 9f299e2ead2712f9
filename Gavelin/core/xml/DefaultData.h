#pragma once
#include <windows.h>

#include "model/GavelinData.h"

// The initial data file beside the programs: the 26 groups a new store starts with.
constexpr const wchar_t* kDefaultDataFileName = L"Gavelin.gvdata";

// Reads "Gavelin.gvdata" from the running program's folder into data (an empty container) with the data file reader.
// The registry store takes it as its initial-data loader.
HRESULT LoadDefaultData(CGavelinData& data);
