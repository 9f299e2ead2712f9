/*
 * Starts a thread through _beginthreadex so the C runtime is set up for it, and hands the handle
 * to a ScopedHandle.
 */
#include "Thread.h"

#include "LastError.h"

#include <process.h>

HRESULT StartThread(ThreadProcedure procedure, void* argument, ScopedHandle& thread, SIZE_T stackReserveBytes,
                    bool suspended)
{
    const unsigned flags =
        (stackReserveBytes ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0) | (suspended ? CREATE_SUSPENDED : 0);
    // Cleared first, so a failure that sets no error is reported as ERROR_NOT_ENOUGH_MEMORY rather
    // than as success.
    SetLastError(ERROR_SUCCESS);
    uintptr_t started =
        _beginthreadex(nullptr, static_cast<unsigned>(stackReserveBytes), procedure, argument, flags, nullptr);
    if (!started) {
        const DWORD error = GetLastError();
        return HResultFromWin32(error != ERROR_SUCCESS ? error : ERROR_NOT_ENOUGH_MEMORY);
    }
    thread.Reset(reinterpret_cast<HANDLE>(started));
    return S_OK;
}
