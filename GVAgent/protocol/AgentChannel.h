#pragma once
#include <winsock2.h>

#include "AgentPacket.h"

#include <atomic>

// The time-outs a socket has (SO_RCVTIMEO, SO_SNDTIMEO as the socket takes them: 0 is none).
struct SocketTimeouts {
    DWORD receiveMs = 0;
    DWORD sendMs = 0;
};

// Gives the socket this time-out (INFINITE: none) and notes in `current` what it has; a Winsock error, or 0. Nothing is
// written when the socket has it already.
int SetSocketTimeout(SOCKET s, int option, DWORD timeoutMs, DWORD& current);

// The service side of one connection. The socket is blocking; every send and receive is bounded by the socket's own
// time-outs, which the channel sets only when they change, so a transfer costs what a bare one does. A stop of the
// service (or the server making room) sets the stop flag, shuts the socket's receiving side down and cancels its
// transfer from another thread: the operation under way then ends with HRESULT_FROM_WIN32(1), as does every later
// receive; a time-out ends one with WSAETIMEDOUT. Neither the socket nor the flag is owned; both must outlive the
// channel.
class CAgentChannel {
public:
    // Genuine clients send each packet at once; the time-out only frees the thread of a silent or hostile peer.
    static constexpr DWORD kDefaultTimeoutMs = 30000;

    CAgentChannel(SOCKET s, const std::atomic<bool>* stopped, DWORD timeoutMs = kDefaultTimeoutMs,
                  SocketTimeouts current = {});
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
    // Both transfers: the time-out of the whole call, its first piece with the time-out as set.
    template <typename Transfer>
    HRESULT TransferAll(Transfer transfer, int option, DWORD& current, DWORD length, DWORD& done);

    SOCKET m_socket;
    const std::atomic<bool>* m_stopped;
    DWORD m_timeoutMs;
    SocketTimeouts m_socketTimeouts;  // what the socket has
};
