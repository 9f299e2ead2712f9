/*
 * Plays the agent's side of the packet protocol on a raw socket, sending and receiving each
 * fixed-size AgentPacket whole. ServeTricklingReply chains the steps of a text query in order:
 * ServeChallenge (request, challenge, authentication), a ready packet, ReceiveClientText (each
 * chunk acknowledged), then a size announcement and the reply's chunks. Each step gives up at the
 * first packet that fails to arrive or has the wrong type, and leaves the connection to the
 * caller.
 */
#include "RawAgentPackets.h"

#include "LoopbackPeer.h"
#include "protocol/KeyDigest.h"

#include <cstring>
#include <string>

bool SendAgentPacket(SOCKET s, const AgentPacket& packet)
{
    return SendBytes(s, &packet, sizeof(packet));
}

bool ReceiveAgentPacket(SOCKET s, AgentPacket& packet, DWORD timeoutMs)
{
    // A short count, as when the peer closed mid-packet, fails the same way as -1.
    return ReceiveBytes(s, &packet, sizeof(packet), timeoutMs) == static_cast<int>(sizeof(packet));
}

AgentPacket MakeAuthPacket(const std::string& keyCode, const AgentPacket& challenge, DWORD commandCode)
{
    BYTE digest[20] = {};
    DWORD length = 0;
    // The digest covers the challenge's payload and the key bytes; length receives how many of the
    // 20 bytes are used, and only those go into the packet.
    ComputeKeyDigest(digest, &length, challenge.Payload, challenge.PayloadLength,
                     reinterpret_cast<const BYTE*>(keyCode.data()), static_cast<DWORD>(keyCode.size()));
    return MakeAgentPacket(PT_AUTH, commandCode, digest, length);
}

AgentDataChunk ChunkOf(const AgentPacket& packet)
{
    AgentDataChunk chunk;
    // Copies the first sizeof(AgentDataChunk) bytes of the payload into a value of its own.
    memcpy(&chunk, packet.Payload, sizeof(chunk));
    return chunk;
}

bool ServeChallenge(SOCKET s, DWORD challengeBytes)
{
    AgentPacket request;
    if (!ReceiveAgentPacket(s, request) || request.PacketType != PT_REQUEST) return false;
    BYTE challenge[256];
    // A fixed pattern fills all 256 bytes; only the first challengeBytes go out, under the
    // request's command code.
    for (int i = 0; i < 256; ++i) challenge[i] = static_cast<BYTE>(i * 7 + 1);
    if (!SendAgentPacket(s, MakeAgentPacket(PT_CHALLENGE, request.CommandCode, challenge, challengeBytes))) {
        return false;
    }
    AgentPacket auth;
    return ReceiveAgentPacket(s, auth) && auth.PacketType == PT_AUTH;
}

bool ReceiveClientText(SOCKET s, DWORD commandCode)
{
    for (;;) {
        AgentPacket packet;
        if (!ReceiveAgentPacket(s, packet) || packet.PacketType != PT_DATA) return false;
        AgentDataChunk chunk = ChunkOf(packet);
        if (!SendAgentPacket(s, MakeAgentValuePacket(PT_DATA_ACK, commandCode, chunk.ChunkIndex))) return false;
        // The acknowledgement goes out before this check, so the last chunk is acknowledged too.
        if (chunk.ChunkIndex == chunk.LastChunkIndex) return true;
    }
}

void ServeTricklingReply(SOCKET s, DWORD commandCode, DWORD announcedBytes, DWORD intervalMs)
{
    if (!ServeChallenge(s) || !SendAgentPacket(s, MakeAgentPacket(PT_READY, commandCode)) ||
        !ReceiveClientText(s, commandCode) ||
        !SendAgentPacket(s, MakeAgentValuePacket(PT_DATA_SIZE, commandCode, announcedBytes))) {
        return;
    }
    // The reply holds (announcedBytes - 2) / 2 characters: 1002 announced bytes give 500 x's.
    std::wstring text((announcedBytes - 2) / 2, L'x');
    std::vector<BYTE> bytes = AgentTextToBytes(text);
    for (DWORD index = 0; index < AgentChunkCount(bytes.size()); ++index) {
        // The pause comes before each send, so even the first chunk leaves intervalMs after the
        // size packet; the next chunk waits for any packet back.
        Sleep(intervalMs);
        AgentPacket ack;
        if (!SendAgentPacket(s, MakeAgentDataPacket(commandCode, bytes, index)) || !ReceiveAgentPacket(s, ack)) return;
    }
    // Reached only when every chunk got a packet back; the result packet carries 0.
    SendAgentPacket(s, MakeAgentValuePacket(PT_RESULT, commandCode, 0));
}
