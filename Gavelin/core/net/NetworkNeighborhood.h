#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// (remote name, comment) of each computer or container, in enumeration order.
using NetworkComputerList = std::vector<std::pair<std::wstring, std::wstring>>;

// Lists the network neighbourhood: with ownContext the computers around this one (its domain or workgroup), otherwise
// the entries of the named container of the Windows network provider (no name: the domains and workgroups).
// The list is emptied first and filled only when the whole enumeration succeeds. The context of this computer is
// enumerated through g_networkContextRoute (NetworkContextRoute.h).
HRESULT EnumerateNetworkComputers(const wchar_t* container, NetworkComputerList& computers, BOOL ownContext);

// One read of the open enumeration (WNetEnumResourceW): *count entries asked for and returned, *size the buffer size in
// and, on ERROR_MORE_DATA, the size needed out.
using NetworkEntryReader = std::function<DWORD(void* buffer, DWORD* size, DWORD* count)>;

// The reading loop of EnumerateNetworkComputers over any reader. An entry larger than the buffer grows the buffer once
// to the size asked for (up to 1 MiB); a repeated or larger demand ends with HRESULT_FROM_WIN32(ERROR_MORE_DATA).
HRESULT ReadNetworkEntries(const NetworkEntryReader& read, NetworkComputerList& computers);
