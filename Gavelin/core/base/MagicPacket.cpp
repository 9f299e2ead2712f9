/*
 * Builds the 102-byte Wake-on-LAN packet and sends it as one UDP datagram. It goes either through
 * a socket made for that single send, or through one opened once with OpenBroadcastSocket and
 * reused by SendMagicPacketFrom.
 */
#include "MagicPacket.h"

#include "ScopedSocket.h"

#include <cstring>

MagicPacket BuildMagicPacket(const BYTE* mac)
{
    MagicPacket packet;
    memset(packet.data(), 0xFF, 6);
    // Sixteen copies of the six MAC bytes fill offsets 6 to 101: 6 + 16 * 6 = 102.
    for (size_t group = 0; group < 16; ++group) memcpy(packet.data() + 6 + group * 6, mac, 6);
    return packet;
}

HRESULT BroadcastMagicPacket(ULONG address, USHORT port, const BYTE* mac)
{
    ScopedSocket datagram;
    HRESULT hr = OpenBroadcastSocket(datagram);
    if (FAILED(hr)) return hr;
    return SendMagicPacketFrom(datagram.Get(), address, port, mac);
}

HRESULT OpenBroadcastSocket(ScopedSocket& datagram)
{
    ScopedSocket made(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    if (!made.IsValid()) return HRESULT_FROM_WIN32(WSAGetLastError());
    BOOL broadcast = TRUE;
    if (setsockopt(made.Get(), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&broadcast),
                   sizeof(broadcast)) != 0) {
        return HRESULT_FROM_WIN32(WSAGetLastError());
    }
    // Moved out only once SO_BROADCAST is set, so a failing step leaves the caller's socket
    // untouched.
    datagram = std::move(made);
    return S_OK;
}

HRESULT SendMagicPacketFrom(SOCKET datagram, ULONG address, USHORT port, const BYTE* mac)
{
    MagicPacket packet = BuildMagicPacket(mac);
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;
    target.sin_port = htons(port);
    int sent = sendto(datagram, reinterpret_cast<const char*>(packet.data()), kMagicPacketSize, 0,
                      reinterpret_cast<const sockaddr*>(&target), sizeof(target));
    if (sent == SOCKET_ERROR) return HRESULT_FROM_WIN32(WSAGetLastError());
    // A datagram sent short counts as a failure and is reported as WSAEMSGSIZE.
    return sent == static_cast<int>(kMagicPacketSize) ? S_OK : HRESULT_FROM_WIN32(WSAEMSGSIZE);
}
