#include "SimpleHttpRequest.h"

#include <algorithm>

namespace {

constexpr wchar_t kContentType[] = L"Content-Type: application/x-www-form-urlencoded";
// Reload from the server, no user interface, the no-cache pragma.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_UI | INTERNET_FLAG_PRAGMA_NOCACHE;
constexpr DWORD kReadPiece = 512;

void SetNumberOption(HINTERNET handle, DWORD option, DWORD value)
{
    // A refused time-out is no reason to give up the request: the platform's default applies then.
    InternetSetOptionW(handle, option, &value, sizeof(value));
}

} // namespace

HRESULT LastInternetError()
{
    const DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

void SetInternetTimeouts(HINTERNET handle, DWORD timeoutMs)
{
    SetNumberOption(handle, INTERNET_OPTION_CONNECT_TIMEOUT, timeoutMs);
    SetNumberOption(handle, INTERNET_OPTION_SEND_TIMEOUT, timeoutMs);
    SetNumberOption(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, timeoutMs);
    SetNumberOption(handle, INTERNET_OPTION_CONNECT_BACKOFF, 1000);
    SetNumberOption(handle, INTERNET_OPTION_CONNECT_RETRIES, 1);
}

HRESULT CSimpleHttpRequest::Open(const std::wstring& path, bool secure, DWORD timeoutMs)
{
    DWORD flags = kRequestFlags | INTERNET_FLAG_NO_AUTO_REDIRECT;
    if (secure) flags |= INTERNET_FLAG_SECURE;
    m_request = InternetHandle(
        HttpOpenRequestW(m_connection, L"POST", path.empty() ? L"/" : path.c_str(), nullptr, nullptr, nullptr, flags, 0));
    if (!m_request.IsValid()) return LastInternetError();
    // The session's time-outs do not reach the request everywhere; a silent server must not hold a worker for long.
    SetInternetTimeouts(m_request.Get(), timeoutMs);
    return S_OK;
}

HRESULT CSimpleHttpRequest::SendOnce(const std::string& body)
{
    if (!HttpSendRequestW(m_request.Get(), kContentType, static_cast<DWORD>(-1),
                          const_cast<char*>(body.data()), static_cast<DWORD>(body.size()))) {
        return LastInternetError();
    }
    return QueryStatus();
}

HRESULT CSimpleHttpRequest::QueryStatus()
{
    DWORD status = 0;
    DWORD length = sizeof(status);
    if (!HttpQueryInfoW(m_request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr)) {
        return LastInternetError();
    }
    m_status = status;
    return S_OK;
}

bool CSimpleHttpRequest::SetCredentials(DWORD userOption, const std::wstring& user, DWORD passwordOption,
                                        const std::wstring& password)
{
    return InternetSetOptionW(m_request.Get(), userOption, const_cast<wchar_t*>(user.c_str()),
                              static_cast<DWORD>(user.size() + 1)) &&
           InternetSetOptionW(m_request.Get(), passwordOption, const_cast<wchar_t*>(password.c_str()),
                              static_cast<DWORD>(password.size() + 1));
}

HRESULT CSimpleHttpRequest::Send(const std::string& body, const HttpCredentials& credentials)
{
    HRESULT hr = SendOnce(body);
    for (int retries = 0; SUCCEEDED(hr) && retries < kCredentialRetries; ++retries) {
        bool set = false;
        if (m_status == HTTP_STATUS_DENIED) {
            set = SetCredentials(INTERNET_OPTION_USERNAME, credentials.UserName, INTERNET_OPTION_PASSWORD,
                                 credentials.Password);
        } else if (m_status == HTTP_STATUS_PROXY_AUTH_REQ) {
            set = SetCredentials(INTERNET_OPTION_PROXY_USERNAME, credentials.ProxyUserName,
                                 INTERNET_OPTION_PROXY_PASSWORD, credentials.ProxyPassword);
        } else {
            break;
        }
        if (!set) break;
        // The refusal's body must be drained before the request can go out again on its connection.
        std::string ignored;
        if (FAILED(ReadResponse(0, GetTickCount64() + 10000, ignored))) break;
        hr = SendOnce(body);
    }
    return hr;
}

HRESULT CSimpleHttpRequest::ReadResponse(size_t keep, ULONGLONG deadline, std::string& kept)
{
    char piece[kReadPiece];
    for (;;) {
        if (GetTickCount64() >= deadline) return HRESULT_FROM_WIN32(ERROR_INTERNET_TIMEOUT);
        // Asked first for what has arrived, so that a read never waits to fill its piece: a server sending a byte
        // now and then would otherwise hold the read far beyond the deadline.
        DWORD available = 0;
        if (!InternetQueryDataAvailable(m_request.Get(), &available, 0, 0)) return LastInternetError();
        if (available == 0) return S_OK;
        DWORD read = 0;
        if (!InternetReadFile(m_request.Get(), piece, std::min<DWORD>(available, sizeof(piece)), &read)) {
            return LastInternetError();
        }
        if (read == 0) return S_OK;
        if (kept.size() < keep) kept.append(piece, std::min<size_t>(read, keep - kept.size()));
    }
}
