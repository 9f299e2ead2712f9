#pragma once
#include "base/CriticalSection.h"
#include "base/ScopedHandle.h"

#include <windows.h>

// The machine-wide lock around every write, rotation and clear of the action log, shared by every Gavelin program of
// every user and session. The mutex exists only while some process holds it: whoever creates it owns it, and
// everyone else finds it existing and tries again.
class CActionLogMutex {
public:
    static constexpr const wchar_t* kName = L"Global\\{A012FDB7-56C1-40DA-AE41-ED55CF382E90}";

    CActionLogMutex() = default;
    ~CActionLogMutex() { Release(); }
    CActionLogMutex(const CActionLogMutex&) = delete;
    CActionLogMutex& operator=(const CActionLogMutex&) = delete;

    // 0 once held, or the Win32 error that kept it from being made. Waits as long as others hold it.
    DWORD Acquire();
    void Release();
    bool IsHeld() const { return m_mutex.IsValid(); }
    // The mutex handle while held (tests read its security from it).
    HANDLE Handle() const { return m_mutex.Get(); }

    // The lock in front of the mutex that the threads of this process queue on (re-entrant): only one of them at a
    // time competes with other processes.
    static CriticalSection& ProcessLock();

private:
    ScopedHandle m_mutex;
    bool m_processLockHeld = false;
};
