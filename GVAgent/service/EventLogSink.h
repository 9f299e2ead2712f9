#pragma once
#include <windows.h>

#include <memory>
#include <string>

// Where the services' event-log entries go. The process writes through the sink installed here; by default that is
// the system's event log. Tests install their own sink to see what was reported (Wine's event log keeps nothing).
class IEventLogSink {
public:
    virtual ~IEventLogSink() = default;
    // One event with a single insertion string, in the event log of `source`.
    virtual void Report(const std::wstring& source, WORD type, DWORD eventId, const std::wstring& text) = 0;
};

// The system's event log: registers the source for each event and reports it with the user SID of the process.
class CEventLogSink : public IEventLogSink {
public:
    CEventLogSink();
    void Report(const std::wstring& source, WORD type, DWORD eventId, const std::wstring& text) override;

private:
    std::unique_ptr<BYTE[]> m_tokenUser;  // TOKEN_USER of the process, or null when it could not be read
};

// nullptr puts the system's event log back.
void SetEventLogSink(std::shared_ptr<IEventLogSink> sink);
std::shared_ptr<IEventLogSink> GetEventLogSink();
