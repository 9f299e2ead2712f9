#pragma once
#include <winsock2.h>

#include "ScopedSocket.h"

// The blocking-style TCP socket of the plug-ins: connect, send and receive, each bounded by a time-out in
// milliseconds. Built on event selection, so the socket is non-blocking once the first operation has run. Every wait
// also covers an optional cancel event, which ends it with WSAEINTR. Failures return -1 (or FALSE) and leave the
// Winsock error set, as the plain socket functions do.
class CTimeoutSocket {
public:
    CTimeoutSocket() = default;
    virtual ~CTimeoutSocket() = default;
    CTimeoutSocket(CTimeoutSocket&&) noexcept = default;
    CTimeoutSocket& operator=(CTimeoutSocket&&) noexcept = default;
    CTimeoutSocket(const CTimeoutSocket&) = delete;
    CTimeoutSocket& operator=(const CTimeoutSocket&) = delete;

    // A new IPv4 TCP socket (a socket held before is closed first).
    BOOL Create();
    void Close() { m_socket.Reset(); }
    SOCKET Get() const { return m_socket.Get(); }
    bool IsValid() const { return m_socket.IsValid(); }

    // Not owned; it must outlive every operation. nullptr waits for the network alone.
    void SetCancelEvent(HANDLE cancelEvent) { m_cancelEvent = cancelEvent; }

    // The count that one successful send accepted (a partial send returns the partial count), or -1.
    virtual int Send(const void* data, int length, int flags, DWORD timeoutMs);
    // Bytes received: `length`, or fewer when the peer closed first; -1 on failure. The time-out bounds the whole
    // receive, so a peer that trickles bytes cannot hold the caller longer than that.
    virtual int Receive(void* buffer, int length, int flags, DWORD timeoutMs);
    // A dotted IPv4 address, else a name resolved to its first IPv4 address (WSAHOST_NOT_FOUND when none).
    virtual BOOL Connect(const wchar_t* host, USHORT port, DWORD timeoutMs);

    // 0 or -1. A refused or failed connection attempt is reported as WSAEHOSTDOWN.
    int ConnectWithTimeout(const sockaddr_in& address, DWORD timeoutMs);
    // Binds to a local dotted IPv4 address (null or empty: any) and port 0; other text fails with WSAEINVAL.
    BOOL Bind(const wchar_t* address, UINT unusedPort = 0);

private:
    // Waits for the network event (and the cancel event) until the tick count reaches `deadline`; 0 or a Winsock error.
    int WaitForNetwork(HANDLE networkEvent, ULONGLONG deadline) const;

    ScopedSocket m_socket;
    HANDLE m_cancelEvent = nullptr;
};
