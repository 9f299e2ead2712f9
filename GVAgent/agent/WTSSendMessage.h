#pragma once
#include "WNetLogon.h"

#include <wtsapi32.h>

#include <string>
#include <vector>

// A terminal server (this computer or another) whose sessions are sent message boxes. With a user name the server's
// IPC$ share is first connected under those credentials.
class CWTSSendMessage {
public:
    CWTSSendMessage() = default;
    ~CWTSSendMessage();
    CWTSSendMessage(const CWTSSendMessage&) = delete;
    CWTSSendMessage& operator=(const CWTSSendMessage&) = delete;

    // Null server: this computer. Closes an earlier server first.
    HRESULT Open(const wchar_t* server, const wchar_t* user, const wchar_t* password);
    void Close();

    // Sends the box to every session in the active state, without waiting for an answer; failures of single
    // sessions are passed over. The result is that of the enumeration.
    HRESULT SendToActiveSessions(const std::wstring& title, const std::wstring& message, DWORD style,
                                 DWORD timeoutSeconds);

private:
    // WTS_CURRENT_SERVER_HANDLE is null: whether a server is open is kept apart.
    HANDLE m_server = WTS_CURRENT_SERVER_HANDLE;
    bool m_open = false;
    CWNetLogon m_logon;
};
