#pragma once
// The client side of the agent protocol: one connection, one command. The execute operations return a negative
// HRESULT only for transport and protocol failures; the agent's own result comes back in `result`.

#include <winsock2.h>

#include "protocol/AgentPacket.h"

#include "base/TimeoutSocket.h"

#include <string>

class CGVAgentClient {
public:
    static constexpr DWORD kDefaultTimeoutMs = 5000;

    CGVAgentClient() = default;
    virtual ~CGVAgentClient() = default;
    CGVAgentClient(const CGVAgentClient&) = delete;
    CGVAgentClient& operator=(const CGVAgentClient&) = delete;

    // Host: dotted IPv4 address or name. Keeps the key code for the exchange.
    HRESULT Connect(const wchar_t* host, USHORT port, const wchar_t* keyCode);

    HRESULT ExecuteCommand(DWORD commandCode, DWORD& result);
    HRESULT ExecuteTextCommand(DWORD commandCode, const wchar_t* text, DWORD& result);
    // The reply text stays empty when the agent sends none.
    HRESULT ExecuteTextQuery(DWORD commandCode, const wchar_t* text, DWORD& result, std::wstring& reply);

    // Bounds each packet's whole receive and each send (tests shorten it).
    void SetTimeout(DWORD timeoutMs) { m_timeoutMs = timeoutMs; }
    // The whole of a reply text announced as `announcedBytes` must arrive within this: the packet time-out and a
    // round trip's allowance per chunk, so a peer that trickles chunks cannot hold the caller for long.
    static DWORD ReplyTimeoutMs(DWORD timeoutMs, DWORD announcedBytes);
    static constexpr DWORD kReplyMsPerChunk = 20;
    // An event that ends every wait with WSAEINTR (not owned).
    void SetCancelEvent(HANDLE cancelEvent) { m_socket.SetCancelEvent(cancelEvent); }

protected:
    HRESULT SendRequestPacket(DWORD commandCode);
    HRESULT ReceiveChallengePacket(AgentPacket& challenge);
    HRESULT SendAuthPacket(DWORD commandCode, const AgentPacket& challenge);
    HRESULT ReceiveResultPacket(DWORD& result);
    // PT_READY (ready = true) or PT_RESULT (ready = false, result set).
    HRESULT ReceiveReadyOrResultPacket(bool& ready, DWORD& result);
    HRESULT SendDataText(DWORD commandCode, const std::wstring& text);
    HRESULT SendDataChunkPacket(DWORD commandCode, const std::vector<BYTE>& bytes, DWORD index);
    HRESULT ReceiveDataText(DWORD commandCode, DWORD announcedBytes, std::wstring& text);
    HRESULT SendChunkAckPacket(DWORD commandCode, DWORD index);
    HRESULT ReceiveDataChunkPacket(AgentDataChunk& chunk);

private:
    HRESULT SendPacket(const AgentPacket& packet);
    // Receives one whole packet and checks it against the expected type.
    HRESULT ReceivePacket(AgentPacket& packet, DWORD expectedType);
    HRESULT ReceiveAnyPacket(AgentPacket& packet, size_t& received);
    HRESULT Authenticate(DWORD commandCode);
    // The packet time-out, cut to what is left of the reply's deadline while a reply text is on its way; 0 once that
    // has passed.
    DWORD OperationTimeoutMs() const;

    CTimeoutSocket m_socket;
    DWORD m_timeoutMs = kDefaultTimeoutMs;
    ULONGLONG m_replyDeadline = 0;  // tick count; 0 while no reply text is on its way
    std::wstring m_keyCode;
};
