/*
 * Opens a terminal server, first connecting its IPC$ share through m_logon when a user name is
 * given, and sends message boxes to the server's active sessions. Open must succeed before
 * SendToActiveSessions can be used; otherwise that call answers E_UNEXPECTED. Open, Close and the
 * destructor all pass through Close, which releases the server handle and then the share
 * connection.
 */
#include "WTSSendMessage.h"

#include "AgentPlatform.h"

#include "base/LastError.h"
#include "base/Text.h"

CWTSSendMessage::~CWTSSendMessage()
{
    Close();
}

void CWTSSendMessage::Close()
{
    // Only a handle opened with WTSOpenServerW is closed; the current-server value never is.
    if (m_open && m_server != WTS_CURRENT_SERVER_HANDLE) g_agentPlatform.WTSCloseServer(m_server);
    m_server = WTS_CURRENT_SERVER_HANDLE;
    m_open = false;
    m_logon.Disconnect();
}

HRESULT CWTSSendMessage::Open(const wchar_t* server, const wchar_t* user, const wchar_t* password)
{
    Close();
    // An empty user name, like a null one, makes no share connection.
    if (user && *user) {
        std::wstring computer;
        if (server && *server) {
            computer = server;
        } else {
            wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
            DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
            // For this computer, the share path is built from its own NetBIOS name, for example
            // \\PC1\IPC$.
            if (!GetComputerNameW(name, &size)) return HResultFromLastError();
            computer = name;
        }
        HRESULT hr = m_logon.Connect(Format(L"\\\\%ls\\IPC$", computer.c_str()), user, password);
        if (FAILED(hr)) return hr;
    }
    if (!server || !*server) {
        // This computer's terminal server needs no handle of its own.
        m_server = WTS_CURRENT_SERVER_HANDLE;
        m_open = true;
        return S_OK;
    }
    std::wstring serverName = server;
    HANDLE handle = g_agentPlatform.WTSOpenServerW(serverName.data());
    if (!handle) {
        HRESULT hr = HResultFromLastError();
        // A failed open also drops the share connection just made, so the object is left fully
        // closed.
        m_logon.Disconnect();
        return hr;
    }
    m_server = handle;
    m_open = true;
    return S_OK;
}

namespace {

// The session list of WTSEnumerateSessionsW, freed with WTSFreeMemory.
class ScopedSessionList {
public:
    ~ScopedSessionList()
    {
        if (sessions) g_agentPlatform.WTSFreeMemory(sessions);
    }
    PWTS_SESSION_INFOW sessions = nullptr;
    DWORD count = 0;
};

} // namespace

HRESULT CWTSSendMessage::SendToActiveSessions(const std::wstring& title, const std::wstring& message, DWORD style,
                                              DWORD timeoutSeconds)
{
    if (!m_open) return E_UNEXPECTED;
    ScopedSessionList list;
    if (!g_agentPlatform.WTSEnumerateSessionsW(m_server, 0, 1, &list.sessions, &list.count)) {
        return HResultFromLastError();
    }
    // The call takes writable texts; each session gets its own copies.
    for (DWORD i = 0; i < list.count; ++i) {
        // Sessions in any state other than WTSActive, such as disconnected or listening ones, get
        // no box.
        if (list.sessions[i].State != WTSActive) continue;
        std::wstring titleCopy = title;
        std::wstring messageCopy = message;
        DWORD response = 0;
        // The lengths are byte counts without a terminating zero: a 5-character title gives 10.
        g_agentPlatform.WTSSendMessageW(m_server, list.sessions[i].SessionId, titleCopy.data(),
                                        static_cast<DWORD>(titleCopy.size() * sizeof(wchar_t)), messageCopy.data(),
                                        static_cast<DWORD>(messageCopy.size() * sizeof(wchar_t)), style,
                                        timeoutSeconds, &response, FALSE);
    }
    return S_OK;
}
