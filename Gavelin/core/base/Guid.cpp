/*
 * Converts GUIDs to and from the braced registry text by hand, compares them bytewise and makes
 * new ones through the RPC runtime. GuidFromString checks the fixed layout first, then reads each
 * field with ReadHex at fixed offsets. FormatGuid writes the same fields back with upper-case
 * digits, and GuidToString wraps it for callers that need no status.
 */
#include "Guid.h"

#include <rpc.h>

#include <cstring>
#include <cwchar>

namespace {

// Value of one hexadecimal digit of either case, or -1 for any other character, the terminating
// NUL included.
int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

// Reads `digits` hexadecimal digits at text; false on any other character.
bool ReadHex(const wchar_t* text, int digits, unsigned long long& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i) {
        int d = HexDigit(text[i]);
        if (d < 0) return false;
        // Each digit shifts in four bits: "1A" gives 0x1, then 0x1A.
        value = (value << 4) | static_cast<unsigned>(d);
    }
    return true;
}

} // namespace

HRESULT GuidFromString(const wchar_t* text, GUID* id)
{
    if (!id) return E_POINTER;
    *id = GUID_NULL;
    // The length test comes first, so every fixed index read below lies inside the text.
    if (!text || wcslen(text) != 38) return CO_E_CLASSSTRING;
    if (text[0] != L'{' || text[37] != L'}' || text[9] != L'-' || text[14] != L'-' || text[19] != L'-' ||
        text[24] != L'-') {
        return CO_E_CLASSSTRING;
    }
    GUID parsed{};
    unsigned long long v = 0;
    if (!ReadHex(text + 1, 8, v)) return CO_E_CLASSSTRING;
    parsed.Data1 = static_cast<unsigned long>(v);
    if (!ReadHex(text + 10, 4, v)) return CO_E_CLASSSTRING;
    parsed.Data2 = static_cast<unsigned short>(v);
    if (!ReadHex(text + 15, 4, v)) return CO_E_CLASSSTRING;
    parsed.Data3 = static_cast<unsigned short>(v);
    // Start of each two-digit byte of Data4: two before the fourth dash, at 20 and 22, and six
    // after it, from 25 to 35.
    const int offsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text + offsets[i], 2, v)) return CO_E_CLASSSTRING;
        parsed.Data4[i] = static_cast<unsigned char>(v);
    }
    *id = parsed;
    return S_OK;
}

HRESULT FormatGuid(const GUID& id, std::wstring& text)
{
    // StringFromGUID2's form, written here: it is a printf underneath, and every stored record and log line holds ids.
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    // The 38 characters fill the first 38 slots, and text.assign takes only the range up to p, so
    // no terminator is needed.
    wchar_t buffer[39];
    wchar_t* p = buffer;
    const auto put = [&p](unsigned long value, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) *p++ = kHex[(value >> shift) & 0xF];
    };
    *p++ = L'{';
    put(id.Data1, 8);
    *p++ = L'-';
    put(id.Data2, 4);
    *p++ = L'-';
    put(id.Data3, 4);
    *p++ = L'-';
    put(id.Data4[0], 2);
    put(id.Data4[1], 2);
    *p++ = L'-';
    for (int i = 2; i < 8; ++i) put(id.Data4[i], 2);
    *p++ = L'}';
    text.assign(buffer, p);
    return S_OK;
}

std::wstring GuidToString(const GUID& id)
{
    std::wstring text;
    if (FAILED(FormatGuid(id, text))) return std::wstring();
    return text;
}

BOOL GuidEquals(const GUID& a, const GUID& b)
{
    return memcmp(&a, &b, sizeof(GUID)) == 0;
}

BOOL IsNullGuid(const GUID& id)
{
    return GuidEquals(id, GUID_NULL);
}

HRESULT CreateGuid(GUID& id)
{
    UUID uuid;
    RPC_STATUS status = UuidCreate(&uuid);
    if (status != RPC_S_OK) return HRESULT_FROM_WIN32(status);
    id = uuid;
    return S_OK;
}
