/*
 * Waits for overlapped I/O by the operation's status rather than its event. Deadlines on the tick
 * count let repeated waits share one time-out.
 */
#include "OverlappedWait.h"

ULONGLONG DeadlineAfter(DWORD timeoutMs)
{
    return timeoutMs == INFINITE ? kNoDeadline : GetTickCount64() + timeoutMs;
}

DWORD RemainingMs(ULONGLONG deadline)
{
    if (deadline == kNoDeadline) return INFINITE;
    ULONGLONG now = GetTickCount64();
    // Past the deadline this gives 0, so the next wait only polls instead of the subtraction
    // wrapping to a huge count.
    return deadline > now ? static_cast<DWORD>(deadline - now) : 0;
}

DWORD WaitForOverlapped(const OVERLAPPED& overlapped, const HANDLE* handles, DWORD count, DWORD timeoutMs)
{
    ULONGLONG deadline = DeadlineAfter(timeoutMs);
    DWORD wait = WaitForMultipleObjects(count, handles, FALSE, timeoutMs);
    while (wait == WAIT_OBJECT_0 && !HasOverlappedIoCompleted(&overlapped)) {
        // A signal left over from an earlier operation is cleared before waiting again for the
        // time that remains.
        ResetEvent(handles[0]);
        // Ended between the test and the reset: its signal is gone, its status is not.
        if (HasOverlappedIoCompleted(&overlapped)) break;
        wait = WaitForMultipleObjects(count, handles, FALSE, RemainingMs(deadline));
    }
    return wait;
}

void CancelOverlapped(HANDLE file, OVERLAPPED& overlapped)
{
    CancelIoEx(file, &overlapped);
    WaitForOverlapped(overlapped, &overlapped.hEvent, 1, INFINITE);
}
