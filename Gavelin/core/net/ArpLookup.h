#pragma once
#include <windows.h>

// MAC address of a host on this subnet by ARP (SendARP of "iphlpapi.dll", looked up for this call only).
// FALSE when the library or the function is missing or the lookup fails; mac changes only on TRUE.
BOOL QueryArpMac(DWORD address, BYTE mac[6]);
