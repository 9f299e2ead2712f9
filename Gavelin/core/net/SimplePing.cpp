/*
 * Sends one ICMP echo through functions bound from icmp.dll at run time. Load binds all three
 * functions or none. Each Ping opens an ICMP handle and closes it before the reply is read. Unload
 * clears the bindings. The request and reply buffers live on the object and are refilled on each
 * Ping. The outcome is read afterwards from LastError or RoundTripTime.
 */
#include "SimplePing.h"

#include "SystemLibrary.h"

#include <winsock2.h>
#include <ipexport.h>

#include <new>

namespace {

constexpr WORD kRequestSize = 32;
constexpr DWORD kReplySize = 1024;
constexpr UCHAR kTimeToLive = 128;

} // namespace

CSimplePing::~CSimplePing() { Unload(); }

BOOL CSimplePing::Load()
{
    // A second Load on a loaded object fails rather than replacing bindings that may be in use.
    if (m_library.IsValid()) return FALSE;
    CModule library;
    if (FAILED(LoadSystemLibrary(L"icmp.dll", library))) return FALSE;
    IcmpCreateFileFunction create = nullptr;
    IcmpCloseHandleFunction close = nullptr;
    IcmpSendEchoFunction send = nullptr;
    if (FAILED(library.GetProc(L"IcmpCreateFile", &create)) || FAILED(library.GetProc(L"IcmpCloseHandle", &close)) ||
        FAILED(library.GetProc(L"IcmpSendEcho", &send))) {
        return FALSE;
    }
    // The members are set only after all three lookups succeeded, so a failed Load leaves the
    // object as it was.
    m_library = std::move(library);
    m_icmpCreateFile = create;
    m_icmpCloseHandle = close;
    m_icmpSendEcho = send;
    return TRUE;
}

BOOL CSimplePing::Unload()
{
    // The bindings are cleared only when Free succeeds; on FALSE they stay set.
    if (!m_library.Free()) return FALSE;
    m_icmpCreateFile = nullptr;
    m_icmpCloseHandle = nullptr;
    m_icmpSendEcho = nullptr;
    return TRUE;
}

BOOL CSimplePing::Ping(DWORD address, DWORD timeoutMs)
{
    try {
        m_request.assign(kRequestSize, 0);
        m_reply.assign(kReplySize, 0);
    } catch (const std::bad_alloc&) {
        m_request.clear();
        m_reply.clear();
        return FALSE;
    }
    if (!m_icmpCreateFile) {
        m_lastError = ERROR_MOD_NOT_FOUND;
        return FALSE;
    }
    HANDLE icmp = m_icmpCreateFile();
    if (icmp == INVALID_HANDLE_VALUE) {
        m_lastError = GetLastError();
        return FALSE;
    }

    IP_OPTION_INFORMATION options = {};
    options.Ttl = kTimeToLive;
    DWORD replies = m_icmpSendEcho(icmp, htonl(address), m_request.data(), kRequestSize, &options, m_reply.data(),
                                   kReplySize, timeoutMs);
    // Read before IcmpCloseHandle, which could overwrite the thread's last error.
    DWORD error = GetLastError();
    m_icmpCloseHandle(icmp);
    if (replies == 0) {
        m_lastError = error;
        return FALSE;
    }
    const auto* reply = reinterpret_cast<const ICMP_ECHO_REPLY*>(m_reply.data());
    // The reply buffer starts with the first ICMP_ECHO_REPLY.
    if (reply->Status != IP_SUCCESS) {
        m_lastError = reply->Status;
        return FALSE;
    }
    m_roundTripTime = reply->RoundTripTime;
    return TRUE;
}
