// The recursive lock's hand-over to waiting threads in the middle of long work.
#include "base/CriticalSection.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

constexpr DWORD kWaitMs = 10000;

// Handles the lock's waiting thread: it takes the lock, notes that it had it, and lets it go.
class Waiter {
public:
    explicit Waiter(CriticalSection& lock) : m_lock(lock)
    {
        m_thread = std::thread([this] {
            ScopedLock held(m_lock);
            m_hadLock = true;
        });
    }
    ~Waiter()
    {
        if (m_thread.joinable()) m_thread.join();
    }
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    bool HadLock() const { return m_hadLock; }
    void Join() { m_thread.join(); }

private:
    CriticalSection& m_lock;
    std::atomic<bool> m_hadLock{false};
    std::thread m_thread;
};

// Until another thread waits for the lock (false after the time).
bool WaitForWaiter(const CriticalSection& lock)
{
    for (const ULONGLONG start = GetTickCount64(); !lock.HasWaiters(); Sleep(1)) {
        if (GetTickCount64() - start > kWaitMs) return false;
    }
    return true;
}

TEST(CriticalSectionTest, YieldLetsTheWaitingThreadHaveTheLockAndTakesItBackAfterIt)
{
    CriticalSection lock;
    lock.Lock();
    Waiter waiter(lock);
    if (!WaitForWaiter(lock)) {
        lock.Unlock();
        FAIL() << "the waiter never waited";
    }
    EXPECT_FALSE(waiter.HadLock());
    EXPECT_TRUE(lock.YieldToWaiters(kWaitMs));
    // Back with the lock only after the waiter had it.
    EXPECT_TRUE(waiter.HadLock());
    EXPECT_FALSE(lock.HasWaiters());
    // Held once still: the next yield finds nobody waiting, and the lock goes with one release.
    EXPECT_FALSE(lock.YieldToWaiters(kWaitMs));
    lock.Unlock();
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
}

TEST(CriticalSectionTest, YieldLetsNothingGoWhenNobodyWaitsOrTheLockIsHeldTwice)
{
    CriticalSection lock;
    lock.Lock();
    EXPECT_FALSE(lock.YieldToWaiters(kWaitMs)) << "nobody waits";

    lock.Lock();
    Waiter waiter(lock);
    if (!WaitForWaiter(lock)) {
        lock.Unlock();
        lock.Unlock();
        FAIL() << "the waiter never waited";
    }
    // One release of two holds would not free the lock: the yield lets nothing go and the waiter keeps waiting.
    EXPECT_FALSE(lock.YieldToWaiters(kWaitMs)) << "held twice";
    EXPECT_TRUE(lock.HasWaiters());
    EXPECT_FALSE(waiter.HadLock());
    lock.Unlock();
    // Its twin held once lets the waiter in.
    EXPECT_TRUE(lock.YieldToWaiters(kWaitMs)) << "held once";
    EXPECT_TRUE(waiter.HadLock());
    lock.Unlock();
}

// A condition wait lets the lock go as well: a thread that takes it meanwhile holds it once, and can yield it.
TEST(CriticalSectionTest, AThreadThatTakesTheLockDuringAConditionWaitCanYieldIt)
{
    CriticalSection lock;
    CONDITION_VARIABLE woken;
    InitializeConditionVariable(&woken);
    bool sleeping = false;
    bool wake = false;
    std::thread sleeper([&] {
        ScopedLock held(lock);
        sleeping = true;
        while (!wake) lock.Wait(woken);
    });
    // Set under the lock before the wait, which lets the lock go: once this thread reads it, the sleeper waits.
    for (const ULONGLONG start = GetTickCount64(); GetTickCount64() - start < kWaitMs; Sleep(1)) {
        ScopedLock held(lock);
        if (sleeping) break;
    }
    bool yielded = false;
    bool waiterHadLock = false;
    {
        ScopedLock held(lock);
        Waiter waiter(lock);
        if (WaitForWaiter(lock)) {
            yielded = lock.YieldToWaiters(kWaitMs);
            waiterHadLock = waiter.HadLock();
        }
        wake = true;
        WakeAllConditionVariable(&woken);
        lock.Unlock();
        waiter.Join();
        lock.Lock();
    }
    sleeper.join();
    EXPECT_TRUE(sleeping);
    EXPECT_TRUE(yielded);
    EXPECT_TRUE(waiterHadLock);
}

}  // namespace
