/*
 * Loopback TCP and UDP helpers for tests that talk to the agent over real sockets. Listeners bind
 * to port 0 so the system picks a free port, which Port() reports. CScriptedPeer accepts one
 * connection on its own listener in a background thread and runs a test-supplied script on it. The
 * free functions send and receive with timeouts, wait for a peer to close, or poll the channel's
 * partial-receive counter.
 */
#include "LoopbackPeer.h"

#include "protocol/AgentChannel.h"

namespace {

sockaddr_in LoopbackAddress(USHORT port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

USHORT BoundPort(SOCKET s)
{
    sockaddr_in bound = {};
    int length = sizeof(bound);
    // The result is not checked; on failure the zeroed address gives port 0.
    getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length);
    return ntohs(bound.sin_port);
}

} // namespace

bool WaitReadable(SOCKET s, DWORD timeoutMs)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    // Splits milliseconds into seconds and microseconds: 1500 ms gives {1, 500000}.
    timeval timeout = {static_cast<long>(timeoutMs / 1000), static_cast<long>((timeoutMs % 1000) * 1000)};
    // Winsock ignores the first argument; 1 means this one socket became readable before the
    // timeout.
    return select(0, &readable, nullptr, nullptr, &timeout) == 1;
}

ScopedSocket ConnectLoopback(USHORT port)
{
    ScopedSocket s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!s.IsValid()) return s;
    sockaddr_in address = LoopbackAddress(port);
    // A failed connect returns an invalid socket rather than a half-set-up one.
    if (connect(s.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) s.Reset();
    return s;
}

bool SendBytes(SOCKET s, const void* data, int length)
{
    const char* bytes = static_cast<const char*>(data);
    int total = 0;
    // send can accept fewer bytes than asked, so the loop continues until all are sent or an error
    // occurs.
    while (total < length) {
        int n = send(s, bytes + total, length - total, 0);
        if (n == SOCKET_ERROR) return false;
        total += n;
    }
    return true;
}

int ReceiveBytes(SOCKET s, void* buffer, int length, DWORD timeoutMs)
{
    char* bytes = static_cast<char*>(buffer);
    // One deadline for the whole read, not per recv, so many small arrivals cannot stretch the
    // wait.
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    int total = 0;
    while (total < length) {
        ULONGLONG now = GetTickCount64();
        // On timeout or error, the bytes already received are returned; -1 only when nothing
        // arrived.
        if (now >= deadline || !WaitReadable(s, static_cast<DWORD>(deadline - now))) return total ? total : -1;
        int n = recv(s, bytes + total, length - total, 0);
        // The peer closed; the count so far is returned, so 0 means closed with no data, unlike
        // -1.
        if (n == 0) break;
        if (n == SOCKET_ERROR) return total ? total : -1;
        total += n;
    }
    return total;
}

bool WaitForClose(SOCKET s, DWORD timeoutMs)
{
    if (!WaitReadable(s, timeoutMs)) return false;
    char byte;
    int n = recv(s, &byte, 1, 0);
    // Data arriving instead counts as not closed, and its first byte is consumed.
    return n == 0 || n == SOCKET_ERROR;
}

bool WaitForPartialReceive(unsigned long seen, DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (CAgentChannel::PartialReceiveCount() <= seen) {
        if (GetTickCount64() >= deadline) return false;
        // Polls every 5 ms until the counter passes seen.
        Sleep(5);
    }
    return true;
}

USHORT FindFreeTcpPort()
{
    CLoopbackListener listener;
    // The listener closes on return, so the port is free again but not reserved for the caller.
    return listener.Port();
}

CLoopbackListener::CLoopbackListener() : m_socket(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP))
{
    sockaddr_in address = LoopbackAddress(0);
    if (bind(m_socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_socket.Get(), SOMAXCONN) != 0) {
        m_socket.Reset();
        return;
    }
    m_port = BoundPort(m_socket.Get());
}

ScopedSocket CLoopbackListener::Accept(DWORD timeoutMs)
{
    if (!m_socket.IsValid() || !WaitReadable(m_socket.Get(), timeoutMs)) return ScopedSocket();
    return ScopedSocket(accept(m_socket.Get(), nullptr, nullptr));
}

CScriptedPeer::CScriptedPeer(std::function<void(SOCKET)> script, DWORD acceptTimeoutMs)
{
    // Accepts at most one connection. If none arrives within acceptTimeoutMs, the script never
    // runs, and the connection closes when the script returns.
    m_thread = std::thread([this, script = std::move(script), acceptTimeoutMs] {
        ScopedSocket connection = m_listener.Accept(acceptTimeoutMs);
        if (connection.IsValid()) script(connection.Get());
    });
}

CScriptedPeer::~CScriptedPeer()
{
    // Blocks until the accept times out or the script finishes.
    Join();
}

void CScriptedPeer::Join()
{
    if (m_thread.joinable()) m_thread.join();
}

CLoopbackDatagramListener::CLoopbackDatagramListener() : m_socket(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP))
{
    // Room for a burst: the tests read the datagrams after the senders are done.
    int size = 4 * 1024 * 1024;
    // The result is not checked; a smaller buffer only risks dropped datagrams.
    setsockopt(m_socket.Get(), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof(size));
    sockaddr_in address = LoopbackAddress(0);
    if (bind(m_socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        m_socket.Reset();
        return;
    }
    m_port = BoundPort(m_socket.Get());
}

int CLoopbackDatagramListener::Receive(void* buffer, int length, DWORD timeoutMs, sockaddr_in* sender)
{
    if (!m_socket.IsValid() || !WaitReadable(m_socket.Get(), timeoutMs)) return -1;
    sockaddr_in from = {};
    int fromLength = sizeof(from);
    // Returns -1 on timeout. Otherwise it returns recvfrom's own result, which can be
    // SOCKET_ERROR.
    int n = recvfrom(m_socket.Get(), static_cast<char*>(buffer), length, 0, reinterpret_cast<sockaddr*>(&from),
                     &fromLength);
    if (sender) *sender = from;
    return n;
}
