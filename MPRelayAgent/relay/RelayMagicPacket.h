#pragma once
// The relay exchange: one 102-byte magic packet in over TCP, the same packet out as a UDP broadcast. Nothing is ever
// sent back to the client.

#include <winsock2.h>

#include "MPRelayAgentConfig.h"
#include "service/TcpServiceServer.h"

#include "base/MagicPacket.h"

#include <string>

// Reads until 102 bytes have arrived, the peer has closed, the server stops the connection or the first packet's
// time-out passes. Anything short of a whole, well-formed magic packet is AGENT_E_HEADER_SIZE.
HRESULT ReceiveMagicPacket(const ServedConnection& connection, BYTE (&mac)[6]);

// Dotted IPv4 text in the ANSI code page, in network order; text that is no address gives the limited broadcast.
ULONG ParseBroadcastAddress(const std::wstring& text);

// One exchange with the settings' broadcast address and port, sent from `datagram` (OpenBroadcastSocket), or from a
// socket of its own when that is invalid. A failed broadcast is logged with its socket error and answered with
// 0x8007F231.
HRESULT RelayMagicPacket(const ServedConnection& connection, const CMPRelayAgentConfig& config,
                         SOCKET datagram = INVALID_SOCKET);
