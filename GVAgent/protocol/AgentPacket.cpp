#include "AgentPacket.h"

#include <algorithm>
#include <cstring>

AgentPacket MakeAgentPacket(DWORD packetType, DWORD commandCode)
{
    AgentPacket packet = {};
    packet.Signature[0] = 'G';
    packet.Signature[1] = 'V';
    packet.Signature[2] = 'P';
    packet.VersionMajor = kAgentVersionMajor;
    packet.VersionMinor = kAgentVersionMinor;
    packet.PacketType = packetType;
    packet.CommandCode = commandCode;
    return packet;
}

AgentPacket MakeAgentPacket(DWORD packetType, DWORD commandCode, const void* payload, DWORD payloadLength)
{
    AgentPacket packet = MakeAgentPacket(packetType, commandCode);
    DWORD length = std::min<DWORD>(payloadLength, kAgentPayloadSize);
    if (payload && length) memcpy(packet.Payload, payload, length);
    packet.PayloadLength = length;
    return packet;
}

AgentPacket MakeAgentValuePacket(DWORD packetType, DWORD commandCode, DWORD value)
{
    return MakeAgentPacket(packetType, commandCode, &value, sizeof(value));
}

DWORD AgentPacketValue(const AgentPacket& packet)
{
    DWORD value;
    memcpy(&value, packet.Payload, sizeof(value));
    return value;
}

HRESULT CheckAgentPacket(const AgentPacket& packet, size_t received, DWORD expectedType)
{
    if (received != kAgentPacketSize) return AGENT_E_HEADER_SIZE;
    if (memcmp(packet.Signature, "GVP", 3) != 0) return AGENT_E_PROTOCOL_HEADER;
    if (packet.VersionMajor != kAgentVersionMajor || packet.VersionMinor != kAgentVersionMinor) {
        return AGENT_E_PROTOCOL_VERSION;
    }
    if (packet.PacketType != expectedType) return AGENT_E_PROTOCOL_VIOLATION;
    return S_OK;
}

std::vector<BYTE> AgentTextToBytes(std::wstring_view text)
{
    std::vector<BYTE> bytes((text.size() + 1) * sizeof(wchar_t), 0);
    if (!text.empty()) memcpy(bytes.data(), text.data(), text.size() * sizeof(wchar_t));
    return bytes;
}

std::wstring AgentTextFromBytes(const std::vector<BYTE>& bytes)
{
    std::wstring text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        wchar_t c = static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
        if (c == L'\0') break;
        text.push_back(c);
    }
    return text;
}

DWORD AgentChunkCount(size_t byteCount)
{
    if (byteCount == 0) return 1;
    return static_cast<DWORD>((byteCount + kAgentChunkDataSize - 1) / kAgentChunkDataSize);
}

AgentPacket MakeAgentDataPacket(DWORD commandCode, const std::vector<BYTE>& bytes, DWORD index)
{
    AgentDataChunk chunk = {};
    chunk.LastChunkIndex = AgentChunkCount(bytes.size()) - 1;
    chunk.ChunkIndex = index;
    size_t offset = static_cast<size_t>(index) * kAgentChunkDataSize;
    size_t count = offset < bytes.size() ? std::min<size_t>(kAgentChunkDataSize, bytes.size() - offset) : 0;
    chunk.ByteCount = static_cast<DWORD>(count);
    if (count) memcpy(chunk.Data, bytes.data() + offset, count);
    return MakeAgentPacket(PT_DATA, commandCode, &chunk, sizeof(chunk));
}
