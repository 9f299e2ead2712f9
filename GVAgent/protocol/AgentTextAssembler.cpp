/*
 * Add checks each chunk against the next expected index and the bytes gathered so far, then
 * appends its data. CheckAnnouncedSize compares the final total with the announced size.
 */
#include "AgentTextAssembler.h"

#include <algorithm>

HRESULT CAgentTextAssembler::Add(const AgentDataChunk& chunk, bool& complete)
{
    complete = false;
    // A repeated or skipped index fails with E_FAIL, and so does a last index below the current
    // one.
    if (chunk.ChunkIndex != m_expected || chunk.LastChunkIndex < chunk.ChunkIndex) return E_FAIL;
    if (chunk.ByteCount > kAgentChunkDataSize) return AGENT_E_BUFFER_SIZE;
    // Without an announced size the bound is 4 MiB. With 300 announced, 200 + 200 bytes exceeds it
    // at the second chunk.
    size_t bound = std::min(m_announced, kAgentMaxTextBytes);
    if (m_bytes.size() + chunk.ByteCount > bound) return AGENT_E_DATA_SIZE;
    m_bytes.insert(m_bytes.end(), chunk.Data, chunk.Data + chunk.ByteCount);
    complete = chunk.ChunkIndex == chunk.LastChunkIndex;
    ++m_expected;
    return S_OK;
}

HRESULT CAgentTextAssembler::CheckAnnouncedSize() const
{
    if (m_announced != kNotAnnounced && m_bytes.size() != m_announced) return AGENT_E_DATA_SIZE;
    return S_OK;
}
