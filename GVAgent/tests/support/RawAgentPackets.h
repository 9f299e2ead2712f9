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

// The agent's first steps, played by a test: request in, a challenge of that many bytes out, the authentication in.
bool ServeChallenge(SOCKET s, DWORD challengeBytes = 16);
// Receives the client's text chunk by chunk, acknowledging each.
bool ReceiveClientText(SOCKET s, DWORD commandCode);
// A whole text query as an agent that trickles its reply: challenge, ready, the client's text, then a reply
// announced as `announcedBytes` whose chunks leave one every `intervalMs`, each once the last was acknowledged.
// Ends when the client stops acknowledging.
void ServeTricklingReply(SOCKET s, DWORD commandCode, DWORD announcedBytes, DWORD intervalMs);
