#pragma once
#include "InternetHandle.h"

#include <string>

// The credentials a request answers 401 and 407 with; empty texts when they are not to be used.
struct HttpCredentials {
    std::wstring UserName;
    std::wstring Password;
    std::wstring ProxyUserName;
    std::wstring ProxyPassword;
};

// One POST request on a WinINet connection, with the credential retries of the forwarder.
class CSimpleHttpRequest {
public:
    static constexpr int kCredentialRetries = 2;

    explicit CSimpleHttpRequest(HINTERNET connection) : m_connection(connection) {}

    // Opens the POST request for the path. Redirects are never followed: a wake request must not turn into a GET
    // elsewhere, and the caller reports a 3xx status as its result.
    HRESULT Open(const std::wstring& path, bool secure, DWORD timeoutMs);
    // Sends the form body and, while the answer is 401 or 407 and retries are left (two in all), sends it again with
    // the credentials of that kind. The final status is in LastStatus().
    HRESULT Send(const std::string& body, const HttpCredentials& credentials);
    // Reads the response body to its end: at most `keep` bytes are kept, and the whole read stops with
    // ERROR_INTERNET_TIMEOUT when it has not ended by the deadline (a tick count).
    HRESULT ReadResponse(size_t keep, ULONGLONG deadline, std::string& kept);

    DWORD LastStatus() const { return m_status; }
    HINTERNET Get() const { return m_request.Get(); }

private:
    HRESULT SendOnce(const std::string& body);
    HRESULT QueryStatus();
    bool SetCredentials(DWORD userOption, const std::wstring& user, DWORD passwordOption, const std::wstring& password);

    HINTERNET m_connection;
    InternetHandle m_request;
    DWORD m_status = 0;
};

// Sets the connect, send and receive time-outs, the connect back-off and the retry count on a WinINet handle.
void SetInternetTimeouts(HINTERNET handle, DWORD timeoutMs);

HRESULT LastInternetError();
