#include "TimeoutSocket.h"

#include "ScopedHandle.h"
#include "Text.h"

#include <ws2tcpip.h>

namespace {

// Event selection for the length of the connect. Clearing it leaves the socket non-blocking; the connect makes it
// blocking again once it is through.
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

// A wait registered with the system's thread pool; unregistering waits for a callback under way.
void UnregisterWaitAndDrain(HANDLE wait)
{
    UnregisterWaitEx(wait, INVALID_HANDLE_VALUE);
}
using ScopedWaitRegistration = ScopedObject<NullHandleTraits<HANDLE, UnregisterWaitAndDrain>>;

constexpr ULONGLONG kNoDeadline = ~0ull;

ULONGLONG DeadlineAfter(DWORD timeoutMs)
{
    return timeoutMs == INFINITE ? kNoDeadline : GetTickCount64() + timeoutMs;
}

DWORD RemainingMs(ULONGLONG deadline)
{
    if (deadline == kNoDeadline) return INFINITE;
    ULONGLONG now = GetTickCount64();
    return deadline > now ? static_cast<DWORD>(deadline - now) : 0;
}

// Sets the Winsock error after every helper object has gone: clearing a selection may overwrite it.
int Fail(int error)
{
    WSASetLastError(error);
    return SOCKET_ERROR;
}

} // namespace

// Ends the blocking transfers of one socket when the cancel event fires. The flag tells the failed transfer why it
// failed; the shutdown makes a transfer that starts after the callback fail at once, and the cancellation ends the
// one under way (a shutdown alone does not wake a blocked receive on every stack).
class CTimeoutSocket::CCancelWatch {
public:
    explicit CCancelWatch(SOCKET s) : m_socket(s) {}
    CCancelWatch(const CCancelWatch&) = delete;
    CCancelWatch& operator=(const CCancelWatch&) = delete;

    // 0 or the error of the registration.
    int Start(HANDLE cancelEvent)
    {
        HANDLE wait = nullptr;
        if (!RegisterWaitForSingleObject(&wait, cancelEvent, Fired, this, INFINITE,
                                         WT_EXECUTEONLYONCE | WT_EXECUTEINWAITTHREAD)) {
            return static_cast<int>(GetLastError());
        }
        m_wait.Reset(wait);
        return 0;
    }
    bool HasFired() const { return m_fired.load(); }

private:
    static void CALLBACK Fired(void* context, BOOLEAN)
    {
        auto* watch = static_cast<CCancelWatch*>(context);
        watch->m_fired = true;
        shutdown(watch->m_socket, SD_BOTH);
        CancelIoEx(reinterpret_cast<HANDLE>(watch->m_socket), nullptr);
    }

    SOCKET m_socket;
    std::atomic<bool> m_fired{false};
    ScopedWaitRegistration m_wait;
};

CTimeoutSocket::CTimeoutSocket() = default;

CTimeoutSocket::~CTimeoutSocket()
{
    m_watch.reset();
}

CTimeoutSocket::CTimeoutSocket(CTimeoutSocket&& other) noexcept
    : m_socket(std::move(other.m_socket)), m_cancelEvent(other.m_cancelEvent), m_watch(std::move(other.m_watch)),
      m_sendTimeoutMs(other.m_sendTimeoutMs),
      m_receiveTimeoutMs(other.m_receiveTimeoutMs)
{
    other.ForgetSocketState();
}

CTimeoutSocket& CTimeoutSocket::operator=(CTimeoutSocket&& other) noexcept
{
    if (this == &other) return *this;
    m_watch.reset();  // before the socket it watches goes
    m_socket = std::move(other.m_socket);
    m_cancelEvent = other.m_cancelEvent;
    m_watch = std::move(other.m_watch);
    m_sendTimeoutMs = other.m_sendTimeoutMs;
    m_receiveTimeoutMs = other.m_receiveTimeoutMs;
    other.ForgetSocketState();
    return *this;
}

void CTimeoutSocket::ForgetSocketState()
{
    m_watch.reset();
    m_sendTimeoutMs = 0;
    m_receiveTimeoutMs = 0;
}

BOOL CTimeoutSocket::Create()
{
    ForgetSocketState();
    m_socket.Reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    return m_socket.IsValid();
}

void CTimeoutSocket::Close()
{
    ForgetSocketState();
    m_socket.Reset();
}

