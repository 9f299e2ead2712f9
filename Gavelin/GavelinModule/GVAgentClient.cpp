#include "GVAgentClient.h"

#include "protocol/AgentCommands.h"
#include "protocol/AgentTextAssembler.h"
#include "protocol/KeyDigest.h"

#include "base/Text.h"

#include <cstring>

namespace {

HRESULT LastSocketError()
{
    int error = WSAGetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// A packet of one u32 must say so; the client's check of the payload length.
HRESULT CheckValueLength(const AgentPacket& packet)
{
    return packet.PayloadLength == sizeof(DWORD) ? S_OK : AGENT_E_BUFFER_SIZE;
}

} // namespace

DWORD CGVAgentClient::ReplyTimeoutMs(DWORD timeoutMs, DWORD announcedBytes)
{
    if (timeoutMs == INFINITE) return INFINITE;
    ULONGLONG total = static_cast<ULONGLONG>(timeoutMs) + static_cast<ULONGLONG>(AgentChunkCount(announcedBytes)) *
                                                              kReplyMsPerChunk;
    return total < INFINITE ? static_cast<DWORD>(total) : INFINITE - 1;
}

DWORD CGVAgentClient::OperationTimeoutMs() const
{
    if (m_replyDeadline == 0) return m_timeoutMs;
    ULONGLONG now = GetTickCount64();
    if (now >= m_replyDeadline) return 0;
    ULONGLONG left = m_replyDeadline - now;
    return left < m_timeoutMs ? static_cast<DWORD>(left) : m_timeoutMs;
}

HRESULT CGVAgentClient::Connect(const wchar_t* host, USHORT port, const wchar_t* keyCode)
{
    m_keyCode = keyCode ? keyCode : L"";
    if (!m_socket.Create()) return LastSocketError();
    if (!m_socket.Bind(nullptr)) {
        HRESULT hr = LastSocketError();
        m_socket.Close();
        return hr;
    }
    if (!m_socket.Connect(host, port, m_timeoutMs)) return LastSocketError();
    return S_OK;
}

HRESULT CGVAgentClient::SendPacket(const AgentPacket& packet)
{
    const char* bytes = reinterpret_cast<const char*>(&packet);
    int total = 0;
    while (total < static_cast<int>(sizeof(packet))) {
        DWORD timeoutMs = OperationTimeoutMs();
        if (timeoutMs == 0) return HRESULT_FROM_WIN32(WSAETIMEDOUT);
        int sent = m_socket.Send(bytes + total, static_cast<int>(sizeof(packet)) - total, 0, timeoutMs);
        if (sent == SOCKET_ERROR) return LastSocketError();
        total += sent;
    }
    return S_OK;
}

HRESULT CGVAgentClient::ReceiveAnyPacket(AgentPacket& packet, size_t& received)
{
    received = 0;
    DWORD timeoutMs = OperationTimeoutMs();
    if (timeoutMs == 0) return HRESULT_FROM_WIN32(WSAETIMEDOUT);
    int n = m_socket.Receive(&packet, static_cast<int>(sizeof(packet)), 0, timeoutMs);
    if (n == SOCKET_ERROR) return LastSocketError();
    received = static_cast<size_t>(n);
    return S_OK;
}

HRESULT CGVAgentClient::ReceivePacket(AgentPacket& packet, DWORD expectedType)
{
    size_t received = 0;
    HRESULT hr = ReceiveAnyPacket(packet, received);
    if (FAILED(hr)) return hr;
    return CheckAgentPacket(packet, received, expectedType);
}

HRESULT CGVAgentClient::SendRequestPacket(DWORD commandCode)
{
    return SendPacket(MakeAgentPacket(PT_REQUEST, commandCode));
}

HRESULT CGVAgentClient::ReceiveChallengePacket(AgentPacket& challenge)
{
    HRESULT hr = ReceivePacket(challenge, PT_CHALLENGE);
    if (FAILED(hr)) return hr;
    // Anything but 16 random bytes would make the digest replayable (an empty challenge makes it a constant).
    if (challenge.PayloadLength != kAgentChallengeSize) return AGENT_E_BUFFER_SIZE;
    return S_OK;
}

HRESULT CGVAgentClient::SendAuthPacket(DWORD commandCode, const AgentPacket& challenge)
{
    std::string key = ToCodePage(m_keyCode, CP_THREAD_ACP);
    BYTE digest[kAgentDigestSize];
    DWORD length = 0;
    HRESULT hr = ComputeKeyDigest(digest, &length, challenge.Payload, challenge.PayloadLength,
                                  reinterpret_cast<const BYTE*>(key.data()), static_cast<DWORD>(key.size()));
    SecureZeroMemory(key.data(), key.size());
    if (FAILED(hr)) return hr;
    return SendPacket(MakeAgentPacket(PT_AUTH, commandCode, digest, length));
}

HRESULT CGVAgentClient::Authenticate(DWORD commandCode)
{
    HRESULT hr = SendRequestPacket(commandCode);
    if (FAILED(hr)) return hr;
    AgentPacket challenge;
    hr = ReceiveChallengePacket(challenge);
    if (FAILED(hr)) return hr;
    return SendAuthPacket(commandCode, challenge);
}

HRESULT CGVAgentClient::ReceiveResultPacket(DWORD& result)
{
    AgentPacket packet;
    HRESULT hr = ReceivePacket(packet, PT_RESULT);
    if (FAILED(hr)) return hr;
    hr = CheckValueLength(packet);
    if (FAILED(hr)) return hr;
    result = AgentPacketValue(packet);
    return S_OK;
}

HRESULT CGVAgentClient::ReceiveReadyOrResultPacket(bool& ready, DWORD& result)
{
    AgentPacket packet;
    size_t received = 0;
    HRESULT hr = ReceiveAnyPacket(packet, received);
    if (FAILED(hr)) return hr;
    hr = CheckAgentPacket(packet, received, packet.PacketType == PT_RESULT ? PT_RESULT : PT_READY);
    if (FAILED(hr)) return hr;
    ready = packet.PacketType == PT_READY;
    if (ready) return S_OK;
    hr = CheckValueLength(packet);
    if (FAILED(hr)) return hr;
    result = AgentPacketValue(packet);
    return S_OK;
}

HRESULT CGVAgentClient::SendDataChunkPacket(DWORD commandCode, const std::vector<BYTE>& bytes, DWORD index)
{
    return SendPacket(MakeAgentDataPacket(commandCode, bytes, index));
}

HRESULT CGVAgentClient::SendDataText(DWORD commandCode, const std::wstring& text)
{
    std::vector<BYTE> bytes = AgentTextToBytes(text);
    DWORD chunks = AgentChunkCount(bytes.size());
    for (DWORD index = 0; index < chunks; ++index) {
        HRESULT hr = SendDataChunkPacket(commandCode, bytes, index);
        if (FAILED(hr)) return hr;
        AgentPacket ack;
        hr = ReceivePacket(ack, PT_DATA_ACK);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CGVAgentClient::ReceiveDataChunkPacket(AgentDataChunk& chunk)
{
    AgentPacket packet;
    HRESULT hr = ReceivePacket(packet, PT_DATA);
    if (FAILED(hr)) return hr;
    memcpy(&chunk, packet.Payload, sizeof(chunk));
    return S_OK;
}

HRESULT CGVAgentClient::SendChunkAckPacket(DWORD commandCode, DWORD index)
{
    return SendPacket(MakeAgentValuePacket(PT_DATA_ACK, commandCode, index));
}

HRESULT CGVAgentClient::ReceiveDataText(DWORD commandCode, DWORD announcedBytes, std::wstring& text)
{
    if (announcedBytes > kAgentMaxTextBytes) return AGENT_E_DATA_SIZE;
    CAgentTextAssembler assembler(announcedBytes);
    for (;;) {
        AgentDataChunk chunk;
        HRESULT hr = ReceiveDataChunkPacket(chunk);
        if (FAILED(hr)) return hr;
        bool complete = false;
        hr = assembler.Add(chunk, complete);
        if (FAILED(hr)) return hr;
        hr = SendChunkAckPacket(commandCode, chunk.ChunkIndex);
        if (FAILED(hr)) return hr;
        if (complete) break;
    }
    HRESULT hr = assembler.CheckAnnouncedSize();
    if (FAILED(hr)) return hr;
    text = assembler.Text();
    return S_OK;
}

HRESULT CGVAgentClient::ExecuteCommand(DWORD commandCode, DWORD& result)
{
    HRESULT hr = Authenticate(commandCode);
    if (FAILED(hr)) return hr;
    AgentPacket packet;
    size_t received = 0;
    hr = ReceiveAnyPacket(packet, received);
    // A host that goes down may cut the connection before its result leaves: for a power command that is success.
    if ((FAILED(hr) || received < kAgentPacketSize) && IsAgentPowerCommand(commandCode)) {
        result = 0;
        return S_OK;
    }
    if (FAILED(hr)) return hr;
    hr = CheckAgentPacket(packet, received, PT_RESULT);
    if (FAILED(hr)) return hr;
    hr = CheckValueLength(packet);
    if (FAILED(hr)) return hr;
    result = AgentPacketValue(packet);
    return S_OK;
}

HRESULT CGVAgentClient::ExecuteTextCommand(DWORD commandCode, const wchar_t* text, DWORD& result)
{
    std::wstring reply;
    return ExecuteTextQuery(commandCode, text, result, reply);
}

HRESULT CGVAgentClient::ExecuteTextQuery(DWORD commandCode, const wchar_t* text, DWORD& result, std::wstring& reply)
{
    reply.clear();
    HRESULT hr = Authenticate(commandCode);
    if (FAILED(hr)) return hr;
    bool ready = false;
    hr = ReceiveReadyOrResultPacket(ready, result);
    if (FAILED(hr)) return hr;
    if (!ready) return S_OK;  // refused (a key mismatch): the text is not sent
    hr = SendDataText(commandCode, text ? text : L"");
    if (FAILED(hr)) return hr;

    AgentPacket packet;
    size_t received = 0;
    hr = ReceiveAnyPacket(packet, received);
    if (FAILED(hr)) return hr;
    hr = CheckAgentPacket(packet, received, packet.PacketType == PT_DATA_SIZE ? PT_DATA_SIZE : PT_RESULT);
    if (FAILED(hr)) return hr;
    hr = CheckValueLength(packet);
    if (FAILED(hr)) return hr;
    if (packet.PacketType == PT_RESULT) {
        result = AgentPacketValue(packet);
        return S_OK;
    }
    std::wstring replyText;
    DWORD announced = AgentPacketValue(packet);
    DWORD replyMs = ReplyTimeoutMs(m_timeoutMs, announced);
    m_replyDeadline = replyMs == INFINITE ? 0 : GetTickCount64() + replyMs;
    hr = ReceiveDataText(commandCode, announced, replyText);
    m_replyDeadline = 0;
    if (FAILED(hr)) return hr;
    hr = ReceiveResultPacket(result);
    if (FAILED(hr)) return hr;
    reply = std::move(replyText);
    return S_OK;
}
