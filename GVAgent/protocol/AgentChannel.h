#pragma once
#include <winsock2.h>

#include "AgentPacket.h"

#include "base/ScopedHandle.h"

#include <atomic>

// The send time-out a socket has (SO_SNDTIMEO as the socket takes it: 0 is none).
struct SocketTimeouts {
    DWORD sendMs = 0;
};

// Gives the socket this time-out (INFINITE: none) and notes in `current` what it has; a Winsock error, or 0. Nothing is
// written when the socket has it already.
int SetSocketTimeout(SOCKET s, int option, DWORD timeoutMs, DWORD& current);

// The service side of one connection. A receive is an overlapped operation that the channel waits for up to its
// time-out, on an event lent by the server (one of a few that its connections take turns with) or else one of its
// own; a send is a blocking one bounded by the socket's own send time-out, which the channel sets only when it
// changes. So a transfer costs what a bare blocking one does, and a new time-out (the first packet's, then the later
// ones') costs nothing. A stop of the service (or the server making room) sets the stop flag, shuts the socket's
// receiving side down and cancels its transfer from another thread: the operation under way then ends with
// HRESULT_FROM_WIN32(1), as does every later receive; a time-out ends one with WSAETIMEDOUT. Neither the socket, the
// flag nor a lent event is owned; each must outlive the channel.
class CAgentChannel {
public:
    // Genuine clients send each packet at once; the time-out only frees the thread of a silent or hostile peer.
    static constexpr DWORD kDefaultTimeoutMs = 30000;

    CAgentChannel(SOCKET s, const std::atomic<bool>* stopped, DWORD timeoutMs = kDefaultTimeoutMs,
                  SocketTimeouts current = {}, HANDLE receiveEvent = nullptr);
    CAgentChannel(const CAgentChannel&) = delete;
    CAgentChannel& operator=(const CAgentChannel&) = delete;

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

private:
    bool Stopped() const { return m_stopped && m_stopped->load(); }
    // The failure of a transfer: the stop's when the service stopped it, else the socket's.
    HRESULT TransferFailure(int error) const;
    // One overlapped receive, waited for up to `waitMs`.
    HRESULT ReceiveOnce(char* buffer, DWORD length, DWORD waitMs, DWORD& received);
    HANDLE ReceiveEvent();

    SOCKET m_socket;
    const std::atomic<bool>* m_stopped;
    DWORD m_timeoutMs;
    SocketTimeouts m_socketTimeouts;  // what the socket has
    HANDLE m_receiveEvent;            // lent, or m_ownEvent
    ScopedHandle m_ownEvent;          // made with the first receive when none was lent
};
