#pragma once
#include <windows.h>

#include "base/CriticalSection.h"
#include "base/ScopedHandle.h"

#include <functional>

// Posted by the shutdown timer's thread to its notify window: wParam a ShutdownTimerEvent, lParam the notice minutes
// for ShutdownTimerNotice, else 0.
constexpr UINT WM_SHUTDOWN_TIMER = WM_APP + 0x3EE;

enum ShutdownTimerEvent : WPARAM {
    ShutdownTimerStarted = 1,
    ShutdownTimerStopped = 2,   // always the last message of a countdown, after Expired too
    ShutdownTimerTick = 3,
    ShutdownTimerExpired = 4,
    ShutdownTimerNotice = 5,
};

// Counts down to a target time on a thread of its own, ticks once a second and posts its events to the notify window;
// the window carries out the action when the timer expires. At most one countdown runs.
class CShutdownTimer {
public:
    // Seconds since 1970-01-01 UTC.
    using Clock = std::function<__time64_t()>;

    CShutdownTimer();
    // For tests: the time source and the length of one tick.
    CShutdownTimer(Clock clock, DWORD tickMilliseconds);
    virtual ~CShutdownTimer();
    CShutdownTimer(const CShutdownTimer&) = delete;
    CShutdownTimer& operator=(const CShutdownTimer&) = delete;

    // Target time, action code and the minutes before the target at which one notice is posted (0: none).
    void Set(__time64_t target, DWORD action, DWORD noticeMinutes);
    // Stops a running countdown first.
    HRESULT Start();
    // Waits for the thread to end; it posts Stopped (without Expired) on its way out.
    void Stop();
    BOOL IsRunning() const;
    // Seconds to the target while running; 0 when idle or when the target has come.
    __time64_t GetRemainingTime();
    DWORD GetAction();
    __time64_t GetTargetTime();
    DWORD GetNoticeMinutes();

    // NULL (the default) posts nothing. Set it before Start.
    void SetNotifyWindow(HWND window);

private:
    static unsigned __stdcall ThreadProc(void* parameter);
    void Run();
    void Post(ShutdownTimerEvent event, LPARAM value);
    void StopThread();

    Clock m_clock;
    DWORD m_tickMilliseconds;
    ScopedHandle m_stopEvent;
    DWORD m_stopEventError = ERROR_SUCCESS;
    ScopedHandle m_thread;
    // Under m_stateLock:
    DWORD m_noticeMinutes = 0;
    BOOL m_noticed = FALSE;
    BOOL m_running = FALSE;
    __time64_t m_targetTime = 0;
    DWORD m_action = 0;
    HWND m_notifyWindow = nullptr;
    mutable CriticalSection m_stateLock;
    // Over starting and stopping the thread; the thread itself never takes it, so Stop can wait for it.
    CriticalSection m_controlLock;
};
