/*
 * Tests the agent protocol's building blocks without a network: the byte layout of the fixed-size
 * packet, the order in which CheckAgentPacket rejects a bad header, how texts are cut into
 * 200-byte chunks and put back together by CAgentTextAssembler, the key digest and random
 * challenges, and which command codes the dispatcher accepts. Two helpers let the tests see a
 * packet as its raw wire bytes and copy the chunk structure out of a data packet's payload. Most
 * tests are tables: each case changes a copy of a good packet or chunk and expects one result
 * code.
 */
#include "agent/GVAgentCommandDispatcher.h"
#include "protocol/AgentChannel.h"
#include "protocol/AgentCommands.h"
#include "protocol/AgentPacket.h"
#include "protocol/AgentTextAssembler.h"
#include "protocol/KeyDigest.h"
#include "support/AgentPlatformRecorder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies the packet's in-memory bytes, padding included, so the layout test checks exactly what a
// send of the whole struct would put on the wire.
std::vector<BYTE> RawBytes(const AgentPacket& packet)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&packet);
    return std::vector<BYTE>(p, p + sizeof(packet));
}

// Reads a little-endian u32. The top byte is cast to DWORD before the shift by 24, so a byte above
// 0x7F does not shift into the sign bit of int; for example, bytes 02 00 01 00 give 0x10002.
DWORD ReadU32(const std::vector<BYTE>& bytes, size_t offset)
{
    return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) | (static_cast<DWORD>(bytes[offset + 3]) << 24);
}

AgentDataChunk ChunkOfPacket(const AgentPacket& packet)
{
    AgentDataChunk chunk;
    // Copies with memcpy rather than casting the payload pointer, so the chunk's alignment inside
    // the packet does not matter.
    memcpy(&chunk, packet.Payload, sizeof(chunk));
    return chunk;
}

