#pragma once
#include <windows.h>

#include "base/Module.h"

#include <vector>

// One ICMP echo through "icmp.dll". Each thread that pings uses its own object.
class CSimplePing {
public:
    CSimplePing() = default;
    virtual ~CSimplePing();
    CSimplePing(const CSimplePing&) = delete;
    CSimplePing& operator=(const CSimplePing&) = delete;

    // Loads "icmp.dll" from the system folder and binds its three functions; FALSE when this object holds it already
    // or anything is missing.
    BOOL Load();
    BOOL Unload();

    // Sends one echo (32 zero bytes, TTL 128) to the address (host order) and waits up to timeoutMs. TRUE only when the
    // first reply is a successful echo reply from the host: a router's "unreachable" answer is no sign of the host.
    // On FALSE, LastError holds the error of the call or the IP status of the reply.
    BOOL Ping(DWORD address, DWORD timeoutMs);

    DWORD LastError() const { return m_lastError; }
    DWORD RoundTripTime() const { return m_roundTripTime; }

private:
    using IcmpCreateFileFunction = HANDLE(WINAPI*)();
    using IcmpCloseHandleFunction = BOOL(WINAPI*)(HANDLE);
    using IcmpSendEchoFunction = DWORD(WINAPI*)(HANDLE, ULONG, LPVOID, WORD, void*, LPVOID, DWORD, DWORD);

    CModule m_library;
    IcmpCreateFileFunction m_icmpCreateFile = nullptr;
    IcmpCloseHandleFunction m_icmpCloseHandle = nullptr;
    IcmpSendEchoFunction m_icmpSendEcho = nullptr;
    std::vector<BYTE> m_request;
    std::vector<BYTE> m_reply;
    DWORD m_lastError = 0;
    DWORD m_roundTripTime = 0;
};
