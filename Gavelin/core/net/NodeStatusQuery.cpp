#include "NodeStatusQuery.h"

#include "base/ScopedSocket.h"

#include <ws2tcpip.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr WORD kNetbiosNamePort = 137;
constexpr DWORD kReplyTimeoutMs = 5000;
constexpr int kReplyBufferSize = 1024;
constexpr WORD kTypeNbstat = 0x0021;
constexpr size_t kHeaderSize = 12;
constexpr size_t kNameEntrySize = 18;   // 15-byte name, suffix, 2-byte flags

WORD ReadWord(const BYTE* p) { return static_cast<WORD>((p[0] << 8) | p[1]); }

void WriteWord(BYTE* p, WORD value)
{
    p[0] = static_cast<BYTE>(value >> 8);
    p[1] = static_cast<BYTE>(value & 0xFF);
}

// Steps over an encoded name: labels of a length below 64 up to the terminating 0, or a 2-byte compression pointer.
bool SkipName(const BYTE* reply, size_t size, size_t& pos)
{
    while (pos < size) {
        BYTE length = reply[pos];
        if (length >= 64) {
            if (pos + 2 > size) return false;
            pos += 2;
            return true;
        }
        ++pos;
        if (length == 0) return true;
        if (size - pos < length) return false;
        pos += length;
    }
    return false;
}

bool IsZeroMac(const BYTE* mac)
{
    for (int i = 0; i < 6; ++i) {
        if (mac[i] != 0) return false;
    }
    return true;
}

} // namespace

void BuildNodeStatusRequest(WORD transactionId, BYTE request[kNodeStatusRequestSize])
{
    memset(request, 0, kNodeStatusRequestSize);
    WriteWord(request + 0, transactionId);
    WriteWord(request + 2, 0x0010);   // broadcast flag, as NetBIOS name services send it
    WriteWord(request + 4, 1);        // QDCOUNT
    // The 16-byte name "*" and 15 zero bytes in first-level encoding: each nibble as 'A' + nibble.
    BYTE name[16] = {'*'};
    request[12] = 32;
    for (int i = 0; i < 16; ++i) {
        request[13 + 2 * i] = static_cast<BYTE>('A' + (name[i] >> 4));
        request[14 + 2 * i] = static_cast<BYTE>('A' + (name[i] & 0x0F));
    }
    request[45] = 0;
    WriteWord(request + 46, kTypeNbstat);
    WriteWord(request + 48, 1);       // class IN
}

bool IsReplyToQuery(const sockaddr_in& from, DWORD address, const BYTE* reply, size_t size, WORD transactionId)
{
    // Anyone on the subnet can send a datagram to our port; only the queried host's answer to this query counts.
    if (from.sin_family != AF_INET || from.sin_addr.s_addr != htonl(address)) return false;
    return reply && size >= 2 && ReadWord(reply) == transactionId;
}

HRESULT ParseNodeStatusReply(const BYTE* reply, size_t size, BYTE mac[6])
{
    if (!reply || size < kHeaderSize) return E_FAIL;
    WORD questions = ReadWord(reply + 4);
    WORD answers = ReadWord(reply + 6);
    WORD authorities = ReadWord(reply + 8);
    WORD additional = ReadWord(reply + 10);
    if (questions != 0 || answers != 1 || authorities != 0 || additional != 0) return E_FAIL;

    size_t pos = kHeaderSize;
    if (!SkipName(reply, size, pos)) return E_FAIL;
    if (size - pos < 10) return E_FAIL;
    WORD type = ReadWord(reply + pos);
    WORD dataLength = ReadWord(reply + pos + 8);
    pos += 10;
    if (size - pos < dataLength) return E_FAIL;
    // Another record type carries no adapter address; a success without one would hand the caller a stale MAC.
    if (type != kTypeNbstat || dataLength < 1) return E_FAIL;

    size_t nameCount = reply[pos];
    size_t unitId = 1 + nameCount * kNameEntrySize;
    if (unitId + 6 > dataLength) return E_FAIL;
    const BYTE* found = reply + pos + unitId;
    // Some stacks answer with a zero unit id; that is no address to wake anything with.
    if (IsZeroMac(found)) return E_FAIL;
    memcpy(mac, found, 6);
    return S_OK;
}

HRESULT QueryNodeStatusMac(DWORD address, BYTE mac[6])
{
    if (!mac) return E_POINTER;
    ScopedSocket s(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    if (!s.IsValid()) return HRESULT_FROM_WIN32(WSAGetLastError());
    BOOL on = TRUE;
    if (setsockopt(s.Get(), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof(on)) != 0 ||
        setsockopt(s.Get(), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof(on)) != 0) {
        return HRESULT_FROM_WIN32(WSAGetLastError());
    }

    BYTE request[kNodeStatusRequestSize];
    const WORD transactionId = static_cast<WORD>(rand() & 0xFFFF);
    BuildNodeStatusRequest(transactionId, request);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(kNetbiosNamePort);
    to.sin_addr.s_addr = htonl(address);
    int sent = sendto(s.Get(), reinterpret_cast<const char*>(request), sizeof(request), 0,
                      reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    if (sent == SOCKET_ERROR) return HRESULT_FROM_WIN32(WSAGetLastError());
    if (sent != static_cast<int>(sizeof(request))) return E_FAIL;

    // One time limit for the whole wait: datagrams from other senders or for other queries must not extend it.
    const ULONGLONG deadline = GetTickCount64() + kReplyTimeoutMs;
    BYTE reply[kReplyBufferSize];
    for (;;) {
        ULONGLONG now = GetTickCount64();
        if (now >= deadline) return HRESULT_FROM_WIN32(WSAETIMEDOUT);
        DWORD wait = static_cast<DWORD>(deadline - now);
        if (setsockopt(s.Get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof(wait)) != 0) {
            return HRESULT_FROM_WIN32(WSAGetLastError());
        }
        sockaddr_in from = {};
        int fromLength = sizeof(from);
        int received = recvfrom(s.Get(), reinterpret_cast<char*>(reply), sizeof(reply), 0,
                                reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received == SOCKET_ERROR) return HRESULT_FROM_WIN32(WSAGetLastError());
        if (fromLength < static_cast<int>(sizeof(from))) continue;
        if (!IsReplyToQuery(from, address, reply, static_cast<size_t>(received), transactionId)) continue;
        return ParseNodeStatusReply(reply, static_cast<size_t>(received), mac);
    }
}
