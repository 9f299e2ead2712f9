#pragma once
// The agent's side of one exchange: request, challenge, digest check, the command, result.

#include <winsock2.h>

#include "AgentChannel.h"
#include "AgentCommandDispatcher.h"

#include <functional>
#include <string>

struct AgentSessionSettings {
    // The key code in the ANSI code page, without terminator. Empty is a valid key code.
    std::string keyCode;
    // False when a stored key code exists but could not be deciphered: every request is then refused with
    // AGENT_E_KEY_MISMATCH instead of falling back to the empty key code that anybody knows.
    bool keyCodeUsable = true;
    IAgentCommandDispatcher* dispatcher = nullptr;
    DWORD timeoutMs = CAgentChannel::kDefaultTimeoutMs;
    // The request comes right after the connect from a genuine client: a silent peer is let go early.
    DWORD firstPacketTimeoutMs = CAgentChannel::kDefaultTimeoutMs;
    // What the socket has already (an accepted socket has its listener's send time-out).
    SocketTimeouts socketTimeouts;
    // What the receives wait on, lent by the server; null: the channel makes its own.
    HANDLE receiveEvent = nullptr;
    // Called once the peer's digest matched, before the command runs.
    std::function<void()> authenticated;
};

// One exchange on an accepted connection. The result is that of the transport: a failure before the result packet
// (nothing is sent then), the failure of the final send, or S_OK; the command's own result went to the client.
HRESULT RunRequestSession(SOCKET s, const std::atomic<bool>* stopped, const AgentSessionSettings& settings);

// The steps, in exchange order.
HRESULT ReceiveRequestPacket(CAgentChannel& channel, DWORD& commandCode);
HRESULT GenerateChallenge(BYTE (&challenge)[kAgentChallengeSize]);
HRESULT SendChallengePacket(CAgentChannel& channel, DWORD commandCode, const BYTE (&challenge)[kAgentChallengeSize]);
HRESULT ReceiveAuthPacket(CAgentChannel& channel, AgentPacket& auth);
// S_OK when the packet carries exactly the 20-byte digest of key code and challenge; AGENT_E_KEY_MISMATCH when not;
// the hash service's error when it fails.
HRESULT VerifyKeyDigest(const AgentPacket& auth, const std::string& keyCode,
                        const BYTE (&challenge)[kAgentChallengeSize]);
HRESULT SendResultPacket(CAgentChannel& channel, DWORD commandCode, HRESULT result);

// Text commands: PT_READY, then the chunks, each acknowledged.
HRESULT ReceiveDataText(CAgentChannel& channel, DWORD commandCode, std::wstring& text);
// Reply texts: PT_DATA_SIZE with the byte size, then the chunks, each waiting for its acknowledgement.
HRESULT SendDataSizePacket(CAgentChannel& channel, DWORD commandCode, DWORD byteCount);
HRESULT SendDataText(CAgentChannel& channel, DWORD commandCode, const std::wstring& text);
