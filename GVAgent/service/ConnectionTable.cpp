#include "ConnectionTable.h"

namespace {

// Ends the exchange of one connection from another thread. The flag tells the exchange why its transfer failed; the
// shutdown of the receiving side makes a receive that starts after this fail at once, while a result the exchange
// still sends goes out as before; the cancellation ends the transfer under way (a shutdown alone does not wake a
// blocked receive on every stack). Called under the table's lock, while the socket is sure to be open.
void StopConnection(ConnectionSlot& slot)
{
    slot.stopped = true;
    shutdown(slot.socket, SD_RECEIVE);
    CancelIoEx(reinterpret_cast<HANDLE>(slot.socket), nullptr);
}

} // namespace

size_t CConnectionTable::Count()
{
    ScopedLock hold(m_lock);
    return m_slots.size();
}

void CConnectionTable::Add(const std::shared_ptr<ConnectionSlot>& slot)
{
    ScopedLock hold(m_lock);
    if (!m_idleEvents.empty()) {
        slot->receiveEvent = m_idleEvents.back();
        m_idleEvents.pop_back();
    } else {
        ScopedHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        // Without one the exchange makes its own.
        if (event.IsValid()) {
            slot->receiveEvent = event.Get();
            m_events.push_back(std::move(event));
        }
    }
    m_slots.push_back(slot);
}

void CConnectionTable::Remove(ConnectionSlot* slot)
{
    ScopedLock hold(m_lock);
    m_slots.remove_if([slot](const std::shared_ptr<ConnectionSlot>& s) { return s.get() == slot; });
    if (slot->receiveEvent) {
        m_idleEvents.push_back(slot->receiveEvent);
        slot->receiveEvent = nullptr;
    }
}

std::shared_ptr<ConnectionSlot> CConnectionTable::EvictOldestUnauthenticated()
{
    ScopedLock hold(m_lock);
    for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
        if ((*it)->authenticated) continue;
        std::shared_ptr<ConnectionSlot> slot = *it;
        m_slots.erase(it);
        slot->evicted = true;
        StopConnection(*slot);
        return slot;
    }
    return nullptr;
}

void CConnectionTable::StopAll()
{
    ScopedLock hold(m_lock);
    for (const auto& slot : m_slots) StopConnection(*slot);
}
