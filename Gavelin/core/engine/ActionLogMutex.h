#pragma once
#include "base/ScopedHandle.h"

#include <windows.h>

// How long a writer waits for the log mutex before it gives up: a healthy holder keeps it for one batch of lines, a
// few milliseconds even on a network folder, so a holder past this is stuck (or is not a Gavelin program at all).
constexpr DWORD kActionLogMutexDeadlineMs = 2000;
// After a wait that ran out, the waits of this process look at the mutex this often instead of all the time, until one
// of them gets it: a stuck holder then costs the process a few tries a second, while a healthy holder, which keeps the
// mutex a few milliseconds at a time, still lets go many times within the deadline, so that it never makes a wait
// run out.
constexpr DWORD kActionLogMutexBackOffPollMs = 20;

// The machine-wide lock around every write, rotation and clear of the action log, shared by every Gavelin program of
// every user and session. The mutex exists only while some process holds it: whoever creates it owns it, and
// everyone else finds it existing and tries again, until a deadline.
class CActionLogMutex {
public:
    static constexpr const wchar_t* kName = L"Global\\{A012FDB7-56C1-40DA-AE41-ED55CF382E90}";

    CActionLogMutex() = default;
    ~CActionLogMutex() { Release(); }
    CActionLogMutex(const CActionLogMutex&) = delete;
    CActionLogMutex& operator=(const CActionLogMutex&) = delete;

    // 0 once held, ERROR_TIMEOUT when others held it past the deadline, or the Win32 error that kept it from being
    // made.
    DWORD Acquire(DWORD deadlineMs = kActionLogMutexDeadlineMs);
    void Release();
    bool IsHeld() const { return m_mutex.IsValid(); }
    // The mutex handle while held (tests read its security from it).
    HANDLE Handle() const { return m_mutex.Get(); }

private:
    ScopedHandle m_mutex;
};
