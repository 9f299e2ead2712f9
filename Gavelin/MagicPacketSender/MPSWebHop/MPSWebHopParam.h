#pragma once
#include <windows.h>

#include <string>

// The HTTP forwarder's settings, kept as the option string of a sender entry.
class CMPSWebHopParam {
public:
    std::wstring URL;                // the forwarding page
    DWORD USEAUTH = 0;               // 1: answer the server's 401 with USERNAME and PASSWORD
    std::wstring USERNAME;
    std::wstring PASSWORD;
    DWORD USEPROXY = 0;              // 1: go through PROXYSERVER
    std::wstring PROXYSERVER;        // as the platform's proxy list takes it, e.g. host:port
    std::wstring PROXYUSERNAME;      // for the proxy's 407
    std::wstring PROXYPASSWORD;
    DWORD USEBROADCASTADDRESS = 0;   // 1: report the target's broadcast address instead of its IP address

    // Missing or non-numeric numbers keep their values, missing texts become empty. E_INVALIDARG when the text
    // cannot be read.
    HRESULT Read(const wchar_t* options);
    HRESULT Write(std::wstring& options) const;
};
