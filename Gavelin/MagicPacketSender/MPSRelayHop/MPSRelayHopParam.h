#pragma once
#include <windows.h>

#include <string>

// The relay sender's settings, kept as the option string of a sender entry.
class CMPSRelayHopParam {
public:
    static constexpr DWORD kDefaultPort = 8109;

    DWORD PORT = kDefaultPort;  // TCP port of the relay service; its low 16 bits are used
    std::wstring HOSTNAME;      // host name or dotted IPv4 address of the relay service's host

    // A missing or non-numeric PORT keeps its value, a missing HOSTNAME becomes empty. E_INVALIDARG when the text
    // cannot be read.
    HRESULT Read(const wchar_t* options);
    HRESULT Write(std::wstring& options) const;

    USHORT Port() const { return static_cast<USHORT>(PORT & 0xFFFF); }
};
