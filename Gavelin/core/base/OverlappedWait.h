#pragma once
#include <windows.h>

// Deadlines on the tick count for operations whose time-out covers several waits.
constexpr ULONGLONG kNoDeadline = ~0ull;
// INFINITE gives kNoDeadline.
ULONGLONG DeadlineAfter(DWORD timeoutMs);
// What is left until the deadline (0 once it has passed; INFINITE for kNoDeadline).
DWORD RemainingMs(ULONGLONG deadline);

// Waits for an overlapped operation under way, whose event is handles[0] (the others, if any, end the wait too), up to
// the time-out: WAIT_OBJECT_0 once the operation has ended, else what ended the wait. The event may stand signalled
// from an earlier operation that shared it (its completion may set it after this one's start has reset it): the
// operation's own status decides, which the system writes before it sets the event.
DWORD WaitForOverlapped(const OVERLAPPED& overlapped, const HANDLE* handles, DWORD count, DWORD timeoutMs);

// Cancels an overlapped operation on `file` (a socket, say) and waits until it has ended, so that the system has let
// go of its buffer and OVERLAPPED. It may have completed all the same; its status tells.
void CancelOverlapped(HANDLE file, OVERLAPPED& overlapped);
