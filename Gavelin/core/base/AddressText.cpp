/*
 * Converts IPv4 addresses held as DWORDs, first octet in the top byte, and six-byte MAC addresses
 * to and from their text forms.
 */
#include "AddressText.h"

#include "Text.h"

#include <winsock2.h>

#include <cwchar>

std::wstring FormatIPv4Address(DWORD address)
{
    // Each octet is shifted down and masked: 0xC0A80001 gives 192, 168, 0 and 1.
    return Format(L"%d.%d.%d.%d", (address >> 24) & 0xFF, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                  address & 0xFF);
}

DWORD ParseIPv4Address(const wchar_t* text)
{
    std::string narrow = ToCodePage(text ? text : L"", CP_THREAD_ACP);
    unsigned long address = inet_addr(narrow.c_str());
    if (address == INADDR_NONE) return 0xFFFFFFFF;
    // inet_addr answers in network byte order, and ntohl moves the first octet into the top byte
    // to match FormatIPv4Address.
    return ntohl(address);
}

std::wstring FormatMacAddress(const BYTE mac[6])
{
    return Format(L"%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

BOOL ParseMacAddress(const wchar_t* text, BYTE mac[6])
{
    if (!text) return FALSE;
    unsigned int parts[6] = {};
    if (swscanf(text, L"%X:%X:%X:%X:%X:%X", &parts[0], &parts[1], &parts[2], &parts[3], &parts[4], &parts[5]) != 6) {
        return FALSE;
    }
    for (int i = 0; i < 6; ++i) mac[i] = static_cast<BYTE>(parts[i] & 0xFF);
    return TRUE;
}
