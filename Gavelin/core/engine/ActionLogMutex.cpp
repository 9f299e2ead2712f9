#include "ActionLogMutex.h"

#include <aclapi.h>

#include <atomic>

namespace {

// A DACL that admits Everyone and the Administrators group to the mutex, so that processes of other users and
// sessions can open it too.
class LogMutexSecurity {
public:
    DWORD Build()
    {
        DWORD everyoneSize = sizeof(m_everyone);
        DWORD adminsSize = sizeof(m_admins);
        if (!CreateWellKnownSid(WinWorldSid, nullptr, m_everyone, &everyoneSize)) return Error();
        if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, m_admins, &adminsSize)) return Error();
        if (!InitializeAcl(reinterpret_cast<PACL>(m_acl), sizeof(m_acl), ACL_REVISION)) return Error();
        if (!AddAccessAllowedAce(reinterpret_cast<PACL>(m_acl), ACL_REVISION, MUTEX_ALL_ACCESS, m_everyone)) {
            return Error();
        }
        if (!AddAccessAllowedAce(reinterpret_cast<PACL>(m_acl), ACL_REVISION, MUTEX_ALL_ACCESS, m_admins)) {
            return Error();
        }
        if (!InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION)) return Error();
        if (!SetSecurityDescriptorDacl(&m_descriptor, TRUE, reinterpret_cast<PACL>(m_acl), FALSE)) return Error();
        m_attributes.nLength = sizeof(m_attributes);
        m_attributes.lpSecurityDescriptor = &m_descriptor;
        m_attributes.bInheritHandle = FALSE;
        return ERROR_SUCCESS;
    }

    SECURITY_ATTRIBUTES* Attributes() { return &m_attributes; }

private:
    static DWORD Error()
    {
        DWORD error = GetLastError();
        return error != ERROR_SUCCESS ? error : ERROR_INVALID_SECURITY_DESCR;
    }

    alignas(DWORD) BYTE m_everyone[SECURITY_MAX_SID_SIZE] = {};
    alignas(DWORD) BYTE m_admins[SECURITY_MAX_SID_SIZE] = {};
    alignas(DWORD) BYTE m_acl[256] = {};
    SECURITY_DESCRIPTOR m_descriptor = {};
    SECURITY_ATTRIBUTES m_attributes = {};
};

// Built once: the descriptor never changes and is only read by CreateMutexW.
LogMutexSecurity* SharedSecurity(DWORD& error)
{
    static LogMutexSecurity security;
    static const DWORD built = security.Build();
    error = built;
    return built == ERROR_SUCCESS ? &security : nullptr;
}

// Set by a wait that ran out, cleared by the next acquisition: the back-off. Shared by every writer of the process.
std::atomic<bool> g_backingOff{false};

// One try: the mutex, or ERROR_ALREADY_EXISTS while someone holds it, or what kept it from being made.
DWORD TryCreate(LogMutexSecurity& security, ScopedHandle& held)
{
    SetLastError(ERROR_SUCCESS);
    ScopedHandle mutex(CreateMutexW(security.Attributes(), TRUE, CActionLogMutex::kName));
    const DWORD error = GetLastError();
    if (!mutex.IsValid()) return error != ERROR_SUCCESS ? error : ERROR_INVALID_HANDLE;
    // Someone holds it. Waiting on this handle would keep the mutex alive after its holder lets go, and with three or
    // more contenders it then never disappears, so nobody could ever create it again: let go and try again.
    if (error != ERROR_SUCCESS) return error;
    held = std::move(mutex);
    return ERROR_SUCCESS;
}

} // namespace

DWORD CActionLogMutex::Acquire(DWORD deadlineMs)
{
    if (IsHeld()) return ERROR_SUCCESS;
    DWORD error = ERROR_SUCCESS;
    LogMutexSecurity* security = SharedSecurity(error);
    if (!security) return error;

    const ULONGLONG start = GetTickCount64();
    const bool backingOff = g_backingOff.load();
    for (unsigned attempt = 0;; ++attempt) {
        error = TryCreate(*security, m_mutex);
        if (error != ERROR_ALREADY_EXISTS) break;
        if (GetTickCount64() - start >= deadlineMs) {
            g_backingOff = true;
            return ERROR_TIMEOUT;
        }
        // Polled, not waited for (see TryCreate): often enough that a writer of another busy process, whose holds
        // come one after the other, still finds the gaps between them before the deadline; during the back-off less
        // often, but still until the deadline, never giving up at the first try that finds the mutex held.
        Sleep(backingOff ? kActionLogMutexBackOffPollMs : (attempt < 8 ? 0 : 1));
    }
    if (error == ERROR_SUCCESS) g_backingOff = false;
    return error;
}

void CActionLogMutex::Release()
{
    if (!m_mutex.IsValid()) return;
    ReleaseMutex(m_mutex.Get());
    m_mutex.Reset();
}
