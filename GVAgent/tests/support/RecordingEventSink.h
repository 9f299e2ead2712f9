#pragma once
#include "service/EventLogSink.h"

#include "base/CriticalSection.h"
#include "base/ScopedHandle.h"

#include <string>
#include <vector>

// Keeps every reported event for the test to read, and installs itself as the process's sink for its life.
class CRecordingEventSink : public IEventLogSink {
public:
    struct Event {
        std::wstring source;
        WORD type;
        DWORD eventId;
        std::wstring text;
    };

    void Report(const std::wstring& source, WORD type, DWORD eventId, const std::wstring& text) override;
    std::vector<Event> Events();
    // Events whose text holds `part`.
    size_t Count(const std::wstring& part);
    // Waits up to the time-out for an event whose text holds `part` (for `count` of them).
    bool WaitFor(const std::wstring& part, DWORD timeoutMs, size_t count = 1);
    void Clear();

private:
    CriticalSection m_lock;
    std::vector<Event> m_events;
    // Set at every report, so that a waiter wakes at the event it waits for.
    ScopedHandle m_reported{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

// Installs a recording sink for its life and puts the system's sink back afterwards.
class ScopedRecordingSink {
public:
    ScopedRecordingSink();
    ~ScopedRecordingSink();
    ScopedRecordingSink(const ScopedRecordingSink&) = delete;
    ScopedRecordingSink& operator=(const ScopedRecordingSink&) = delete;
    CRecordingEventSink& operator*() const { return *m_sink; }
    CRecordingEventSink* operator->() const { return m_sink.get(); }

private:
    std::shared_ptr<CRecordingEventSink> m_sink;
};
