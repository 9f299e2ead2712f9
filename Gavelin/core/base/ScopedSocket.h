/*
 * Owns a socket through ScopedObject, with INVALID_SOCKET meaning none. WinsockInit pairs
 * WSAStartup with WSACleanup for its own lifetime.
 */
#pragma once
#include <winsock2.h>

#include "ScopedObject.h"

// A Winsock socket.
struct SocketTraits {
    using Handle = SOCKET;
    static Handle Invalid() noexcept { return INVALID_SOCKET; }
    static bool IsValid(Handle s) noexcept { return s != INVALID_SOCKET; }
    static void Close(Handle s) noexcept { closesocket(s); }
};
using ScopedSocket = ScopedObject<SocketTraits>;

// WSAStartup 2.2 for the life of the object.
class WinsockInit {
public:
    WinsockInit()
    {
        WSADATA data;
        m_error = WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockInit()
    {
        // Cleanup runs only when startup returned zero, since a failed startup must not be matched
        // by a cleanup.
        if (m_error == 0) WSACleanup();
    }
    WinsockInit(const WinsockInit&) = delete;
    WinsockInit& operator=(const WinsockInit&) = delete;

    int Error() const { return m_error; }

private:
    int m_error;
};
