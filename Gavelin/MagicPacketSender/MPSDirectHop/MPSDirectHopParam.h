#pragma once
#include <windows.h>

#include <string>

// The direct sender's settings, kept as the option string of a sender entry.
class CMPSDirectHopParam {
public:
    static constexpr DWORD kDefaultPort = 9;  // the discard port, where Wake-on-LAN listeners look first

    DWORD PORT = kDefaultPort;  // UDP port of the broadcast; its low 16 bits are used

    // A missing or non-numeric PORT keeps its value. E_INVALIDARG when the text cannot be read.
    HRESULT Read(const wchar_t* options);
    HRESULT Write(std::wstring& options) const;

    USHORT Port() const { return static_cast<USHORT>(PORT & 0xFFFF); }
};