void CTimeoutSocket::SetCancelEvent(HANDLE cancelEvent)
{
    if (cancelEvent == m_cancelEvent) return;
    m_watch.reset();
    m_cancelEvent = cancelEvent;
}

bool CTimeoutSocket::WatchCancel()
{
    if (!m_cancelEvent) return true;
    if (!m_watch) {
        auto watch = std::make_unique<CCancelWatch>(m_socket.Get());
        if (int error = watch->Start(m_cancelEvent)) {
            Fail(error);
            return false;
        }
        m_watch = std::move(watch);
    }
    if (m_watch->HasFired()) {
        Fail(WSAEINTR);
        return false;
    }
    return true;
}

int CTimeoutSocket::TransferError(int error) const
{
    return m_watch && m_watch->HasFired() ? WSAEINTR : error;
}

int CTimeoutSocket::SetTimeoutOption(int option, DWORD timeoutMs, DWORD& current)
{
    // 0 means "no time-out" to the socket; a time-out of 0 ms is the shortest the socket knows.
    DWORD value = timeoutMs == INFINITE ? 0 : (timeoutMs == 0 ? 1 : timeoutMs);
    if (value == current) return 0;
    if (setsockopt(m_socket.Get(), SOL_SOCKET, option, reinterpret_cast<const char*>(&value), sizeof(value)) != 0) {
        return WSAGetLastError();
    }
    current = value;
    return 0;
}

int CTimeoutSocket::WaitForNetwork(HANDLE networkEvent, DWORD timeoutMs) const
{
    HANDLE handles[2] = {networkEvent, m_cancelEvent};
    DWORD count = m_cancelEvent ? 2 : 1;
    DWORD wait = WaitForMultipleObjects(count, handles, FALSE, timeoutMs);
    if (wait == WAIT_OBJECT_0) return 0;
    if (wait == WAIT_OBJECT_0 + 1) return WSAEINTR;
    if (wait == WAIT_TIMEOUT) return WSAETIMEDOUT;
    DWORD error = GetLastError();
    return error ? static_cast<int>(error) : WSAEINVAL;
}

int CTimeoutSocket::Send(const void* data, int length, int flags, DWORD timeoutMs)
{
    if (!WatchCancel()) return SOCKET_ERROR;
    if (int error = SetTimeoutOption(SO_SNDTIMEO, timeoutMs, m_sendTimeoutMs)) return Fail(TransferError(error));
    int sent = send(m_socket.Get(), static_cast<const char*>(data), length, flags);
    if (sent == SOCKET_ERROR) return Fail(TransferError(WSAGetLastError()));
    return sent;
}

int CTimeoutSocket::Receive(void* buffer, int length, int flags, DWORD timeoutMs)
{
    if (!WatchCancel()) return SOCKET_ERROR;
    ULONGLONG deadline = DeadlineAfter(timeoutMs);
    char* bytes = static_cast<char*>(buffer);
    int total = 0;
    while (total < length) {
        // The first receive takes the whole time-out, which the socket keeps from one call to the next; only a
        // packet that came in pieces pays for setting what is left of it.
        DWORD waitMs = timeoutMs;
        if (total > 0) {
            waitMs = RemainingMs(deadline);
            if (waitMs == 0) return Fail(TransferError(WSAETIMEDOUT));
        }
        if (int error = SetTimeoutOption(SO_RCVTIMEO, waitMs, m_receiveTimeoutMs)) return Fail(TransferError(error));
        int n = recv(m_socket.Get(), bytes + total, length - total, flags);
        if (n > 0) {
            total += n;
            continue;
        }
        if (n == 0) {
            if (m_watch && m_watch->HasFired()) return Fail(WSAEINTR);
            break;  // the peer closed: what has arrived is the answer
        }
        return Fail(TransferError(WSAGetLastError()));
    }
    return total;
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
        if (connect(m_socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            error = WSAGetLastError();
        }
        if (error == WSAEWOULDBLOCK) {
            error = WaitForNetwork(select.Event(), timeoutMs);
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
    if (error) return Fail(error);
    // The selection is cleared: sends and receives block again, bounded by the socket's time-outs.
    u_long nonBlocking = 0;
    if (ioctlsocket(m_socket.Get(), FIONBIO, &nonBlocking) != 0) return Fail(WSAGetLastError());
    return 0;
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
