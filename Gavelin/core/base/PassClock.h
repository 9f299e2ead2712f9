#pragma once
#include <windows.h>

// Time since a pass of work began, by the performance counter: the tick count moves in steps of 16 ms on Windows, too
// coarse for passes of 10 or 20.
class CPassClock {
public:
    CPassClock() { Restart(); }
    void Restart() { QueryPerformanceCounter(&m_start); }
    bool HasSpent(DWORD milliseconds) const
    {
        LARGE_INTEGER now, frequency;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        return (now.QuadPart - m_start.QuadPart) * 1000 >= static_cast<LONGLONG>(milliseconds) * frequency.QuadPart;
    }

private:
    LARGE_INTEGER m_start;
};
