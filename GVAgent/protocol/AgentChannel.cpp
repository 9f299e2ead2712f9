#include "AgentChannel.h"

#include "base/OverlappedWait.h"

namespace {

std::atomic<unsigned long> g_partialReceives{0};

} // namespace

int SetSocketTimeout(SOCKET s, int option, DWORD timeoutMs, DWORD& current)
{
    // 0 means "no time-out" to the socket; a time-out of 0 ms is the shortest the socket knows.
    DWORD value = timeoutMs == INFINITE ? 0 : (timeoutMs == 0 ? 1 : timeoutMs);
    if (value == current) return 0;
    if (setsockopt(s, SOL_SOCKET, option, reinterpret_cast<const char*>(&value), sizeof(value)) != 0) {
        return WSAGetLastError();
    }
    current = value;
    return 0;
}

CAgentChannel::CAgentChannel(SOCKET s, const std::atomic<bool>* stopped, DWORD timeoutMs, SocketTimeouts current,
                             HANDLE receiveEvent)
    : m_socket(s), m_stopped(stopped), m_timeoutMs(timeoutMs), m_socketTimeouts(current),
      m_receiveEvent(receiveEvent)
{
}

unsigned long CAgentChannel::PartialReceiveCount()
{
    return g_partialReceives.load(std::memory_order_relaxed);
}

HRESULT CAgentChannel::TransferFailure(int error) const
{
    return Stopped() ? HRESULT_FROM_WIN32(ERROR_INVALID_FUNCTION) : HRESULT_FROM_WIN32(error);
}

HRESULT CAgentChannel::SendAll(const void* data, DWORD length)
{
    // No check of the stop flag here: a send that the socket takes at once still goes out after a stop, as the
    // result of a command that was running does.
    const char* bytes = static_cast<const char*>(data);
    ULONGLONG deadline = DeadlineAfter(m_timeoutMs);
    DWORD sent = 0;
    while (sent < length) {
        // The first piece takes the whole time-out, which the socket keeps from one call to the next; only a packet
        // that goes out in pieces pays for setting what is left of it.
        DWORD waitMs = m_timeoutMs;
        if (sent > 0) {
            waitMs = RemainingMs(deadline);
            if (waitMs == 0) return HRESULT_FROM_WIN32(WSAETIMEDOUT);
        }
        if (int error = SetSocketTimeout(m_socket, SO_SNDTIMEO, waitMs, m_socketTimeouts.sendMs)) {
            return TransferFailure(error);
        }
        int n = send(m_socket, bytes + sent, static_cast<int>(length - sent), 0);
        if (n == SOCKET_ERROR) return TransferFailure(WSAGetLastError());
        if (n == 0) return Stopped() ? HRESULT_FROM_WIN32(ERROR_INVALID_FUNCTION) : HRESULT_FROM_WIN32(WSAECONNRESET);
        sent += static_cast<DWORD>(n);
    }
    return S_OK;
}

HANDLE CAgentChannel::ReceiveEvent()
{
    if (!m_receiveEvent) {
        m_ownEvent.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        m_receiveEvent = m_ownEvent.Get();
    }
    return m_receiveEvent;
}

HRESULT CAgentChannel::ReceiveOnce(char* buffer, DWORD length, DWORD waitMs, DWORD& received)
{
    received = 0;
    HANDLE event = ReceiveEvent();
    if (!event) return HRESULT_FROM_WIN32(GetLastError());
    OVERLAPPED overlapped = {};
    overlapped.hEvent = event;  // starting the receive resets it
    WSABUF wsaBuffer = {length, buffer};
    DWORD flags = 0;
    if (WSARecv(m_socket, &wsaBuffer, 1, nullptr, &flags, &overlapped, nullptr) != 0) {
        int error = WSAGetLastError();
        if (error != WSA_IO_PENDING) return TransferFailure(error);
        DWORD wait = WaitForOverlapped(overlapped, &event, 1, waitMs);
        if (wait != WAIT_OBJECT_0) {
            DWORD waitError = wait == WAIT_TIMEOUT ? WSAETIMEDOUT : GetLastError();
            // Bytes that came as the time ran out are not taken: the exchange ends here.
            CancelOverlapped(reinterpret_cast<HANDLE>(m_socket), overlapped);
            return TransferFailure(static_cast<int>(waitError));
        }
    }
    if (!WSAGetOverlappedResult(m_socket, &overlapped, &received, FALSE, &flags)) {
        return TransferFailure(WSAGetLastError());
    }
    return S_OK;
}

HRESULT CAgentChannel::ReceiveAll(void* buffer, DWORD length, DWORD& received)
{
    char* bytes = static_cast<char*>(buffer);
    ULONGLONG deadline = DeadlineAfter(m_timeoutMs);
    received = 0;
    while (received < length) {
        DWORD waitMs = m_timeoutMs;
        if (received > 0) {
            waitMs = RemainingMs(deadline);
            if (waitMs == 0) return HRESULT_FROM_WIN32(WSAETIMEDOUT);
        }
        DWORD n = 0;
        HRESULT hr = ReceiveOnce(bytes + received, length - received, waitMs, n);
        if (FAILED(hr)) return hr;
        // The peer has closed (or a stop has shut the receiving side down).
        if (n == 0) return Stopped() ? HRESULT_FROM_WIN32(ERROR_INVALID_FUNCTION) : S_OK;
        received += n;
        if (received < length) g_partialReceives.fetch_add(1, std::memory_order_relaxed);
    }
    return S_OK;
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
