#include "ConnectionTable.h"

ConnectionSlot::ConnectionSlot() : stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

size_t CConnectionTable::Count()
{
    ScopedLock hold(m_lock);
    return m_slots.size();
}

void CConnectionTable::Add(const std::shared_ptr<ConnectionSlot>& slot)
{
    ScopedLock hold(m_lock);
    m_slots.push_back(slot);
}

void CConnectionTable::Remove(const ConnectionSlot* slot)
{
    ScopedLock hold(m_lock);
    m_slots.remove_if([slot](const std::shared_ptr<ConnectionSlot>& s) { return s.get() == slot; });
}

std::shared_ptr<ConnectionSlot> CConnectionTable::EvictOldestUnauthenticated()
{
    ScopedLock hold(m_lock);
    for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
        if ((*it)->authenticated) continue;
        std::shared_ptr<ConnectionSlot> slot = *it;
        m_slots.erase(it);
        slot->evicted = true;
        SetEvent(slot->stopEvent.Get());
        return slot;
    }
    return nullptr;
}

void CConnectionTable::StopAll()
{
    ScopedLock hold(m_lock);
    for (const auto& slot : m_slots) SetEvent(slot->stopEvent.Get());
}
