/*
 * Checks once, on the first call, whether ICMP echo is refused. It pings loopback with an 8-byte
 * request and a 2-second timeout, and caches true only when creating the ICMP handle, or a send
 * that got no reply, fails with ERROR_ACCESS_DENIED.
 */
#include "IcmpHere.h"

#include <winsock2.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <vector>

bool IcmpRefusedHere()
{
    static const bool refused = [] {
        HANDLE icmp = IcmpCreateFile();
        if (icmp == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_ACCESS_DENIED;
        char request[8] = {};
        std::vector<BYTE> reply(sizeof(ICMP_ECHO_REPLY) + sizeof(request) + 8);
        DWORD replies = IcmpSendEcho(icmp, htonl(INADDR_LOOPBACK), request, sizeof(request), nullptr, reply.data(),
                                     static_cast<DWORD>(reply.size()), 2000);
        DWORD error = GetLastError();
        IcmpCloseHandle(icmp);
        return replies == 0 && error == ERROR_ACCESS_DENIED;
    }();
    return refused;
}
