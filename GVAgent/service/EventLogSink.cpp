/*
 * The sink lives in a never-freed, lock-guarded slot. GetEventLogSink makes a CEventLogSink on
 * first use unless SetEventLogSink installed another one. It returns a shared_ptr, so a caller
 * keeps its sink alive even if the slot is replaced meanwhile. CEventLogSink reads the process's
 * user once at construction and attaches it to every event.
 */
#include "EventLogSink.h"

#include "base/CriticalSection.h"
#include "base/ScopedHandle.h"

namespace {

struct SinkSlot {
    CriticalSection lock;
    std::shared_ptr<IEventLogSink> sink;
};

// Never destroyed: a connection thread still running a long command may log while the process ends.
SinkSlot& Slot()
{
    static SinkSlot* slot = new SinkSlot;
    return *slot;
}

// An event source registration.
using EventSourceTraits = NullHandleTraits<HANDLE, DeregisterEventSource>;
using ScopedEventSource = ScopedObject<EventSourceTraits>;

} // namespace

CEventLogSink::CEventLogSink()
{
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return;
    ScopedHandle token(raw);
    DWORD size = 0;
    // The call without a buffer only asks for the size and fails by design, so the size is
    // checked, not the return value.
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return;
    auto buffer = std::make_unique<BYTE[]>(size);
    // On any failure m_tokenUser stays null, and events are reported without a SID.
    if (GetTokenInformation(token.Get(), TokenUser, buffer.get(), size, &size)) m_tokenUser = std::move(buffer);
}

void CEventLogSink::Report(const std::wstring& source, WORD type, DWORD eventId, const std::wstring& text)
{
    // The source is registered and deregistered for each event, so no handle outlives a call.
    ScopedEventSource eventSource(RegisterEventSourceW(nullptr, source.c_str()));
    if (!eventSource) return;  // an unregistered source writes no event
    PSID sid = m_tokenUser ? reinterpret_cast<TOKEN_USER*>(m_tokenUser.get())->User.Sid : nullptr;
    LPCWSTR strings[1] = {text.c_str()};
    // Category 0, one insertion string and no binary data; the result of ReportEventW is not
    // checked.
    ReportEventW(eventSource.Get(), type, 0, eventId, sid, 1, 0, strings, nullptr);
}

void SetEventLogSink(std::shared_ptr<IEventLogSink> sink)
{
    SinkSlot& slot = Slot();
    ScopedLock hold(slot.lock);
    slot.sink = std::move(sink);
}

std::shared_ptr<IEventLogSink> GetEventLogSink()
{
    SinkSlot& slot = Slot();
    ScopedLock hold(slot.lock);
    // Made under the lock, so concurrent first callers share one sink.
    if (!slot.sink) slot.sink = std::make_shared<CEventLogSink>();
    return slot.sink;
}
