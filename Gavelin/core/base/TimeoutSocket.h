#pragma once
#include <winsock2.h>

#include "ScopedSocket.h"

#include <atomic>
#include <memory>

// The blocking-style TCP socket of the plug-ins: connect, send and receive, each bounded by a time-out in
// milliseconds. Only the connect waits on an event of its own; once connected the socket is blocking again and each
// send and receive is bounded by the socket's own time-outs (SO_SNDTIMEO, SO_RCVTIMEO), so an operation costs what a
// bare one does. An optional cancel event ends any of them with WSAEINTR. Failures return -1 (or FALSE) and leave the
// Winsock error set, as the plain socket functions do.
class CTimeoutSocket {
public:
    CTimeoutSocket();
    virtual ~CTimeoutSocket();
    CTimeoutSocket(CTimeoutSocket&&) noexcept;
    CTimeoutSocket& operator=(CTimeoutSocket&&) noexcept;
    CTimeoutSocket(const CTimeoutSocket&) = delete;
    CTimeoutSocket& operator=(const CTimeoutSocket&) = delete;

    // A new IPv4 TCP socket (a socket held before is closed first).
    BOOL Create();
    void Close();
    SOCKET Get() const { return m_socket.Get(); }
    bool IsValid() const { return m_socket.IsValid(); }

    // Not owned; it must outlive every operation. nullptr waits for the network alone.
    void SetCancelEvent(HANDLE cancelEvent);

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
    class CCancelWatch;

    // Makes a blocking operation end at the cancel event; false (error set) when it fired already.
    bool WatchCancel();
    // Writes SO_SNDTIMEO or SO_RCVTIMEO when it differs from what the socket has; 0 or a Winsock error.
    int SetTimeoutOption(int option, DWORD timeoutMs, DWORD& current);
    // The error to report for a failed transfer: the cancel event's when it fired.
    int TransferError(int error) const;
    // Waits for the connect's network event (and the cancel event); 0 or a Winsock error.
    int WaitForNetwork(HANDLE networkEvent, DWORD timeoutMs) const;
    void ForgetSocketState();

    ScopedSocket m_socket;
    HANDLE m_cancelEvent = nullptr;
    // Declared after the socket: it is gone (its callback finished) before the socket is closed.
    std::unique_ptr<CCancelWatch> m_watch;
    DWORD m_sendTimeoutMs = 0;   // what the socket has; 0: the system's (none)
    DWORD m_receiveTimeoutMs = 0;
};
