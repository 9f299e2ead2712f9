/*
 * Collects events reported to the process's log sink in a list guarded by one lock, and sets a
 * manual-reset event at each report so that WaitFor sleeps until something new arrives instead of
 * polling. ScopedRecordingSink owns a shared instance and installs it for its own life.
 */
#include "RecordingEventSink.h"

void CRecordingEventSink::Report(const std::wstring& source, WORD type, DWORD eventId, const std::wstring& text)
{
    ScopedLock hold(m_lock);
    m_events.push_back({source, type, eventId, text});
    // Set after the push, so a waiter that wakes already finds the new event in the list.
    SetEvent(m_reported.Get());
}

std::vector<CRecordingEventSink::Event> CRecordingEventSink::Events()
{
    ScopedLock hold(m_lock);
    return m_events;
}

size_t CRecordingEventSink::Count(const std::wstring& part)
{
    ScopedLock hold(m_lock);
    size_t count = 0;
    for (const Event& event : m_events) {
        if (event.text.find(part) != std::wstring::npos) ++count;
    }
    return count;
}

bool CRecordingEventSink::WaitFor(const std::wstring& part, DWORD timeoutMs, size_t count)
{
    // With a 500 ms time-out the deadline is 500 ms from now, and each pass waits only for the
    // time left.
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        // Reset before counting: a report after the count sets the event again and ends the wait below.
        ResetEvent(m_reported.Get());
        if (Count(part) >= count) return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        // Wakes at the next report or at the deadline; the loop then counts again.
        WaitForSingleObject(m_reported.Get(), static_cast<DWORD>(deadline - now));
    }
}

void CRecordingEventSink::Clear()
{
    ScopedLock hold(m_lock);
    // Leaves the event as it is; a waiter just counts again.
    m_events.clear();
}

ScopedRecordingSink::ScopedRecordingSink() : m_sink(std::make_shared<CRecordingEventSink>())
{
    SetEventLogSink(m_sink);
}

ScopedRecordingSink::~ScopedRecordingSink()
{
    // Passing nullptr to SetEventLogSink undoes the install.
    SetEventLogSink(nullptr);
}
