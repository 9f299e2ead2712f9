#pragma once
#include <windows.h>

#include "base/CriticalSection.h"

#include <utility>
#include <vector>

// Carries the events of worker threads to a window. Workers post each event under the serial number of the run it
// belongs to; the window's thread takes all that came since its last look, oldest first, on one posted notice per
// burst, however many events the burst holds. Events of a run that was replaced (an older serial number) are dropped
// where they are posted, so a window never acts on a run it has let go.
//
// The notice is a private message of the window (wParam: the serial number of the run it was posted for). A notice
// can be lost (a full message queue): the events stay queued, and the window's next look finds them (TakeLost, which
// leaves them to a notice still on its way).
template <class Event>
class CWorkerEvents {
public:
    CWorkerEvents() = default;
    CWorkerEvents(const CWorkerEvents&) = delete;
    CWorkerEvents& operator=(const CWorkerEvents&) = delete;

    // Where the notices go. Events posted before the window is known wait for it.
    void Bind(HWND window, UINT message)
    {
        ScopedLock lock(m_lock);
        m_window = window;
        m_message = message;
    }

    // A new run: events of earlier runs, queued or still to come, are dropped. Answers the run's serial number.
    UINT BeginRun()
    {
        ScopedLock lock(m_lock);
        m_events.clear();
        return ++m_run;
    }
    // No run any more: whatever comes is dropped (the window is going, or it gave up the run).
    void EndRun() { BeginRun(); }
    UINT CurrentRun() const
    {
        ScopedLock lock(m_lock);
        return m_run;
    }

    // Any thread. Queues the event when it belongs to the current run and posts the notice unless one is on its way.
    // FALSE when the event was dropped.
    bool Post(UINT run, Event event)
    {
        ScopedLock lock(m_lock);
        if (run != m_run) return false;
        m_events.push_back(std::move(event));
        // Posting under the lock keeps one notice per burst; PostMessage does not wait for the window's thread.
        if (!m_noticePosted && m_window) m_noticePosted = PostMessageW(m_window, m_message, m_run, 0) != FALSE;
        return true;
    }

    // The window's thread: every event queued so far, oldest first; the next event posts a new notice.
    std::vector<Event> Take()
    {
        ScopedLock lock(m_lock);
        return TakeLocked();
    }

    // The window's thread, at a time of its own (not on the notice): the events whose notice was lost. None while
    // their notice is still in the window's queue: they come in their turn.
    std::vector<Event> TakeLost()
    {
        HWND window = nullptr;
        UINT message = 0;
        {
            ScopedLock lock(m_lock);
            if (!m_noticePosted) return TakeLocked();
            window = m_window;
            message = m_message;
        }
        MSG pending;
        if (PeekMessageW(&pending, window, message, message, PM_NOREMOVE)) return {};
        return Take();
    }

    bool HasWaiting() const
    {
        ScopedLock lock(m_lock);
        return !m_events.empty();
    }

private:
    std::vector<Event> TakeLocked()
    {
        std::vector<Event> events;
        events.swap(m_events);
        m_noticePosted = false;
        return events;
    }

    mutable CriticalSection m_lock;
    HWND m_window = nullptr;
    UINT m_message = 0;
    UINT m_run = 0;
    bool m_noticePosted = false;
    std::vector<Event> m_events;
};
