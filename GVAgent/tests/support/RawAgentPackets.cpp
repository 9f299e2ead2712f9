#include "RawAgentPackets.h"

#include "LoopbackPeer.h"
#include "protocol/KeyDigest.h"

#include <cstring>

bool SendAgentPacket(SOCKET s, const AgentPacket& packet)
{
    return SendBytes(s, &packet, sizeof(packet));
}

bool ReceiveAgentPacket(SOCKET s, AgentPacket& packet, DWORD timeoutMs)
{
    return ReceiveBytes(s, &packet, sizeof(packet), timeoutMs) == static_cast<int>(sizeof(packet));
}

AgentPacket MakeAuthPacket(const std::string& keyCode, const AgentPacket& challenge, DWORD commandCode)
{
    BYTE digest[20] = {};
    DWORD length = 0;
    ComputeKeyDigest(digest, &length, challenge.Payload, challenge.PayloadLength,
                     reinterpret_cast<const BYTE*>(keyCode.data()), static_cast<DWORD>(keyCode.size()));
    return MakeAgentPacket(PT_AUTH, commandCode, digest, length);
}

AgentDataChunk ChunkOf(const AgentPacket& packet)
{
    AgentDataChunk chunk;
    memcpy(&chunk, packet.Payload, sizeof(chunk));
    return chunk;
}
