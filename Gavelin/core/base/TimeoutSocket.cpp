#include "TimeoutSocket.h"

#include "ScopedHandle.h"
#include "Text.h"

#include <ws2tcpip.h>

namespace {

// Event selection for the length of one operation. Clearing it leaves the socket non-blocking; every operation of
// this class copes with that.
class ScopedEventSelect {
public:
    ScopedEventSelect(SOCKET s, long events) : m_socket(s), m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        if (!m_event.IsValid()) {
            m_error = static_cast<int>(GetLastError());
            return;
        }
        if (WSAEventSelect(m_socket, m_event.Get(), events) != 0) {
            m_error = WSAGetLastError();
            m_event.Reset();
        }
    }
    ~ScopedEventSelect()
    {
        if (m_event.IsValid()) WSAEventSelect(m_socket, nullptr, 0);
    }
    ScopedEventSelect(const ScopedEventSelect&) = delete;
    ScopedEventSelect& operator=(const ScopedEventSelect&) = delete;

    int Error() const { return m_error; }
    HANDLE Event() const { return m_event.Get(); }

private:
    SOCKET m_socket;
    ScopedHandle m_event;
    int m_error = 0;
};

ULONGLONG DeadlineAfter(DWORD timeoutMs)
{
    if (timeoutMs == INFINITE) return ~0ull;
    return GetTickCount64() + timeoutMs;
}

// Sets the Winsock error after every helper object has gone: clearing a selection may overwrite it.
int Fail(int error)
{
    WSASetLastError(error);
    return SOCKET_ERROR;
}

} // namespace

BOOL CTimeoutSocket::Create()
{
    m_socket.Reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    return m_socket.IsValid();
}

int CTimeoutSocket::WaitForNetwork(HANDLE networkEvent, ULONGLONG deadline) const
{
    DWORD timeout = INFINITE;
    if (deadline != ~0ull) {
        ULONGLONG now = GetTickCount64();
        timeout = deadline > now ? static_cast<DWORD>(deadline - now) : 0;
    }
    HANDLE handles[2] = {networkEvent, m_cancelEvent};
    DWORD count = m_cancelEvent ? 2 : 1;
    DWORD wait = WaitForMultipleObjects(count, handles, FALSE, timeout);
    if (wait == WAIT_OBJECT_0) return 0;
    if (wait == WAIT_OBJECT_0 + 1) return WSAEINTR;
    if (wait == WAIT_TIMEOUT) return WSAETIMEDOUT;
    DWORD error = GetLastError();
    return error ? static_cast<int>(error) : WSAEINVAL;
}

int CTimeoutSocket::Send(const void* data, int length, int flags, DWORD timeoutMs)
{
    int error = 0;
    int sent = SOCKET_ERROR;
    {
        ScopedEventSelect select(m_socket.Get(), FD_WRITE);
        if (select.Error()) return Fail(select.Error());
        ULONGLONG deadline = DeadlineAfter(timeoutMs);
        for (;;) {
            // Reset before the call: a send that would block re-arms FD_WRITE, so no signal is lost.
            ResetEvent(select.Event());
            sent = send(m_socket.Get(), static_cast<const char*>(data), length, flags);
            if (sent != SOCKET_ERROR) break;
            error = WSAGetLastError();
            if (error != WSAEWOULDBLOCK) break;
            error = WaitForNetwork(select.Event(), deadline);
            if (error) break;
        }
    }
    return sent != SOCKET_ERROR ? sent : Fail(error);
}

int CTimeoutSocket::Receive(void* buffer, int length, int flags, DWORD timeoutMs)
{
    int error = 0;
    int total = 0;
    {
        ScopedEventSelect select(m_socket.Get(), FD_READ | FD_CLOSE);
        if (select.Error()) return Fail(select.Error());
        ULONGLONG deadline = DeadlineAfter(timeoutMs);
        char* bytes = static_cast<char*>(buffer);
        while (total < length) {
            ResetEvent(select.Event());
            int n = recv(m_socket.Get(), bytes + total, length - total, flags);
            if (n > 0) {
                total += n;
                continue;
            }
            if (n == 0) break;  // the peer closed: what has arrived is the answer
            error = WSAGetLastError();
            if (error != WSAEWOULDBLOCK) break;
            error = WaitForNetwork(select.Event(), deadline);
            if (error) break;
        }
    }
    return error ? Fail(error) : total;
}

BOOL CTimeoutSocket::Connect(const wchar_t* host, USHORT port, DWORD timeoutMs)
{
    std::string name = ToCodePage(host ? host : L"", CP_THREAD_ACP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, name.c_str(), &address.sin_addr) != 1) {
        // An empty name would resolve to this machine on some stacks; it names no host.
        if (name.empty()) {
            Fail(WSAHOST_NOT_FOUND);
            return FALSE;
        }
        addrinfo hints = {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) {
            if (found) freeaddrinfo(found);
            Fail(WSAHOST_NOT_FOUND);
            return FALSE;
        }
        address.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    return ConnectWithTimeout(address, timeoutMs) == 0;
}

int CTimeoutSocket::ConnectWithTimeout(const sockaddr_in& address, DWORD timeoutMs)
{
    int error = 0;
    {
        ScopedEventSelect select(m_socket.Get(), FD_CONNECT);
        if (select.Error()) return Fail(select.Error());
        if (connect(m_socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return 0;
        error = WSAGetLastError();
        if (error == WSAEWOULDBLOCK) {
            error = WaitForNetwork(select.Event(), DeadlineAfter(timeoutMs));
            if (!error) {
                WSANETWORKEVENTS events = {};
                if (WSAEnumNetworkEvents(m_socket.Get(), select.Event(), &events) != 0) {
                    error = WSAGetLastError();
                } else if ((events.lNetworkEvents & FD_CONNECT) && events.iErrorCode[FD_CONNECT_BIT] != 0) {
                    // Callers and their messages know a failed attempt only as "host down".
                    error = WSAEHOSTDOWN;
                }
            }
        }
    }
    return error ? Fail(error) : 0;
}

BOOL CTimeoutSocket::Bind(const wchar_t* address, UINT)
{
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (address && *address) {
        std::string text = ToCodePage(address, CP_THREAD_ACP);
        if (inet_pton(AF_INET, text.c_str(), &local.sin_addr) != 1) {
            Fail(WSAEINVAL);
            return FALSE;
        }
    }
    return bind(m_socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof(local)) == 0;
}
