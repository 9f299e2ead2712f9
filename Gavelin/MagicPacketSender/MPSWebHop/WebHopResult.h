#pragma once
// The HTTP forwarder's own result codes (customer bit, facility 4), explained by its message table.

#include <windows.h>

constexpr HRESULT WEBHOP_E_INVALID_PARAMETER = static_cast<HRESULT>(0xA0044EE8);  // never returned
constexpr HRESULT WEBHOP_E_BAD_URL = static_cast<HRESULT>(0xA0044EE9);
constexpr HRESULT WEBHOP_E_NO_STATUS = static_cast<HRESULT>(0xA0044EEA);
constexpr HRESULT WEBHOP_E_UNEXPECTED_STATUS = static_cast<HRESULT>(0xA0044F0C);

// The result of a final HTTP status: 200 is S_OK, 0 WEBHOP_E_NO_STATUS, the statuses of the message table
// (201-206, 300-305, 307, 400-415, 500-503) their codes 0xA0044EEB-0xA0044F0B in that order, anything else
// WEBHOP_E_UNEXPECTED_STATUS.
HRESULT ResultOfHttpStatus(DWORD status);
