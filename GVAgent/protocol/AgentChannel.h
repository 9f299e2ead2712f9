#pragma once
#include <winsock2.h>

#include "AgentPacket.h"

#include "base/ScopedHandle.h"

// The service side of one connection: every send and receive is an overlapped operation that ends when it completes,
// when the service's stop event fires (HRESULT_FROM_WIN32(1)) or when the time-out passes (WSAETIMEDOUT). Neither the
// socket nor the stop event is owned; both must outlive the channel.
class CAgentChannel {
public:
    // Genuine clients send each packet at once; the time-out only frees the thread of a silent or hostile peer.
    static constexpr DWORD kDefaultTimeoutMs = 30000;

    CAgentChannel(SOCKET s, HANDLE stopEvent, DWORD timeoutMs = kDefaultTimeoutMs);
    CAgentChannel(const CAgentChannel&) = delete;
    CAgentChannel& operator=(const CAgentChannel&) = delete;

    // One overlapped send or receive; `transferred` is what it moved.
    HRESULT SendOverlapped(const void* data, DWORD length, DWORD& transferred);
    HRESULT ReceiveOverlapped(void* buffer, DWORD length, DWORD& transferred);

    // The whole buffer, or less only when the peer closed first. One time-out covers the whole call: a packet that
    // arrives in several segments is put together, one that trickles in is not waited for forever.
    HRESULT SendAll(const void* data, DWORD length);
    HRESULT ReceiveAll(void* buffer, DWORD length, DWORD& received);

    // Receives of ReceiveAll that brought only part of what was still missing, process-wide. Tests that send a packet
    // in pieces wait for it to rise before they send the rest.
    static unsigned long PartialReceiveCount();

    HRESULT SendPacket(const AgentPacket& packet);
    // Receives 276 bytes and makes the checks of every received packet (CheckAgentPacket).
    HRESULT ReceivePacket(AgentPacket& packet, DWORD expectedType);

    // Applies from the next SendAll or ReceiveAll.
    void SetTimeout(DWORD timeoutMs) { m_timeoutMs = timeoutMs; }

    SOCKET Socket() const { return m_socket; }
    HANDLE StopEvent() const { return m_stopEvent; }

private:
    HRESULT Complete(OVERLAPPED& overlapped, int started, ULONGLONG deadline, DWORD& transferred);

    SOCKET m_socket;
    HANDLE m_stopEvent;
    DWORD m_timeoutMs;
    ULONGLONG m_deadline = ~0ull;  // of the SendAll or ReceiveAll in progress
    ScopedHandle m_event;
};
