#include "TimeoutSocket.h"

#include "OverlappedWait.h"
#include "Text.h"

#include <mswsock.h>
#include <ws2tcpip.h>

#include <atomic>

namespace {

int Fail(int error)
{
    WSASetLastError(error);
    return SOCKET_ERROR;
}

// The connect that can be waited for and cancelled. Looked up once per process: its module is pinned, so that the
// address stays good when the last Winsock user cleans up and a later one starts Winsock again.
LPFN_CONNECTEX ConnectExFunction(SOCKET s, int& error)
{
    static std::atomic<LPFN_CONNECTEX> cached{nullptr};
    LPFN_CONNECTEX function = cached.load();
    if (function) return function;
    GUID id = WSAID_CONNECTEX;
    DWORD bytes = 0;
    if (WSAIoctl(s, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof(id), &function, sizeof(function), &bytes,
                 nullptr, nullptr) != 0 ||
        !function) {
        error = function ? WSAGetLastError() : WSAEOPNOTSUPP;
        return nullptr;
    }
    HMODULE module = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(function), &module)) {
        cached = function;
    }
    return function;
}

// The event that the calling thread's socket operations wait on, made with its first one and closed when the thread
// ends (or when the module that holds this code is unloaded, which frees the slot and closes every thread's event):
// a thread that makes socket after socket pays for it once. A thread runs one operation at a time, each ends before
// the next starts, and starting one resets the event.
class CThreadIoEvent {
public:
    static HANDLE Get()
    {
        static CThreadIoEvent slot;
        if (slot.m_index == FLS_OUT_OF_INDEXES) {
            SetLastError(ERROR_NO_SYSTEM_RESOURCES);
            return nullptr;
        }
        HANDLE event = FlsGetValue(slot.m_index);
        if (event) return event;
        event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!event) return nullptr;
        if (!FlsSetValue(slot.m_index, event)) {
            DWORD error = GetLastError();
            CloseHandle(event);
            SetLastError(error);
            return nullptr;
        }
        return event;
    }

private:
    CThreadIoEvent() : m_index(FlsAlloc(Close)) {}
    ~CThreadIoEvent()
    {
        if (m_index != FLS_OUT_OF_INDEXES) FlsFree(m_index);
    }
    static void NTAPI Close(void* event)
    {
        if (event) CloseHandle(event);
    }

    DWORD m_index;
};

} // namespace

CTimeoutSocket::CTimeoutSocket() = default;

CTimeoutSocket::~CTimeoutSocket() = default;

CTimeoutSocket::CTimeoutSocket(CTimeoutSocket&& other) noexcept
    : m_socket(std::move(other.m_socket)), m_cancelEvent(other.m_cancelEvent), m_cancelled(other.m_cancelled),
      m_bound(other.m_bound)
{
    other.ForgetSocketState();
}

CTimeoutSocket& CTimeoutSocket::operator=(CTimeoutSocket&& other) noexcept
{
    if (this == &other) return *this;
    m_socket = std::move(other.m_socket);
    m_cancelEvent = other.m_cancelEvent;
    m_cancelled = other.m_cancelled;
    m_bound = other.m_bound;
    other.ForgetSocketState();
    return *this;
}

void CTimeoutSocket::ForgetSocketState()
{
    m_cancelled = false;
    m_bound = false;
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
    m_cancelEvent = cancelEvent;
    m_cancelled = false;
}

int CTimeoutSocket::Start(Operation operation, WSABUF& buffer, DWORD& flags, const sockaddr_in* address,
                          OVERLAPPED& overlapped)
{
    SOCKET s = m_socket.Get();
    DWORD transferred = 0;
    switch (operation) {
    case Operation::Connect: {
        int error = 0;
        LPFN_CONNECTEX connectEx = ConnectExFunction(s, error);
        if (!connectEx) return error;
        if (connectEx(s, reinterpret_cast<const sockaddr*>(address), sizeof(*address), nullptr, 0, nullptr,
                      &overlapped)) {
            return 0;
        }
        return WSAGetLastError();
    }
    case Operation::Send:
        return WSASend(s, &buffer, 1, &transferred, flags, &overlapped, nullptr) == 0 ? 0 : WSAGetLastError();
    case Operation::Receive:
        return WSARecv(s, &buffer, 1, &transferred, &flags, &overlapped, nullptr) == 0 ? 0 : WSAGetLastError();
    }
    return WSAEINVAL;
}

