#pragma once
// The Wake-on-LAN magic packet, as the senders and the relay service put it on the wire.

#include <winsock2.h>

#include <array>

constexpr DWORD kMagicPacketSize = 102;
using MagicPacket = std::array<BYTE, kMagicPacketSize>;

// Six bytes 0xFF, then the six bytes of the MAC address sixteen times.
MagicPacket BuildMagicPacket(const BYTE* mac);

// One UDP datagram with the packet for `mac` to the address (network order) and port, with SO_BROADCAST set so that a
// broadcast address is accepted; the Winsock error of the failing step otherwise.
HRESULT BroadcastMagicPacket(ULONG address, USHORT port, const BYTE* mac);
