#pragma once
#include <windows.h>

#include "ScopedHandle.h"

// A thread's body. It must catch everything: an exception may not leave a thread procedure.
using ThreadProcedure = unsigned(__stdcall*)(void* argument);

// Starts a thread with the C runtime set up for it and hands its handle to the caller. stackReserveBytes 0 takes the
// program's default; any other size is reserved, not committed. A suspended thread waits for ResumeThread. HRESULT of
// the last error when no thread started.
HRESULT StartThread(ThreadProcedure procedure, void* argument, ScopedHandle& thread, SIZE_T stackReserveBytes = 0,
                    bool suspended = false);
