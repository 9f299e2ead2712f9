/*
 * Builds and posts the wake form. The URL is cracked into host, port and path, and a WinINet
 * session, connection and request are opened in that order. The form carries the target's address
 * and MAC address, and the final status decides the result. The handles are scoped objects, so
 * every early return closes whatever was opened, and the request, declared last, is closed first.
 */
#include "WebHopSender.h"

#include "InternetHandle.h"
#include "SimpleHttpRequest.h"
#include "WebHopResult.h"

#include "base/Text.h"

#include <vector>

namespace {

constexpr size_t kKeptResponseBytes = 4096;

bool IsFormSafe(unsigned char c)
{
    // Bytes are compared as unsigned, so anything at or above 0x80 is escaped.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '*' || c == '_';
}

std::string DottedAddress(DWORD hostOrder)
{
    return FormatA("%u.%u.%u.%u", static_cast<unsigned>(hostOrder >> 24), static_cast<unsigned>((hostOrder >> 16) & 0xFF),
                   static_cast<unsigned>((hostOrder >> 8) & 0xFF), static_cast<unsigned>(hostOrder & 0xFF));
}

HttpCredentials CredentialsOf(const CMPSWebHopParam& param)
{
    // A disabled flag leaves its pair empty, so a 401 or 407 is answered with empty texts.
    HttpCredentials credentials;
    if (param.USEAUTH == 1) {
        credentials.UserName = param.USERNAME;
        credentials.Password = param.PASSWORD;
    }
    if (param.USEPROXY == 1) {
        credentials.ProxyUserName = param.PROXYUSERNAME;
        credentials.ProxyPassword = param.PROXYPASSWORD;
    }
    return credentials;
}

} // namespace

HRESULT CrackForwardUrl(const std::wstring& url, ForwardUrl& out)
{
    // A part longer than its buffer makes InternetCrackUrlW fail, which is reported as
    // WEBHOP_E_BAD_URL.
    std::vector<wchar_t> scheme(32), host(256), user(128), password(128), path(2048), extra(2084);
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof(parts);
    parts.lpszScheme = scheme.data();
    parts.dwSchemeLength = static_cast<DWORD>(scheme.size());
    parts.lpszHostName = host.data();
    parts.dwHostNameLength = static_cast<DWORD>(host.size());
    parts.lpszUserName = user.data();
    parts.dwUserNameLength = static_cast<DWORD>(user.size());
    parts.lpszPassword = password.data();
    parts.dwPasswordLength = static_cast<DWORD>(password.size());
    parts.lpszUrlPath = path.data();
    parts.dwUrlPathLength = static_cast<DWORD>(path.size());
    parts.lpszExtraInfo = extra.data();
    parts.dwExtraInfoLength = static_cast<DWORD>(extra.size());
    if (url.empty() || !InternetCrackUrlW(url.c_str(), 0, 0, &parts)) return WEBHOP_E_BAD_URL;
    // Anything but a web address (ftp:, file:, a bare name) cannot carry the form.
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return WEBHOP_E_BAD_URL;
    if (parts.dwHostNameLength == 0) return WEBHOP_E_BAD_URL;
    // Filled aside, so `out` is untouched by any failure.
    ForwardUrl cracked;
    cracked.Secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    cracked.Host.assign(host.data(), parts.dwHostNameLength);
    // InternetCrackUrlW supplies the scheme's default port when the URL names none.
    cracked.Port = parts.nPort;
    cracked.Path.assign(path.data(), parts.dwUrlPathLength);
    out = cracked;
    return S_OK;
}

std::string FormEncode(std::string_view text)
{
    std::string out;
    for (unsigned char c : text) {
        if (IsFormSafe(c)) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            // "%%" yields one percent sign, so a slash becomes "%2F"; e.g. "a b/" encodes to
            // "a+b%2F".
            out += FormatA("%%%02X", c);
        }
    }
    return out;
}

std::string BuildWakeForm(const SenderTarget& target, bool useBroadcastAddress)
{
    const DWORD address = useBroadcastAddress ? target.BroadcastAddress : target.IPAddress;
    const BYTE* mac = target.MACAddress;
    const std::string macText =
        FormatA("%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    // Dotted digits and hyphen-separated upper-case hex are all form-safe, so both values pass the
    // encoder unchanged.
    return "IP=" + FormEncode(DottedAddress(address)) + "&MAC=" + FormEncode(macText);
}

HRESULT PostWakeRequest(const SenderTarget& target, const CMPSWebHopParam& param, const std::wstring& userAgent)
{
    const bool proxy = param.USEPROXY == 1;
    // With the proxy flag the session goes through PROXYSERVER; otherwise it connects directly,
    // without the system's proxy settings.
    InternetHandle session(InternetOpenW(userAgent.c_str(), proxy ? INTERNET_OPEN_TYPE_PROXY : INTERNET_OPEN_TYPE_DIRECT,
                                         proxy ? param.PROXYSERVER.c_str() : nullptr, nullptr, 0));
    if (!session.IsValid()) return LastInternetError();
    SetInternetTimeouts(session.Get(), kWebHopTimeoutMs);

    ForwardUrl url;
    HRESULT hr = CrackForwardUrl(param.URL, url);
    if (FAILED(hr)) return hr;

    InternetHandle connection(InternetConnectW(session.Get(), url.Host.c_str(), url.Port, nullptr, nullptr,
                                               INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection.IsValid()) return LastInternetError();
    SetInternetTimeouts(connection.Get(), kWebHopTimeoutMs);

    CSimpleHttpRequest request(connection.Get());
    hr = request.Open(url.Path, url.Secure, kWebHopTimeoutMs);
    if (FAILED(hr)) return hr;
    hr = request.Send(BuildWakeForm(target, param.USEBROADCASTADDRESS == 1), CredentialsOf(param));
    if (FAILED(hr)) return hr;
    // A status other than 200 is mapped to its result code without reading its body.
    if (request.LastStatus() != HTTP_STATUS_OK) return ResultOfHttpStatus(request.LastStatus());

    std::string response;
    // The body is read to its end so the exchange completes. Only the first 4096 bytes are kept,
    // and even those are dropped, so the result says only whether the body ended by the deadline
    // or a read failed.
    return request.ReadResponse(kKeptResponseBytes, GetTickCount64() + kWebHopResponseTimeoutMs, response);
}
