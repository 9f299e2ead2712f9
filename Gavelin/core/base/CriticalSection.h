#pragma once
#include <windows.h>

#include <atomic>

// A recursive lock: the owning thread may take it again (the data store's operations call each other under it).
class CriticalSection {
public:
    CriticalSection()
    {
        InitializeCriticalSection(&m_section);
        InitializeConditionVariable(&m_waitersIn);
    }
    ~CriticalSection() { DeleteCriticalSection(&m_section); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Lock()
    {
        if (TryLock()) return;
        // Counted while it waits, so that a holder busy with long work can let it in (YieldToWaiters).
        ++m_waiters;
        EnterCriticalSection(&m_section);
        ++m_holds;
        if (--m_waiters == 0) WakeAllConditionVariable(&m_waitersIn);
    }
    // Takes the lock only when that needs no wait.
    bool TryLock()
    {
        if (!TryEnterCriticalSection(&m_section)) return false;
        ++m_holds;
        return true;
    }
    void Unlock()
    {
        --m_holds;
        LeaveCriticalSection(&m_section);
    }
    // Lets the lock go, waits until the condition is woken, and takes the lock again. The calling thread must hold
    // the lock exactly once: a second hold would stay taken while it waits.
    void Wait(CONDITION_VARIABLE& condition)
    {
        m_holds = 0;
        SleepConditionVariableCS(&condition, &m_section, INFINITE);
        m_holds = 1;
    }
    // The same for at most that long; false when the time ran out first.
    bool Wait(CONDITION_VARIABLE& condition, DWORD timeoutMs)
    {
        m_holds = 0;
        const bool woken = SleepConditionVariableCS(&condition, &m_section, timeoutMs) != FALSE;
        m_holds = 1;
        return woken;
    }

    // Whether another thread waits in Lock for the lock.
    bool HasWaiters() const { return m_waiters != 0; }
    // For a thread that holds the lock once, between two steps of long work under it: lets the lock go until every
    // thread that waited for it in Lock has had it, then takes it again. The lock's own hand-over favours no one,
    // and the thread that lets it go is already running: without the wait it would mostly take the lock straight
    // back. A stream of new waiters holds it back for at most the given time. False, with nothing let go, when the
    // thread holds the lock more than once (letting go one hold would not free it) or nobody waits.
    bool YieldToWaiters(DWORD limitMs)
    {
        if (m_holds != 1 || !HasWaiters()) return false;
        m_holds = 0;
        const ULONGLONG start = GetTickCount64();
        while (HasWaiters()) {
            const ULONGLONG spent = GetTickCount64() - start;
            if (spent >= limitMs) break;
            // The last waiter to get the lock wakes this thread, which then waits for the lock like any other.
            SleepConditionVariableCS(&m_waitersIn, &m_section, static_cast<DWORD>(limitMs - spent));
        }
        m_holds = 1;
        return true;
    }

private:
    CRITICAL_SECTION m_section;
    // Threads waiting in Lock, and the condition that the last of them to get the lock wakes.
    std::atomic<long> m_waiters{0};
    CONDITION_VARIABLE m_waitersIn;
    // How often the owner holds the lock; only the owner reads or changes it, and 0 while a wait has let it go.
    int m_holds = 0;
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
