#include "WmiTurn.h"

#include "base/CriticalSection.h"

namespace {

// Never destroyed: a connection that a thread still holds at process exit must find its lock.
CriticalSection& TurnLock()
{
    static CriticalSection* lock = new CriticalSection;
    return *lock;
}

} // namespace

CWmiTurn::CWmiTurn()
{
    TurnLock().Lock();
}

CWmiTurn::~CWmiTurn()
{
    TurnLock().Unlock();
}
