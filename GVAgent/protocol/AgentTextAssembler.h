#pragma once
#include "AgentPacket.h"

#include <vector>

// Puts a text together from its PT_DATA chunks, checking each chunk as it arrives: chunk indexes in order from 0, no
// chunk above 200 bytes, and never more bytes than were announced (when a size was) or than any text may hold.
class CAgentTextAssembler {
public:
    static constexpr size_t kNotAnnounced = static_cast<size_t>(-1);

    explicit CAgentTextAssembler(size_t announcedBytes = kNotAnnounced) : m_announced(announcedBytes) {}

    // S_OK, with `complete` set when this was the final chunk. E_FAIL for a chunk out of order,
    // AGENT_E_BUFFER_SIZE for a byte count above 200, AGENT_E_DATA_SIZE for a text that grows beyond its bound.
    HRESULT Add(const AgentDataChunk& chunk, bool& complete);
    // After the final chunk: AGENT_E_DATA_SIZE when an announced size was not met exactly.
    HRESULT CheckAnnouncedSize() const;

    DWORD ExpectedIndex() const { return m_expected; }
    const std::vector<BYTE>& Bytes() const { return m_bytes; }
    std::wstring Text() const { return AgentTextFromBytes(m_bytes); }

private:
    size_t m_announced;
    DWORD m_expected = 0;
    std::vector<BYTE> m_bytes;
};
