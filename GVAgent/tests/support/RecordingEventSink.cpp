#include "RecordingEventSink.h"

void CRecordingEventSink::Report(const std::wstring& source, WORD type, DWORD eventId, const std::wstring& text)
{
    ScopedLock hold(m_lock);
    m_events.push_back({source, type, eventId, text});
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

bool CRecordingEventSink::WaitFor(const std::wstring& part, DWORD timeoutMs)
{
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (Count(part)) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(20);
    }
}

void CRecordingEventSink::Clear()
{
    ScopedLock hold(m_lock);
    m_events.clear();
}

ScopedRecordingSink::ScopedRecordingSink() : m_sink(std::make_shared<CRecordingEventSink>())
{
    SetEventLogSink(m_sink);
}

ScopedRecordingSink::~ScopedRecordingSink()
{
    SetEventLogSink(nullptr);
}
