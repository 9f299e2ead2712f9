#include "RelayAgentClient.h"

#include "base/MagicPacket.h"

#include <utility>

namespace {

HRESULT LastSocketError()
{
    const int error = WSAGetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

} // namespace

CRelayAgentClient::CRelayAgentClient(std::unique_ptr<CTimeoutSocket> socket) : m_socket(std::move(socket))
{
}

HRESULT CRelayAgentClient::Connect(const wchar_t* host, USHORT port)
{
    // An empty name would resolve to this very machine, which runs no relay service for a remote subnet.
    if (!host || !*host) return HRESULT_FROM_WIN32(WSAHOST_NOT_FOUND);
    if (!m_socket->Create()) return LastSocketError();
    if (!m_socket->Bind(nullptr)) {
        HRESULT hr = LastSocketError();
        m_socket->Close();
        return hr;
    }
    if (!m_socket->Connect(host, port, kTimeoutMs)) return LastSocketError();
    return S_OK;
}

HRESULT CRelayAgentClient::SendMagicPacket(const BYTE* mac)
{
    const MagicPacket packet = BuildMagicPacket(mac);
    const char* bytes = reinterpret_cast<const char*>(packet.data());
    int total = 0;
    // The relay reads exactly 102 bytes; a packet cut short is refused there, so a partial send is not a send.
    while (total < static_cast<int>(packet.size())) {
        int sent = m_socket->Send(bytes + total, static_cast<int>(packet.size()) - total, 0, kTimeoutMs);
        if (sent == SOCKET_ERROR) return LastSocketError();
        if (sent <= 0) return HRESULT_FROM_WIN32(WSAECONNRESET);
        total += sent;
    }
    return S_OK;
}
