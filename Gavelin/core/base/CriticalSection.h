#pragma once
#include <windows.h>

// A recursive lock: the owning thread may take it again (the data store's operations call each other under it).
class CriticalSection {
public:
    CriticalSection() { InitializeCriticalSection(&m_section); }
    ~CriticalSection() { DeleteCriticalSection(&m_section); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Lock() { EnterCriticalSection(&m_section); }
    // Takes the lock only when that needs no wait.
    bool TryLock() { return TryEnterCriticalSection(&m_section) != FALSE; }
    void Unlock() { LeaveCriticalSection(&m_section); }
    // Lets the lock go, waits until the condition is woken, and takes the lock again. The calling thread must hold
    // the lock exactly once: a second hold would stay taken while it waits.
    void Wait(CONDITION_VARIABLE& condition) { SleepConditionVariableCS(&condition, &m_section, INFINITE); }
    // The same for at most that long; false when the time ran out first.
    bool Wait(CONDITION_VARIABLE& condition, DWORD timeoutMs)
    {
        return SleepConditionVariableCS(&condition, &m_section, timeoutMs) != FALSE;
    }

private:
    CRITICAL_SECTION m_section;
};

class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& lock) : m_lock(lock) { m_lock.Lock(); }
    ~ScopedLock() { m_lock.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection& m_lock;
};
