#pragma once
// The agent's wire format: every message is one AgentPacket of exactly 276 bytes, little-endian, and texts travel as
// numbered AgentDataChunk payloads. Both sides (the agent service and the agent power module) use these definitions.

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#pragma pack(push, 1)
struct AgentPacket {
    char Signature[3];   // "GVP"
    BYTE Reserved;       // written as 0, ignored
    WORD VersionMajor;   // 1
    WORD VersionMinor;   // 0
    DWORD PacketType;    // PT_*
    DWORD CommandCode;   // the request's command, repeated in every packet of the exchange; nobody checks it
    DWORD PayloadLength; // meaningful payload bytes
    BYTE Payload[256];   // the rest is zero
};

struct AgentDataChunk {
    DWORD LastChunkIndex;
    DWORD ChunkIndex;
    DWORD Reserved;
    DWORD ByteCount;     // 200, or the remainder (1 to 200) in the last chunk
    BYTE Zero[40];
    BYTE Data[200];
};
#pragma pack(pop)

constexpr size_t kAgentPacketSize = 276;
constexpr size_t kAgentPayloadSize = 256;
constexpr DWORD kAgentChallengeSize = 16;
constexpr DWORD kAgentDigestSize = 20;
constexpr DWORD kAgentChunkDataSize = 200;
static_assert(sizeof(AgentPacket) == kAgentPacketSize);
static_assert(offsetof(AgentPacket, Payload) == 20);
static_assert(sizeof(AgentDataChunk) == kAgentPayloadSize);
static_assert(offsetof(AgentDataChunk, Data) == 56);

constexpr WORD kAgentVersionMajor = 1;
constexpr WORD kAgentVersionMinor = 0;

constexpr DWORD PT_REQUEST = 1;
constexpr DWORD PT_CHALLENGE = 2;
constexpr DWORD PT_AUTH = 3;
constexpr DWORD PT_RESULT = 4;
constexpr DWORD PT_READY = 5;
constexpr DWORD PT_DATA = 6;
constexpr DWORD PT_DATA_ACK = 7;
constexpr DWORD PT_DATA_SIZE = 8;

// HRESULT_FROM_WIN32 of the number of their text in the agent's string table.
constexpr HRESULT AGENT_E_KEY_MISMATCH = static_cast<HRESULT>(0x8007F231);
constexpr HRESULT AGENT_E_HEADER_SIZE = static_cast<HRESULT>(0x8007F232);
constexpr HRESULT AGENT_E_PROTOCOL_VIOLATION = static_cast<HRESULT>(0x8007F233);
constexpr HRESULT AGENT_E_PROTOCOL_HEADER = static_cast<HRESULT>(0x8007F234);
constexpr HRESULT AGENT_E_PROTOCOL_VERSION = static_cast<HRESULT>(0x8007F235);
constexpr HRESULT AGENT_E_BUFFER_SIZE = static_cast<HRESULT>(0x8007F236);
constexpr HRESULT AGENT_E_DATA_SIZE = static_cast<HRESULT>(0x8007F237);
constexpr HRESULT AGENT_E_VM_NOT_SUPPORTED = static_cast<HRESULT>(0x8007F238);

// Neither side holds a text above this size: the longest genuine text (a host's asset information) is a few
// kilobytes, and the chunk numbering would otherwise let a peer make the other side allocate without limit.
constexpr size_t kAgentMaxTextBytes = 4u * 1024 * 1024;

// A zeroed packet with the signature, the version, the type and the command code.
AgentPacket MakeAgentPacket(DWORD packetType, DWORD commandCode);
// The same with a payload; lengths above 256 are cut.
AgentPacket MakeAgentPacket(DWORD packetType, DWORD commandCode, const void* payload, DWORD payloadLength);
// A packet whose payload is one u32 (PT_RESULT, PT_DATA_ACK, PT_DATA_SIZE).
AgentPacket MakeAgentValuePacket(DWORD packetType, DWORD commandCode, DWORD value);
// The u32 at the start of the payload.
DWORD AgentPacketValue(const AgentPacket& packet);

// The checks every receiver makes, in this order: size, signature, version, type. S_OK or the first failing check's
// code. `received` is the number of bytes that arrived for this packet.
HRESULT CheckAgentPacket(const AgentPacket& packet, size_t received, DWORD expectedType);

// A text on the wire: its UTF-16LE code units and one zero code unit.
std::vector<BYTE> AgentTextToBytes(std::wstring_view text);
// The bytes read as UTF-16LE up to the first zero code unit (an odd last byte is dropped).
std::wstring AgentTextFromBytes(const std::vector<BYTE>& bytes);
// Number of chunks for that many bytes (at least one: an empty text is still one chunk).
DWORD AgentChunkCount(size_t byteCount);
// PT_DATA with chunk `index` of `bytes`.
AgentPacket MakeAgentDataPacket(DWORD commandCode, const std::vector<BYTE>& bytes, DWORD index);
