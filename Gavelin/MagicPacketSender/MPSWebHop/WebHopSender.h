#pragma once
// The forwarder's one job: post the target's address and MAC address as a form to the page the user named.

#include "MPSWebHopParam.h"

#include "plugin/PluginInterface.h"

#include <windows.h>
#include <wininet.h>

#include <string>
#include <string_view>

constexpr DWORD kWebHopTimeoutMs = 3000;
// The whole response body must have arrived by then, however slowly the server sends it.
constexpr DWORD kWebHopResponseTimeoutMs = 10000;

// What the request needs of the URL.
struct ForwardUrl {
    bool Secure = false;
    std::wstring Host;
    INTERNET_PORT Port = 0;
    std::wstring Path;
};

// The URL's host, port and path; user name, password and query inside it are ignored. WEBHOP_E_BAD_URL unless it
// cracks and has the scheme http or https and a host.
HRESULT CrackForwardUrl(const std::wstring& url, ForwardUrl& out);

// Letters, digits and ".-*_" stay, a blank becomes "+", every other byte "%XX" (upper-case hex).
std::string FormEncode(std::string_view text);

// "IP=<dotted address>&MAC=<XX-XX-XX-XX-XX-XX>", both values form-encoded.
std::string BuildWakeForm(const SenderTarget& target, bool useBroadcastAddress);

// The whole exchange with the forwarding page; S_OK only for a final status 200 whose body was read to its end.
HRESULT PostWakeRequest(const SenderTarget& target, const CMPSWebHopParam& param, const std::wstring& userAgent);
