#pragma once
#include <winsock2.h>

#include "ScopedSocket.h"

// The blocking-style TCP socket of the plug-ins: connect, send and receive, each bounded by a time-out in
// milliseconds. Each operation is an overlapped one that the calling thread waits for, on one event that the thread
// keeps for all its sockets, together with the optional cancel event: so an operation costs what a bare blocking one
// does, and neither a time-out nor a cancellation needs a socket option, a selection or a helper thread. An operation
// that runs out of time or is cancelled is cancelled itself and drained before it returns. Failures return -1 (or
// FALSE) and leave the Winsock error set, as the plain socket functions do.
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

    // Not owned; it must outlive every operation. nullptr waits for the network alone. Once it has ended an
    // operation (WSAEINTR), every later one of the socket fails the same way, until another event is set.
    void SetCancelEvent(HANDLE cancelEvent);

    // The count that one successful send accepted (a send cut short by its time-out returns what went out, when
    // anything did), or -1.
    virtual int Send(const void* data, int length, int flags, DWORD timeoutMs);
    // Bytes received: `length`, or fewer when the peer closed first; -1 on failure. The time-out bounds the whole
    // receive, so a peer that trickles bytes cannot hold the caller longer than that.
    virtual int Receive(void* buffer, int length, int flags, DWORD timeoutMs);
    // A dotted IPv4 address, else a name resolved to its first IPv4 address (WSAHOST_NOT_FOUND when none).
    virtual BOOL Connect(const wchar_t* host, USHORT port, DWORD timeoutMs);

    // 0 or -1. A refused or failed connection attempt is reported as WSAEHOSTDOWN, the time-out as WSAETIMEDOUT.
    int ConnectWithTimeout(const sockaddr_in& address, DWORD timeoutMs);
    // Binds to a local dotted IPv4 address (null or empty: any) and port 0; other text fails with WSAEINVAL.
    BOOL Bind(const wchar_t* address, UINT unusedPort = 0);

private:
    enum class Operation { Connect, Send, Receive };

    // Starts one overlapped operation and waits for it up to the time-out; the bytes it moved (0 for a connect), or
    // -1 with the Winsock error set.
    int Run(Operation operation, char* bytes, int length, int flags, const sockaddr_in* address, DWORD timeoutMs);
    // 0, or the error of starting the operation (WSA_IO_PENDING while it runs).
    int Start(Operation operation, WSABUF& buffer, DWORD& flags, const sockaddr_in* address,
              OVERLAPPED& overlapped);
    // Ends an operation that is still under way and waits until the system has let go of its buffer and
    // OVERLAPPED; true when it completed successfully all the same (`transferred` then holds its count).
    bool CancelAndDrain(OVERLAPPED& overlapped, DWORD& transferred);
    int BindAny();
    void ForgetSocketState();

    ScopedSocket m_socket;
    HANDLE m_cancelEvent = nullptr;
    bool m_cancelled = false;
    bool m_bound = false;
};
