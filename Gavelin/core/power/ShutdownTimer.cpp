/*
 * Runs a countdown on a thread of its own and reports its progress by posting messages to the
 * notify window. Set stores the target, action and notice minutes under m_stateLock. Start joins
 * any earlier thread, clears the manual-reset stop event and starts Run. Run waits on that event
 * for one tick at a time and reads the remaining seconds from m_clock, so a Set made while it runs
 * takes effect at the next tick. Stop signals the event and waits for the thread; m_controlLock
 * keeps Start and Stop from overlapping.
 */
#include "ShutdownTimer.h"

#include "base/LastError.h"
#include "base/Thread.h"

#include <ctime>

// The default clock is the wall clock in whole seconds, and a tick lasts 1000 ms.
CShutdownTimer::CShutdownTimer() : CShutdownTimer([] { return _time64(nullptr); }, 1000) {}

CShutdownTimer::CShutdownTimer(Clock clock, DWORD tickMilliseconds)
    : m_clock(std::move(clock)), m_tickMilliseconds(tickMilliseconds)
{
    // Signalled while no countdown runs.
    m_stopEvent.Reset(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    // The error is kept so that Start can report it; the constructor itself cannot fail.
    if (!m_stopEvent.IsValid()) m_stopEventError = GetLastError();
}

// The thread runs this object's Run, so it must have ended before the members go.
CShutdownTimer::~CShutdownTimer() { Stop(); }

void CShutdownTimer::Set(__time64_t target, DWORD action, DWORD noticeMinutes)
{
    ScopedLock lock(m_stateLock);
    m_targetTime = target;
    m_action = action;
    m_noticeMinutes = noticeMinutes;
    // A new target may post its notice again.
    m_noticed = FALSE;
}

HRESULT CShutdownTimer::Start()
{
    ScopedLock control(m_controlLock);
    StopThread();
    // A failed creation answers with the saved error, or ERROR_INVALID_HANDLE when none was saved.
    if (!m_stopEvent.IsValid()) return HResultFromWin32(m_stopEventError ? m_stopEventError : ERROR_INVALID_HANDLE);
    // If the event stayed signalled, the first wait in Run would return at once, and Run would
    // post Started and then Stopped.
    if (!ResetEvent(m_stopEvent.Get())) return HResultFromLastError();
    HRESULT hr = StartThread(ThreadProc, this, m_thread);
    // The event is set back to signalled, so it stays signalled while no thread runs.
    if (FAILED(hr)) SetEvent(m_stopEvent.Get());
    return hr;
}

void CShutdownTimer::Stop()
{
    ScopedLock control(m_controlLock);
    StopThread();
}

void CShutdownTimer::StopThread()
{
    // The wait in Run ends at once instead of at the end of the current tick.
    if (m_stopEvent.IsValid()) SetEvent(m_stopEvent.Get());
    if (m_thread.IsValid()) {
        WaitForSingleObject(m_thread.Get(), INFINITE);
        m_thread.Reset();
    }
    // m_noticed is cleared only after the join, so the ended thread cannot set it again.
    ScopedLock lock(m_stateLock);
    m_noticed = FALSE;
}

BOOL CShutdownTimer::IsRunning() const
{
    ScopedLock lock(m_stateLock);
    return m_running;
}

__time64_t CShutdownTimer::GetRemainingTime()
{
    ScopedLock lock(m_stateLock);
    if (!m_running) return 0;
    // For example, a target of 1000 and a clock of 940 give 60; a clock of 1005 gives -5, which is
    // clamped to 0, and Run treats 0 as expiry.
    __time64_t remaining = m_targetTime - m_clock();
    return remaining > 0 ? remaining : 0;
}

DWORD CShutdownTimer::GetAction()
{
    ScopedLock lock(m_stateLock);
    return m_action;
}

__time64_t CShutdownTimer::GetTargetTime()
{
    ScopedLock lock(m_stateLock);
    return m_targetTime;
}

DWORD CShutdownTimer::GetNoticeMinutes()
{
    ScopedLock lock(m_stateLock);
    return m_noticeMinutes;
}

void CShutdownTimer::SetNotifyWindow(HWND window)
{
    ScopedLock lock(m_stateLock);
    m_notifyWindow = window;
}

unsigned __stdcall CShutdownTimer::ThreadProc(void* parameter)
{
    try {
        static_cast<CShutdownTimer*>(parameter)->Run();
    } catch (...) {
        // Nothing may unwind into the platform's thread start.
    }
    return 0;
}

void CShutdownTimer::Post(ShutdownTimerEvent event, LPARAM value)
{
    HWND window;
    {
        // The handle is copied under the lock, and the message is posted outside it.
        ScopedLock lock(m_stateLock);
        window = m_notifyWindow;
    }
    // Posted, never sent: the thread must not wait for the window's thread, which may be inside Stop.
    if (window) PostMessageW(window, WM_SHUTDOWN_TIMER, event, value);
}

void CShutdownTimer::Run()
{
    {
        ScopedLock lock(m_stateLock);
        // This must come before the first GetRemainingTime, which answers 0 while the timer is
        // idle; a previous of 0 would never be above the notice time.
        m_running = TRUE;
    }
    Post(ShutdownTimerStarted, 0);

    // The notice goes out at the first tick at or below the notice time that follows one above it. Waiting for the
    // exact second would miss it whenever a tick comes late and skips that second.
    __time64_t previous = GetRemainingTime();
    // The loop goes on only while the wait times out; a signalled stop event ends it without
    // Expired.
    while (WaitForSingleObject(m_stopEvent.Get(), m_tickMilliseconds) == WAIT_TIMEOUT) {
        __time64_t remaining = GetRemainingTime();
        if (remaining == 0) {
            Post(ShutdownTimerExpired, 0);
            break;
        }
        Post(ShutdownTimerTick, 0);
        DWORD noticeMinutes = 0;
        {
            ScopedLock lock(m_stateLock);
            // The widening happens before the multiplication, so large minute counts cannot
            // overflow a DWORD.
            __time64_t noticeSeconds = static_cast<__time64_t>(m_noticeMinutes) * 60;
            // With 5 minutes the notice time is 300 s. With previous 302 and remaining 299, the
            // notice is posted once. A countdown that starts with 200 s left never has previous
            // above 300, so it posts no notice.
            if (!m_noticed && remaining <= noticeSeconds && previous > noticeSeconds) {
                m_noticed = TRUE;
                noticeMinutes = m_noticeMinutes;
            }
        }
        if (noticeMinutes != 0) Post(ShutdownTimerNotice, static_cast<LPARAM>(noticeMinutes));
        previous = remaining;
    }

    {
        ScopedLock lock(m_stateLock);
        // m_running is cleared before Stopped is posted, so a window that handles Stopped sees
        // IsRunning as FALSE.
        m_running = FALSE;
    }
    Post(ShutdownTimerStopped, 0);
}
