#pragma once
#include <windows.h>

// MAC address of a host by the platform's NetBIOS adapter status call (NCBASTAT on the first LANA).
// FALSE for every failure, an all-zero adapter address included; mac changes only on TRUE.
BOOL QueryNetbiosAdapterMac(const wchar_t* hostName, BYTE mac[6]);

// The 16-byte call name: the host name upper-cased, in the code page, cut to at most 15 bytes without splitting a
// character, padded with blanks, the 16th byte 0.
void MakeNetbiosCallName(const wchar_t* hostName, UINT codePage, BYTE name[16]);
