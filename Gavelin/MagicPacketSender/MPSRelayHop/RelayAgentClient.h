#pragma once
#include "base/TimeoutSocket.h"

#include <memory>

// The relay service's client: one connection that carries one magic packet. Nothing is ever read back.
class CRelayAgentClient {
public:
    static constexpr DWORD kTimeoutMs = 5000;

    // The socket may be given, so that tests can stand in for the network.
    explicit CRelayAgentClient(std::unique_ptr<CTimeoutSocket> socket = std::make_unique<CTimeoutSocket>());

    // An IPv4 TCP socket bound to any local address, connected to the host (dotted address or name) and port.
    // HRESULT_FROM_WIN32 of the Winsock error of the failing step; an empty host fails without any lookup.
    HRESULT Connect(const wchar_t* host, USHORT port);
    // The 102-byte packet for the MAC address. A send that takes only part of it is continued until the whole packet
    // is out; every part has the time-out.
    HRESULT SendMagicPacket(const BYTE* mac);
    void Close() { m_socket->Close(); }

private:
    std::unique_ptr<CTimeoutSocket> m_socket;
};