bool CTimeoutSocket::CancelAndDrain(OVERLAPPED& overlapped, DWORD& transferred)
{
    CancelOverlapped(reinterpret_cast<HANDLE>(m_socket.Get()), overlapped);
    DWORD flags = 0;
    transferred = 0;
    return WSAGetOverlappedResult(m_socket.Get(), &overlapped, &transferred, FALSE, &flags) != FALSE;
}

int CTimeoutSocket::Run(Operation operation, char* bytes, int length, int flags, const sockaddr_in* address,
                        DWORD timeoutMs)
{
    if (m_cancelled) return Fail(WSAEINTR);
    if (length < 0) return Fail(WSAEINVAL);
    HANDLE ioEvent = CThreadIoEvent::Get();
    if (!ioEvent) return Fail(static_cast<int>(GetLastError()));
    WSABUF buffer = {static_cast<ULONG>(length), bytes};
    DWORD ioFlags = static_cast<DWORD>(flags);
    OVERLAPPED overlapped = {};
    overlapped.hEvent = ioEvent;  // starting the operation resets it
    int error = Start(operation, buffer, ioFlags, address, overlapped);
    if (error && error != WSA_IO_PENDING) return Fail(error);

    DWORD transferred = 0;
    bool completed = true;
    if (error == WSA_IO_PENDING) {
        // The network first: an operation that has completed counts, even with the cancel event set.
        HANDLE handles[2] = {ioEvent, m_cancelEvent};
        DWORD wait = WaitForOverlapped(overlapped, handles, m_cancelEvent ? 2 : 1, timeoutMs);
        if (wait != WAIT_OBJECT_0) {
            int waitError = WSAEINVAL;
            if (wait == WAIT_OBJECT_0 + 1) {
                waitError = WSAEINTR;
            } else if (wait == WAIT_TIMEOUT) {
                waitError = WSAETIMEDOUT;
            } else if (DWORD lastError = GetLastError()) {
                waitError = static_cast<int>(lastError);
            }
            completed = CancelAndDrain(overlapped, transferred);
            if (waitError == WSAEINTR) {
                // Whatever the operation did, the caller has been told to stop; so has every later operation.
                m_cancelled = true;
                return Fail(WSAEINTR);
            }
            // A send cut short reports what went out; an operation that completed as its time ran out stands.
            if (!completed && !(operation == Operation::Send && transferred > 0)) return Fail(waitError);
        }
    }
    if (completed && !WSAGetOverlappedResult(m_socket.Get(), &overlapped, &transferred, FALSE, &ioFlags)) {
        error = WSAGetLastError();
        // Callers and their messages know a failed attempt only as "host down".
        return Fail(operation == Operation::Connect ? WSAEHOSTDOWN : error);
    }
    if (operation == Operation::Connect &&
        setsockopt(m_socket.Get(), SOL_SOCKET, SO_UPDATE_CONNECT_CONTEXT, nullptr, 0) != 0) {
        // Without it the socket does not take on the state of a connected one (shutdown, the peer's address).
        return Fail(WSAGetLastError());
    }
    return static_cast<int>(transferred);
}

int CTimeoutSocket::Send(const void* data, int length, int flags, DWORD timeoutMs)
{
    return Run(Operation::Send, static_cast<char*>(const_cast<void*>(data)), length, flags, nullptr, timeoutMs);
}

int CTimeoutSocket::Receive(void* buffer, int length, int flags, DWORD timeoutMs)
{
    ULONGLONG deadline = DeadlineAfter(timeoutMs);
    char* bytes = static_cast<char*>(buffer);
    int total = 0;
    while (total < length) {
        // What has arrived is taken even when no time is left; only a wait runs out.
        DWORD waitMs = total == 0 ? timeoutMs : RemainingMs(deadline);
        int n = Run(Operation::Receive, bytes + total, length - total, flags, nullptr, waitMs);
        if (n == SOCKET_ERROR) return SOCKET_ERROR;
        if (n == 0) break;  // the peer closed: what has arrived is the answer
        total += n;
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
    // The overlapped connect wants a bound socket.
    if (!m_bound) {
        if (int error = BindAny()) return Fail(error);
    }
    return Run(Operation::Connect, nullptr, 0, 0, &address, timeoutMs) == SOCKET_ERROR ? SOCKET_ERROR : 0;
}

int CTimeoutSocket::BindAny()
{
    return Bind(nullptr) ? 0 : WSAGetLastError();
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
    if (bind(m_socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) return FALSE;
    m_bound = true;
    return TRUE;
}
