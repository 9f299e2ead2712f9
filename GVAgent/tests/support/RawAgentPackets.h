#pragma once
// Agent packets written and read raw, for tests that play either side of the protocol, including badly.

#include <winsock2.h>

#include "protocol/AgentPacket.h"

#include <string>

bool SendAgentPacket(SOCKET s, const AgentPacket& packet);
// True when all 276 bytes came within the time-out.
bool ReceiveAgentPacket(SOCKET s, AgentPacket& packet, DWORD timeoutMs = 5000);
// PT_AUTH with the digest of the key code (ANSI bytes) and the challenge's payload.
AgentPacket MakeAuthPacket(const std::string& keyCode, const AgentPacket& challenge, DWORD commandCode);
// The chunk inside a PT_DATA packet.
AgentDataChunk ChunkOf(const AgentPacket& packet);
