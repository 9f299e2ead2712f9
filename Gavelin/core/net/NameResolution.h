#pragma once
#include <windows.h>

// A host name or dotted address to a host-order IPv4 address. The name goes to the resolver in the thread's ANSI code
// page; a dotted address that no name service knows still resolves. FALSE for an empty or unknown name and for
// 255.255.255.255 (it cannot be told from "no address"); *address is written only on success.
// Winsock must be started by the caller.
BOOL ResolveHostAddress(const wchar_t* name, DWORD* address);
