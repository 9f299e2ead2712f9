#pragma once
// Plain sockets on 127.0.0.1 for tests that play the other side of a connection, well-behaved or hostile.

#include <winsock2.h>

#include "base/ScopedSocket.h"

#include <functional>
#include <thread>

// A blocking connection to 127.0.0.1:port; invalid on failure.
ScopedSocket ConnectLoopback(USHORT port);
// All bytes, or false.
bool SendBytes(SOCKET s, const void* data, int length);
// Until `length` bytes, the peer's close or the time-out: the count received, or -1 on a socket error or time-out
// before anything else happened.
int ReceiveBytes(SOCKET s, void* buffer, int length, DWORD timeoutMs);
// True when the socket has something to read (or a listening socket a connection) within the time-out.
bool WaitReadable(SOCKET s, DWORD timeoutMs);
// True when the peer closes (or resets) the connection within the time-out without sending anything more.
bool WaitForClose(SOCKET s, DWORD timeoutMs);
// Waits up to the time-out until the service's channels have received part of a packet once more than `seen`, i.e.
// until the first piece of a packet sent in pieces has been taken on its own.
bool WaitForPartialReceive(unsigned long seen, DWORD timeoutMs);
// A port that was free a moment ago (for programs that read their port from settings).
USHORT FindFreeTcpPort();

// A listening socket on 127.0.0.1 with a port chosen by the system.
class CLoopbackListener {
public:
    CLoopbackListener();
    USHORT Port() const { return m_port; }
    // Invalid when nobody connected within the time-out.
    ScopedSocket Accept(DWORD timeoutMs);

private:
    ScopedSocket m_socket;
    USHORT m_port = 0;
};

// A peer that accepts one connection and runs a script on it on a thread of its own.
class CScriptedPeer {
public:
    explicit CScriptedPeer(std::function<void(SOCKET)> script, DWORD acceptTimeoutMs = 10000);
    ~CScriptedPeer();
    CScriptedPeer(const CScriptedPeer&) = delete;
    CScriptedPeer& operator=(const CScriptedPeer&) = delete;

    USHORT Port() const { return m_listener.Port(); }
    // Waits for the script to end.
    void Join();

private:
    CLoopbackListener m_listener;
    std::thread m_thread;
};

// A UDP socket on 127.0.0.1 that receives datagrams (the relay's broadcasts in tests).
class CLoopbackDatagramListener {
public:
    CLoopbackDatagramListener();
    USHORT Port() const { return m_port; }
    // The datagram's size, or -1 when none arrived within the time-out; `sender` gets the address it came from.
    int Receive(void* buffer, int length, DWORD timeoutMs, sockaddr_in* sender = nullptr);

private:
    ScopedSocket m_socket;
    USHORT m_port = 0;
};
