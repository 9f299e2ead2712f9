#pragma once
#include <windows.h>
#include <objbase.h>
#include <cguid.h>

#include <cstring>

#include <string>

// GUIDs leave memory only in the registry form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case digits.

// Strict: exactly the 38-character braced form (either case of digits). Anything else gives CO_E_CLASSSTRING and
// leaves *id GUID_NULL, never a half-parsed id.
HRESULT GuidFromString(const wchar_t* text, GUID* id);
// The registry form; the empty text when formatting fails (callers that must know use FormatGuid).
std::wstring GuidToString(const GUID& id);
HRESULT FormatGuid(const GUID& id, std::wstring& text);
BOOL GuidEquals(const GUID& a, const GUID& b);
BOOL IsNullGuid(const GUID& id);
// A new id from UuidCreate; its failure as HRESULT_FROM_WIN32.
HRESULT CreateGuid(GUID& id);

// Ordering for GUID keys of std::map.
struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return memcmp(&a, &b, sizeof(GUID)) < 0; }
};