TEST(AgentPacketTest, WireLayoutIsLittleEndianAtFixedOffsets)
{
    const BYTE payload[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    // 0x10002 has different non-zero bytes at offsets 0 and 2, so a swapped byte order would show
    // in the check on offset 12.
    std::vector<BYTE> bytes = RawBytes(MakeAgentPacket(PT_DATA_SIZE, 0x10002, payload, 4));
    // 276 is a 20-byte header plus a 256-byte payload: signature 0-2, reserved 3, major 4-5, minor
    // 6-7, then type, command and length as u32 at 8, 12 and 16.
    ASSERT_EQ(bytes.size(), 276u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "GVP");
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(bytes[4], 1);  // VersionMajor 1, u16
    EXPECT_EQ(bytes[5], 0);
    EXPECT_EQ(bytes[6], 0);  // VersionMinor 0
    EXPECT_EQ(bytes[7], 0);
    EXPECT_EQ(ReadU32(bytes, 8), PT_DATA_SIZE);
    EXPECT_EQ(ReadU32(bytes, 12), 0x10002u);
    EXPECT_EQ(ReadU32(bytes, 16), 4u);
    EXPECT_EQ(bytes[20], 0xDE);
    EXPECT_EQ(bytes[23], 0xEF);
    // MakeAgentPacket must zero the payload past its stated length.
    for (size_t i = 24; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << "payload beyond its length is zero at " << i;
}

TEST(AgentPacketTest, ChecksComeInOrderWithTheirCodes)
{
    AgentPacket good = MakeAgentPacket(PT_REQUEST, 1);
    struct Case {
        const char* name;
        void (*spoil)(AgentPacket&);
        size_t received;
        DWORD expectedType;
        HRESULT expected;
    } cases[] = {
        {"whole and right", [](AgentPacket&) {}, 276, PT_REQUEST, S_OK},
        {"one byte short", [](AgentPacket&) {}, 275, PT_REQUEST, AGENT_E_HEADER_SIZE},
        {"nothing", [](AgentPacket&) {}, 0, PT_REQUEST, AGENT_E_HEADER_SIZE},
        {"short beats a bad signature", [](AgentPacket& p) { p.Signature[0] = 'X'; }, 100, PT_REQUEST,
         AGENT_E_HEADER_SIZE},
        {"signature", [](AgentPacket& p) { p.Signature[2] = 'Q'; }, 276, PT_REQUEST, AGENT_E_PROTOCOL_HEADER},
        {"signature beats version", [](AgentPacket& p) { p.Signature[0] = 'g'; p.VersionMajor = 2; }, 276,
         PT_REQUEST, AGENT_E_PROTOCOL_HEADER},
        {"major version", [](AgentPacket& p) { p.VersionMajor = 2; }, 276, PT_REQUEST, AGENT_E_PROTOCOL_VERSION},
        {"minor version", [](AgentPacket& p) { p.VersionMinor = 1; }, 276, PT_REQUEST, AGENT_E_PROTOCOL_VERSION},
        {"version beats type", [](AgentPacket& p) { p.VersionMinor = 1; p.PacketType = 9; }, 276, PT_REQUEST,
         AGENT_E_PROTOCOL_VERSION},
        {"unexpected type", [](AgentPacket&) {}, 276, PT_AUTH, AGENT_E_PROTOCOL_VIOLATION},
        {"reserved byte is ignored", [](AgentPacket& p) { p.Reserved = 0x55; }, 276, PT_REQUEST, S_OK},
    };
    for (const Case& c : cases) {
        AgentPacket packet = good;
        c.spoil(packet);
        // The expected type is passed separately, so the "unexpected type" case leaves the packet
        // as PT_REQUEST and asks for PT_AUTH. The spoiled pairs show the order of the checks:
        // size, then signature, then version, then type.
        EXPECT_EQ(CheckAgentPacket(packet, c.received, c.expectedType), c.expected) << c.name;
    }
}

TEST(AgentPacketTest, TextsAreCutIntoChunksOf200Bytes)
{
    struct Case {
        size_t characters;
        DWORD chunks;
        DWORD lastByteCount;
    } cases[] = {
        {0, 1, 2},      // an empty text is one chunk of its terminator
        {98, 1, 198},
        {99, 1, 200},   // exactly one full chunk
        {100, 2, 2},    // 202 bytes: 200 + 2
        {199, 2, 200},
        {500, 6, 2},
    };
    for (const Case& c : cases) {
        // Each L'あ' is one UTF-16 code unit, two bytes, and the terminator adds two more. For
        // example, 99 characters make 200 bytes, one full chunk, and 100 characters make 202
        // bytes, a chunk of 200 plus one of 2.
        std::wstring text(c.characters, L'あ');
        std::vector<BYTE> bytes = AgentTextToBytes(text);
        ASSERT_EQ(bytes.size(), c.characters * 2 + 2);
        ASSERT_EQ(AgentChunkCount(bytes.size()), c.chunks) << c.characters;
        CAgentTextAssembler assembler(bytes.size());
        for (DWORD index = 0; index < c.chunks; ++index) {
            AgentPacket packet = MakeAgentDataPacket(7, bytes, index);
            EXPECT_EQ(packet.PacketType, PT_DATA);
            // The payload length is always 256, whatever the chunk's own byte count.
            EXPECT_EQ(packet.PayloadLength, 256u);
            AgentDataChunk chunk = ChunkOfPacket(packet);
            EXPECT_EQ(chunk.LastChunkIndex, c.chunks - 1);
            EXPECT_EQ(chunk.ChunkIndex, index);
            EXPECT_EQ(chunk.ByteCount, index + 1 == c.chunks ? c.lastByteCount : 200u) << c.characters;
            bool complete = false;
            ASSERT_EQ(assembler.Add(chunk, complete), S_OK);
            EXPECT_EQ(complete, index + 1 == c.chunks);
        }
        // The assembler was given the exact byte count, so the size comparison passes.
        EXPECT_EQ(assembler.CheckAnnouncedSize(), S_OK);
        EXPECT_EQ(assembler.Text(), text);
    }
}

TEST(AgentPacketTest, AssemblerRefusesFaultyChunks)
{
    // 150 characters make 300 bytes plus a 2-byte terminator, so the text spans chunks 0 and 1.
    std::vector<BYTE> bytes = AgentTextToBytes(std::wstring(150, L'x'));  // 302 bytes: two chunks
    AgentDataChunk first = ChunkOfPacket(MakeAgentDataPacket(1, bytes, 0));
    AgentDataChunk second = ChunkOfPacket(MakeAgentDataPacket(1, bytes, 1));
    struct Case {
        const char* name;
        std::vector<AgentDataChunk> chunks;
        size_t announced;
        HRESULT lastResult;
    };
    AgentDataChunk big = first;
    big.ByteCount = 201;
    AgentDataChunk lastBelowIndex = second;
    lastBelowIndex.LastChunkIndex = 0;
    AgentDataChunk repeated = first;
    // Each case feeds its chunks to a fresh assembler. The last case announces 150 bytes, and its
    // first chunk of 200 already exceeds that, so it fails without waiting for the end.
    Case cases[] = {
        {"chunk 1 first", {second}, CAgentTextAssembler::kNotAnnounced, E_FAIL},
        {"byte count 201", {big}, CAgentTextAssembler::kNotAnnounced, AGENT_E_BUFFER_SIZE},
        {"last index below the index", {first, lastBelowIndex}, CAgentTextAssembler::kNotAnnounced, E_FAIL},
        {"a chunk repeated", {first, repeated}, CAgentTextAssembler::kNotAnnounced, E_FAIL},
        {"more than announced, at once", {first}, 150, AGENT_E_DATA_SIZE},
    };
    for (const Case& c : cases) {
        CAgentTextAssembler assembler(c.announced);
        HRESULT hr = S_OK;
        bool complete = false;
        // Add is still called after a failure; only the final result is compared.
        for (const AgentDataChunk& chunk : c.chunks) hr = assembler.Add(chunk, complete);
        EXPECT_EQ(hr, c.lastResult) << c.name;
    }
}

TEST(AgentPacketTest, AnnouncedSizeIsComparedAfterTheLastChunk)
{
    std::vector<BYTE> bytes(1000, 0x41);
    // 1000 bytes make five full chunks but 1002 is announced. Every Add succeeds and only
    // CheckAnnouncedSize sees the difference.
    CAgentTextAssembler assembler(1002);
    bool complete = false;
    for (DWORD index = 0; index < 5; ++index) {
        ASSERT_EQ(assembler.Add(ChunkOfPacket(MakeAgentDataPacket(1, bytes, index)), complete), S_OK);
    }
    EXPECT_TRUE(complete);
    EXPECT_EQ(assembler.CheckAnnouncedSize(), AGENT_E_DATA_SIZE);
}

TEST(AgentPacketTest, AssemblerStopsATextThatNeverEnds)
{
    // A peer that announces nothing and keeps numbering chunks must not make the receiver grow without bound.
    std::vector<BYTE> bytes(200, 0x41);
    AgentDataChunk chunk = ChunkOfPacket(MakeAgentDataPacket(1, bytes, 0));
    // With the largest last index the text never completes, so only the size cap can stop it.
    chunk.LastChunkIndex = 0xFFFFFFFF;
    CAgentTextAssembler assembler;
    HRESULT hr = S_OK;
    bool complete = false;
    // The loop ends at the first failure or after 100000 chunks of 200 bytes each. The test
    // expects the cap to fail it before that.
    for (DWORD index = 0; SUCCEEDED(hr) && index < 100000; ++index) {
        chunk.ChunkIndex = index;
        hr = assembler.Add(chunk, complete);
    }
    EXPECT_EQ(hr, AGENT_E_DATA_SIZE);
    EXPECT_LE(assembler.Bytes().size(), kAgentMaxTextBytes);
}

TEST(AgentPacketTest, TextEndsAtTheFirstZeroCodeUnit)
{
    // Little-endian UTF-16 "a", "b", then a zero unit that ends the text, so the "c" after it is
    // dropped.
    std::vector<BYTE> bytes = {'a', 0, 'b', 0, 0, 0, 'c', 0};
    EXPECT_EQ(AgentTextFromBytes(bytes), L"ab");
    bytes = {'a', 0, 'b'};  // an odd byte at the end is no code unit
    EXPECT_EQ(AgentTextFromBytes(bytes), L"a");
}

TEST(AgentPacketTest, DigestIsSha1OfKeyThenChallenge)
{
    // Known answers of SHA-1 ("abc" and the empty input); the full independent check runs in crypto_check.py.
    struct Case {
        const char* key;
        const char* challenge;
        const char* digest;
    } cases[] = {
        {"abc", "", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"a", "bc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    for (const Case& c : cases) {
        BYTE digest[20];
        DWORD length = 0;
        // The challenge comes before the key in the arguments, but the expected digests are of the
        // key followed by the challenge. The three splits of "abc" agree, so no separator is
        // hashed between them.
        ASSERT_EQ(ComputeKeyDigest(digest, &length, reinterpret_cast<const BYTE*>(c.challenge),
                                   static_cast<DWORD>(strlen(c.challenge)), reinterpret_cast<const BYTE*>(c.key),
                                   static_cast<DWORD>(strlen(c.key))),
                  S_OK);
        ASSERT_EQ(length, 20u);
        char hex[41] = {};
        // Two hex digits per byte; 41 holds 40 digits and the terminator.
        for (int i = 0; i < 20; ++i) sprintf(hex + i * 2, "%02x", digest[i]);
        EXPECT_STREQ(hex, c.digest) << c.key << "|" << c.challenge;
    }
}

TEST(AgentPacketTest, ChallengesDiffer)
{
    BYTE first[16] = {}, second[16] = {};
    ASSERT_EQ(GenerateRandomBytes(first, 16), S_OK);
    ASSERT_EQ(GenerateRandomBytes(second, 16), S_OK);
    // Two independent 16-byte draws are expected never to match in practice.
    EXPECT_NE(memcmp(first, second, 16), 0);
}

TEST(AgentCommandTest, PowerCommandsAreTheTwelveCodes)
{
    std::vector<DWORD> power;
    // Scans 0 to 63, so 64 in the dispatcher test lies just beyond the scanned range.
    for (DWORD code = 0; code < 64; ++code) {
        if (IsAgentPowerCommand(code)) power.push_back(code);
    }
    EXPECT_EQ(power, (std::vector<DWORD>{0, 1, 2, 4, 5, 6, 8, 12, 16, 20, 32, 36}));
    EXPECT_FALSE(IsAgentPowerCommand(CMD_NOOP));
    EXPECT_FALSE(IsAgentPowerCommand(CMD_SEND_MESSAGE));
}

TEST(AgentCommandTest, DispatcherAnswersCodesWithoutCommandAtOnce)
{
    // None of these reads from the connection or reaches the platform.
    CAgentChannel unused(INVALID_SOCKET, nullptr);
    CGVAgentCommandDispatcher dispatcher;
    std::vector<std::pair<DWORD, HRESULT>> cases = {{CMD_NOOP, S_OK}, {CMD_NOT_IMPLEMENTED, E_NOTIMPL},
                                                    {0x12345, E_INVALIDARG}, {0x100003, E_INVALIDARG},
                                                    {0x10003, E_INVALIDARG}, {64, E_INVALIDARG}};
    // The gaps between the power codes.
    for (DWORD code : {3u, 7u, 9u, 10u, 11u, 13u, 14u, 15u, 17u, 18u, 19u, 21u, 31u, 33u, 34u, 35u}) {
        cases.push_back({code, E_INVALIDARG});
    }
    // Cleared first, so that the emptiness check after the loop covers only these dispatches.
    AgentPlatformRecorder::Reset();
    for (const auto& [code, expected] : cases) EXPECT_EQ(dispatcher.DispatchCommand(unused, code), expected) << code;
    EXPECT_TRUE(AgentPlatformRecorder::Calls().empty());
}

} // namespace
