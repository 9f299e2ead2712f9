#include "AgentChannel.h"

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

CAgentChannel::CAgentChannel(SOCKET s, const std::atomic<bool>* stopped, DWORD timeoutMs, SocketTimeouts current)
    : m_socket(s), m_stopped(stopped), m_timeoutMs(timeoutMs), m_socketTimeouts(current)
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

template <typename Transfer>
HRESULT CAgentChannel::TransferAll(Transfer transfer, int option, DWORD& current, DWORD length, DWORD& done)
{
    // No check of the stop flag here: after a stop a receive fails at once (the receiving side is shut down), while a
    // send that the socket takes at once still goes out, as the result of a command that was running does.
    done = 0;
    ULONGLONG deadline = DeadlineAfter(m_timeoutMs);
    while (done < length) {
        // The first piece takes the whole time-out, which the socket keeps from one call to the next; only a packet
        // that moves in pieces pays for setting what is left of it.
        DWORD waitMs = m_timeoutMs;
        if (done > 0) {
            waitMs = RemainingMs(deadline);
            if (waitMs == 0) return HRESULT_FROM_WIN32(WSAETIMEDOUT);
        }
        if (int error = SetSocketTimeout(m_socket, option, waitMs, current)) return TransferFailure(error);
        int n = transfer(done, length - done);
        if (n == SOCKET_ERROR) return TransferFailure(WSAGetLastError());
        if (n == 0) return Stopped() ? HRESULT_FROM_WIN32(ERROR_INVALID_FUNCTION) : S_OK;  // the peer has closed
        done += static_cast<DWORD>(n);
        if (option == SO_RCVTIMEO && done < length) g_partialReceives.fetch_add(1, std::memory_order_relaxed);
    }
    return S_OK;
}

HRESULT CAgentChannel::SendAll(const void* data, DWORD length)
{
    const char* bytes = static_cast<const char*>(data);
    DWORD sent = 0;
    HRESULT hr = TransferAll([&](DWORD offset, DWORD count) { return send(m_socket, bytes + offset, count, 0); },
                             SO_SNDTIMEO, m_socketTimeouts.sendMs, length, sent);
    if (SUCCEEDED(hr) && sent < length) return HRESULT_FROM_WIN32(WSAECONNRESET);
    return hr;
}

HRESULT CAgentChannel::ReceiveAll(void* buffer, DWORD length, DWORD& received)
{
    char* bytes = static_cast<char*>(buffer);
    return TransferAll([&](DWORD offset, DWORD count) { return recv(m_socket, bytes + offset, count, 0); },
                       SO_RCVTIMEO, m_socketTimeouts.receiveMs, length, received);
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
