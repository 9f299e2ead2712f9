/*
 * Looks up a MAC by ARP through SendARP, bound from iphlpapi.dll loaded by full system path for
 * this call only.
 */
#include "ArpLookup.h"

#include "SystemLibrary.h"

#include <winsock2.h>

#include <cstring>

BOOL QueryArpMac(DWORD address, BYTE mac[6])
{
    if (!mac) return FALSE;
    CModule library;
    if (FAILED(LoadSystemLibrary(L"iphlpapi.dll", library))) return FALSE;
    using SendArpFunction = DWORD(WINAPI*)(ULONG destination, ULONG source, PVOID macAddress, PULONG length);
    SendArpFunction sendArp = nullptr;
    if (FAILED(library.GetProc(L"SendARP", &sendArp))) return FALSE;

    // Two ULONGs give 8 bytes, room for the 6-byte MAC.
    ULONG buffer[2];
    memset(buffer, 0xFF, sizeof(buffer));
    ULONG length = 6;
    if (sendArp(htonl(address), 0, buffer, &length) != NO_ERROR) return FALSE;
    // A shorter answer would leave the 0xFF filler in the MAC.
    if (length < 6) return FALSE;
    memcpy(mac, buffer, 6);
    return TRUE;
}
