#pragma once
#include <windows.h>

// The system's own result codes: facility 4 with the customer bit set. Their texts are in GavelinResource.dll.
constexpr HRESULT S_ACTION_SKIPPED = static_cast<HRESULT>(0x20042710);
constexpr HRESULT E_MODULE_NOT_ASSIGNED = static_cast<HRESULT>(0xA0042711);
constexpr HRESULT E_MODULE_NOT_LOADED = static_cast<HRESULT>(0xA0042712);
constexpr HRESULT E_SENDER_NOT_ASSIGNED = static_cast<HRESULT>(0xA0042713);
constexpr HRESULT E_SENDER_NOT_LOADED = static_cast<HRESULT>(0xA0042714);
constexpr HRESULT E_DATABASE_NOT_AVAILABLE = static_cast<HRESULT>(0xA0042715);
constexpr HRESULT E_FOLDER_NAME_EXISTS = static_cast<HRESULT>(0xA0042716);
constexpr HRESULT E_FOLDER_IS_ROOT = static_cast<HRESULT>(0xA0042717);
constexpr HRESULT E_FOLDER_MOVE_TO_SELF = static_cast<HRESULT>(0xA0042718);
constexpr HRESULT E_NETWORK_NAME_EXISTS = static_cast<HRESULT>(0xA0042719);
constexpr HRESULT E_FOLDER_MOVE_TO_DESCENDANT = static_cast<HRESULT>(0xA004271A);
constexpr HRESULT E_HOST_NAME_EXISTS = static_cast<HRESULT>(0xA004271B);
constexpr HRESULT E_FILE_VERSION_NOT_SUPPORTED = static_cast<HRESULT>(0xA004271C);
constexpr HRESULT E_VM_CONTROLLER_NOT_ASSIGNED = static_cast<HRESULT>(0xA004271D);
constexpr HRESULT E_VM_CONTROLLER_NOT_LOADED = static_cast<HRESULT>(0xA004271E);
constexpr HRESULT E_TOO_MANY_FOLDERS = static_cast<HRESULT>(0xA004271F);
constexpr HRESULT E_ASSET_INFO_INVALID = static_cast<HRESULT>(0xA0042720);
// Lines of the action log that another process kept from the log: it held the log mutex to the end of the wait.
constexpr HRESULT E_ACTION_LOG_BUSY = static_cast<HRESULT>(0xA0042721);

// The resource library that holds the texts of these codes, beside the programs.
constexpr const wchar_t* kGavelinResourceLibrary = L"GavelinResource.dll";
