#include "NameResolution.h"

#include "base/Text.h"

#include <winsock2.h>

#include <cstring>
#include <string>

BOOL ResolveHostAddress(const wchar_t* name, DWORD* address)
{
    if (!address) return FALSE;
    // gethostbyname("") answers with this machine's own address, which would make a host with a blank name look like
    // this computer.
    if (!name || !*name) return FALSE;
    std::string narrow = ToCodePage(name, CP_THREAD_ACP);
    if (narrow.empty()) return FALSE;

    unsigned long networkOrder = INADDR_NONE;
    const hostent* entry = gethostbyname(narrow.c_str());
    if (entry && entry->h_addrtype == AF_INET && entry->h_length == 4 && entry->h_addr_list && entry->h_addr_list[0]) {
        memcpy(&networkOrder, entry->h_addr_list[0], 4);
    } else {
        networkOrder = inet_addr(narrow.c_str());
    }
    if (networkOrder == INADDR_NONE) return FALSE;
    *address = ntohl(networkOrder);
    return TRUE;
}
