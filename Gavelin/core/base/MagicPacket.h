#pragma once
// The Wake-on-LAN magic packet, as the senders and the relay service put it on the wire.

#include <winsock2.h>

#include <array>

constexpr DWORD kMagicPacketSize = 102;
using MagicPacket = std::array<BYTE, kMagicPacketSize>;

// Six bytes 0xFF, then the six bytes of the MAC address sixteen times.
MagicPacket BuildMagicPacket(const BYTE* mac);

#include "ScopedSocket.h"

// One UDP datagram with the packet for `mac` to the address (network order) and port, with SO_BROADCAST set so that a
// broadcast address is accepted; the Winsock error of the failing step otherwise.
HRESULT BroadcastMagicPacket(ULONG address, USHORT port, const BYTE* mac);

// The same in two steps, for a sender of many packets: one UDP socket with SO_BROADCAST set, made once, and one
// datagram per packet from it. Several threads may send from one socket at once.
HRESULT OpenBroadcastSocket(ScopedSocket& datagram);
HRESULT SendMagicPacketFrom(SOCKET datagram, ULONG address, USHORT port, const BYTE* mac);
