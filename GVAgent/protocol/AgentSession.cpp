/*
 * Runs the agent's side of one exchange on an accepted socket. RunRequestSession reads the
 * PT_REQUEST, switches the channel from the first-packet time-out to the session's time-out, and
 * sends a fresh 16-byte random challenge. It then reads PT_AUTH and compares its payload with the
 * SHA-1 of key code and challenge. Only on a match does it call the authenticated callback and
 * hand the channel and command code to the dispatcher, and the resulting HRESULT goes back in one
 * PT_RESULT. ReceiveDataText and SendDataText are the acknowledged chunk transfers for commands
 * that carry texts.
 */
#include "AgentSession.h"

#include "AgentTextAssembler.h"
#include "KeyDigest.h"

#include <cstring>

HRESULT ReceiveRequestPacket(CAgentChannel& channel, DWORD& commandCode)
{
    AgentPacket request;
    HRESULT hr = channel.ReceivePacket(request, PT_REQUEST);
    if (FAILED(hr)) return hr;
    // Only the command code is kept from the request, and every later packet of the exchange
    // repeats it.
    commandCode = request.CommandCode;
    return S_OK;
}

HRESULT GenerateChallenge(BYTE (&challenge)[kAgentChallengeSize])
{
    // A new challenge for each exchange, so a digest recorded on one connection does not match the
    // challenge of the next.
    return GenerateRandomBytes(challenge, kAgentChallengeSize);
}

HRESULT SendChallengePacket(CAgentChannel& channel, DWORD commandCode, const BYTE (&challenge)[kAgentChallengeSize])
{
    return channel.SendPacket(MakeAgentPacket(PT_CHALLENGE, commandCode, challenge, kAgentChallengeSize));
}

HRESULT ReceiveAuthPacket(CAgentChannel& channel, AgentPacket& auth)
{
    return channel.ReceivePacket(auth, PT_AUTH);
}

HRESULT VerifyKeyDigest(const AgentPacket& auth, const std::string& keyCode,
                        const BYTE (&challenge)[kAgentChallengeSize])
{
    BYTE digest[kAgentDigestSize];
    DWORD length = 0;
    HRESULT hr = ComputeKeyDigest(digest, &length, challenge, kAgentChallengeSize,
                                  reinterpret_cast<const BYTE*>(keyCode.data()), static_cast<DWORD>(keyCode.size()));
    if (FAILED(hr)) return hr;
    // A wrong length on either side counts as a mismatch, not an error: a PT_AUTH with
    // PayloadLength 16 is refused before any byte is compared.
    if (auth.PayloadLength != kAgentDigestSize || length != kAgentDigestSize) return AGENT_E_KEY_MISMATCH;
    // Compared in full whatever differs first, so that the time taken tells nothing about the digest.
    BYTE difference = 0;
    for (DWORD i = 0; i < kAgentDigestSize; ++i) difference |= static_cast<BYTE>(digest[i] ^ auth.Payload[i]);
    return difference == 0 ? S_OK : AGENT_E_KEY_MISMATCH;
}

HRESULT SendResultPacket(CAgentChannel& channel, DWORD commandCode, HRESULT result)
{
    return channel.SendPacket(MakeAgentValuePacket(PT_RESULT, commandCode, static_cast<DWORD>(result)));
}

HRESULT ReceiveDataText(CAgentChannel& channel, DWORD commandCode, std::wstring& text)
{
    // PT_READY lets the peer start sending. The assembler gets no announced size, so only
    // kAgentMaxTextBytes bounds the text.
    HRESULT hr = channel.SendPacket(MakeAgentPacket(PT_READY, commandCode));
    if (FAILED(hr)) return hr;
    CAgentTextAssembler assembler;
    for (;;) {
        AgentPacket packet;
        hr = channel.ReceivePacket(packet, PT_DATA);
        if (FAILED(hr)) return hr;
        AgentDataChunk chunk;
        // The 256-byte payload is exactly one AgentDataChunk. The chunk's own ByteCount, not the
        // packet's PayloadLength, decides how many data bytes count.
        memcpy(&chunk, packet.Payload, sizeof(chunk));
        bool complete = false;
        hr = assembler.Add(chunk, complete);
        if (FAILED(hr)) return hr;
        // The acknowledgement carries the chunk's index and goes out for the final chunk too,
        // before the loop ends.
        hr = channel.SendPacket(MakeAgentValuePacket(PT_DATA_ACK, commandCode, chunk.ChunkIndex));
        if (FAILED(hr)) return hr;
        if (complete) break;
    }
    // The text ends at the first zero code unit of the assembled bytes.
    text = assembler.Text();
    return S_OK;
}

HRESULT SendDataSizePacket(CAgentChannel& channel, DWORD commandCode, DWORD byteCount)
{
    return channel.SendPacket(MakeAgentValuePacket(PT_DATA_SIZE, commandCode, byteCount));
}

HRESULT SendDataText(CAgentChannel& channel, DWORD commandCode, const std::wstring& text)
{
    std::vector<BYTE> bytes = AgentTextToBytes(text);
    // "abc" is 8 bytes (three code units and the terminator), so one chunk. 101 characters are 204
    // bytes, so two chunks, the second carrying 4.
    DWORD chunks = AgentChunkCount(bytes.size());
    for (DWORD index = 0; index < chunks; ++index) {
        HRESULT hr = channel.SendPacket(MakeAgentDataPacket(commandCode, bytes, index));
        if (FAILED(hr)) return hr;
        AgentPacket ack;
        // Each chunk waits for its acknowledgement before the next goes out, so at most one chunk
        // is in flight.
        hr = channel.ReceivePacket(ack, PT_DATA_ACK);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT RunRequestSession(SOCKET s, const std::atomic<bool>* stopped, const AgentSessionSettings& settings)
{
    CAgentChannel channel(s, stopped, settings.firstPacketTimeoutMs, settings.socketTimeouts, settings.receiveEvent);
    DWORD commandCode = 0;
    HRESULT hr = ReceiveRequestPacket(channel, commandCode);
    if (FAILED(hr)) return hr;
    // The first-packet time-out covers only the request; every later receive uses timeoutMs.
    channel.SetTimeout(settings.timeoutMs);
    BYTE challenge[kAgentChallengeSize];
    hr = GenerateChallenge(challenge);
    if (FAILED(hr)) return hr;
    hr = SendChallengePacket(channel, commandCode, challenge);
    if (FAILED(hr)) return hr;
    AgentPacket auth;
    hr = ReceiveAuthPacket(channel, auth);
    if (FAILED(hr)) return hr;

    // An unusable key code is refused without hashing. A hash failure from VerifyKeyDigest also
    // becomes the result sent to the client instead of ending the session.
    HRESULT result = settings.keyCodeUsable ? VerifyKeyDigest(auth, settings.keyCode, challenge) : AGENT_E_KEY_MISMATCH;
    if (result == S_OK) {
        if (settings.authenticated) settings.authenticated();
        // Without a dispatcher an authenticated client gets E_NOTIMPL.
        result = settings.dispatcher ? settings.dispatcher->DispatchCommand(channel, commandCode) : E_NOTIMPL;
    }
    hr = SendResultPacket(channel, commandCode, result);
    // A refused or failed command still returns S_OK here; only a failure to send the result is
    // returned.
    return FAILED(hr) ? hr : S_OK;
}
