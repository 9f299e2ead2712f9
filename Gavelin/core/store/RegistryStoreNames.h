#pragma once

// The list keys of the registry store, below its Settings key.
constexpr const wchar_t* kFoldersList = L"Folders";
constexpr const wchar_t* kHostsList = L"Hosts";
constexpr const wchar_t* kGroupsList = L"Groups";
constexpr const wchar_t* kNetworksList = L"Networks";
constexpr const wchar_t* kExternalProgramsList = L"ExternalPrograms";
constexpr const wchar_t* kAssetsList = L"Assets";
// Below a host's key: one subkey per program placement.
constexpr const wchar_t* kPlacementsKey = L"ExternalProgramOrders";
