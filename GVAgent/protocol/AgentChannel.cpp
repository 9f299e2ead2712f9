#include "AgentChannel.h"

#include "base/LastError.h"

#include <atomic>

namespace {

constexpr ULONGLONG kNoDeadline = ~0ull;

std::atomic<unsigned long> g_partialReceives{0};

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

} // namespace

CAgentChannel::CAgentChannel(SOCKET s, HANDLE stopEvent, DWORD timeoutMs)
    : m_socket(s), m_stopEvent(stopEvent), m_timeoutMs(timeoutMs), m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

HRESULT CAgentChannel::Complete(OVERLAPPED& overlapped, int started, ULONGLONG deadline, DWORD& transferred)
{
    transferred = 0;
    if (started == SOCKET_ERROR) {
        int error = WSAGetLastError();
        if (error != WSA_IO_PENDING) return HRESULT_FROM_WIN32(error);
    }
    HANDLE handles[2] = {overlapped.hEvent, m_stopEvent};
    DWORD count = m_stopEvent ? 2 : 1;
    DWORD wait = WaitForMultipleObjects(count, handles, FALSE, RemainingMs(deadline));
    if (wait != WAIT_OBJECT_0) {
        HRESULT hr = wait == WAIT_OBJECT_0 + 1 ? HRESULT_FROM_WIN32(ERROR_INVALID_FUNCTION)
                     : wait == WAIT_TIMEOUT   ? HRESULT_FROM_WIN32(WSAETIMEDOUT)
                                              : HResultFromLastError();
        // The operation still writes into the caller's buffer until it is cancelled and has completed.
        CancelIoEx(reinterpret_cast<HANDLE>(m_socket), &overlapped);
        DWORD ignored = 0, flags = 0;
        WSAGetOverlappedResult(m_socket, &overlapped, &ignored, TRUE, &flags);
        return hr;
    }
    DWORD flags = 0;
    if (!WSAGetOverlappedResult(m_socket, &overlapped, &transferred, FALSE, &flags)) {
        return HRESULT_FROM_WIN32(WSAGetLastError());
    }
    return S_OK;
}

unsigned long CAgentChannel::PartialReceiveCount()
{
    return g_partialReceives.load(std::memory_order_relaxed);
}

HRESULT CAgentChannel::SendOverlapped(const void* data, DWORD length, DWORD& transferred)
{
    if (!m_event.IsValid()) return E_OUTOFMEMORY;
    ResetEvent(m_event.Get());
    OVERLAPPED overlapped = {};
    overlapped.hEvent = m_event.Get();
    WSABUF buffer = {length, static_cast<char*>(const_cast<void*>(data))};
    int started = WSASend(m_socket, &buffer, 1, nullptr, 0, &overlapped, nullptr);
    return Complete(overlapped, started, m_deadline != kNoDeadline ? m_deadline : DeadlineAfter(m_timeoutMs),
                    transferred);
}

HRESULT CAgentChannel::ReceiveOverlapped(void* buffer, DWORD length, DWORD& transferred)
{
    if (!m_event.IsValid()) return E_OUTOFMEMORY;
    ResetEvent(m_event.Get());
    OVERLAPPED overlapped = {};
    overlapped.hEvent = m_event.Get();
    WSABUF wsaBuffer = {length, static_cast<char*>(buffer)};
    DWORD flags = 0;
    int started = WSARecv(m_socket, &wsaBuffer, 1, nullptr, &flags, &overlapped, nullptr);
    return Complete(overlapped, started, m_deadline != kNoDeadline ? m_deadline : DeadlineAfter(m_timeoutMs),
                    transferred);
}

HRESULT CAgentChannel::SendAll(const void* data, DWORD length)
{
    m_deadline = DeadlineAfter(m_timeoutMs);
    const char* bytes = static_cast<const char*>(data);
    DWORD total = 0;
    HRESULT hr = S_OK;
    while (total < length) {
        DWORD sent = 0;
        hr = SendOverlapped(bytes + total, length - total, sent);
        if (FAILED(hr)) break;
        if (sent == 0) {
            hr = HRESULT_FROM_WIN32(WSAECONNRESET);
            break;
        }
        total += sent;
    }
    m_deadline = kNoDeadline;
    return hr;
}

HRESULT CAgentChannel::ReceiveAll(void* buffer, DWORD length, DWORD& received)
{
    m_deadline = DeadlineAfter(m_timeoutMs);
    char* bytes = static_cast<char*>(buffer);
    received = 0;
    HRESULT hr = S_OK;
    while (received < length) {
        DWORD n = 0;
        hr = ReceiveOverlapped(bytes + received, length - received, n);
        if (FAILED(hr) || n == 0) break;  // 0 bytes: the peer has closed
        received += n;
        if (received < length) g_partialReceives.fetch_add(1, std::memory_order_relaxed);
    }
    m_deadline = kNoDeadline;
    return hr;
}

HRESULT CAgentChannel::SendPacket(const AgentPacket& packet)
{
    return SendAll(&packet, sizeof(packet));
}

HRESULT CAgentChannel::ReceivePacket(AgentPacket& packet, DWORD expectedType)
{
    DWORD received = 0;
    HRESULT hr = ReceiveAll(&packet, sizeof(packet), received);
    if (FAILED(hr)) return hr;
    return CheckAgentPacket(packet, received, expectedType);
}
