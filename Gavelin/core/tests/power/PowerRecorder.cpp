/*
 * Supplies g_powerPlatform, the function table the power code calls, filled with functions that
 * write each call as text to a list shared by the whole process and answer from a configured
 * PowerRecorderAnswers instead of the platform. Reset replaces the answers and clears the list,
 * and Calls copies the list out. Failing results pass through Answer, which sets the configured
 * last error for the caller to read. When GAVELIN_POWER_RECORD is set, each recorded line is also
 * appended to that file so that a test in another process can read it.
 */
#include "PowerRecorder.h"

#include "power/PowerPlatform.h"

#include "base/CriticalSection.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"

namespace {

CriticalSection g_lock;
PowerRecorderAnswers g_answers;
std::vector<std::wstring> g_calls;

// A program built with this table and run by a test in another process writes each call as a UTF-8 line to the file
// that GAVELIN_POWER_RECORD names, so that the test can read what it asked of the platform.
void AppendToRecordFile(const std::wstring& call)
{
    // GetEnvironmentVariableW returns 0 when the variable is unset and the needed size when the
    // buffer is too small, so an unset variable or a path of MAX_PATH or more writes nothing.
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"GAVELIN_POWER_RECORD", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    // With FILE_APPEND_DATA and OPEN_ALWAYS, the first call creates the file and later calls add
    // to its end. Shared read and write access lets the reading test and other writers open it at
    // the same time.
    ScopedHandle file(CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return;
    const std::string line = ToCodePage(call, CP_UTF8) + "\n";
    DWORD written = 0;
    WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// The line goes to the list and the file under one lock, so the file's line order matches the
// list's even when calls come from several threads.
void Record(const std::wstring& call)
{
    ScopedLock lock(g_lock);
    g_calls.push_back(call);
    AppendToRecordFile(call);
}

// A success passes through with the last error untouched. A false result first sets the last error
// to failureError, so by default the caller's error is ERROR_ACCESS_DENIED.
template <typename T>
T Answer(T result)
{
    if (!result) {
        ScopedLock lock(g_lock);
        SetLastError(g_answers.failureError);
    }
    return result;
}

BOOL WINAPI RecordExitWindowsEx(UINT flags, DWORD reason)
{
    Record(Format(L"ExitWindowsEx flags=0x%08X reason=0x%X", flags, reason));
    return Answer(g_answers.exitWindowsResult);
}

BOOLEAN WINAPI RecordSetSuspendState(BOOLEAN hibernate, BOOLEAN force, BOOLEAN wakeupEventsDisabled)
{
    Record(Format(L"SetSuspendState hibernate=%d force=%d wakeupEventsDisabled=%d", hibernate, force,
                  wakeupEventsDisabled));
    return Answer(g_answers.setSuspendStateResult);
}

BOOL WINAPI RecordSetSystemPowerState(BOOL suspend, BOOL force)
{
    Record(Format(L"SetSystemPowerState suspend=%d force=%d", suspend, force));
    return Answer(g_answers.setSystemPowerStateResult);
}

// A "not allowed" answer is returned as is and sets no last error.
BOOLEAN WINAPI RecordIsSuspendAllowed()
{
    Record(L"IsPwrSuspendAllowed");
    return g_answers.suspendAllowed;
}

BOOLEAN WINAPI RecordIsHibernateAllowed()
{
    Record(L"IsPwrHibernateAllowed");
    return g_answers.hibernateAllowed;
}

// Returns a Win32 error code rather than a BOOL. The default ERROR_SUCCESS means the privilege was
// granted.
DWORD RecordEnableShutdownPrivilege()
{
    Record(L"EnableShutdownPrivilege");
    return g_answers.privilegeError;
}

// This check is not recorded, so the platform choice never adds a line to the call lists.
BOOL RecordIsNtPlatform() { return g_answers.ntPlatform; }

EXECUTION_STATE WINAPI RecordSetThreadExecutionState(EXECUTION_STATE flags)
{
    Record(Format(L"SetThreadExecutionState 0x%08X", flags));
    return ES_CONTINUOUS;
}

BOOL WINAPI RecordShutdownBlockReasonCreate(HWND window, LPCWSTR reason)
{
    // Only whether a window was given is recorded, not the handle value, so the text is the same
    // from run to run. A null reason prints as "(null)".
    Record(Format(L"ShutdownBlockReasonCreate window=%d reason=%ls", window != nullptr, reason ? reason : L"(null)"));
    return TRUE;
}

BOOL WINAPI RecordShutdownBlockReasonDestroy(HWND window)
{
    Record(Format(L"ShutdownBlockReasonDestroy window=%d", window != nullptr));
    return TRUE;
}

BOOL RecordIsVistaOrLater()
{
    ScopedLock lock(g_lock);
    return g_answers.vistaOrLater;
}

void RecordTapShiftKey() { Record(L"TapShiftKey"); }

// Records the requested wait without sleeping.
void WINAPI RecordSleep(DWORD milliseconds) { Record(Format(L"Sleep %lu", milliseconds)); }

} // namespace

// The initializer is positional, so its entries must follow the order of PowerPlatform's fields.
const PowerPlatform g_powerPlatform = {
    RecordExitWindowsEx,           RecordSetSuspendState,           RecordSetSystemPowerState,
    RecordIsSuspendAllowed,        RecordIsHibernateAllowed,        RecordEnableShutdownPrivilege,
    RecordIsNtPlatform,            RecordSetThreadExecutionState,   RecordShutdownBlockReasonCreate,
    RecordShutdownBlockReasonDestroy, RecordIsVistaOrLater,         RecordTapShiftKey,
    RecordSleep,
};

// Answers and calls change together under the lock, so no recording can see new answers next to
// old calls.
void PowerRecorder::Reset(const PowerRecorderAnswers& answers)
{
    ScopedLock lock(g_lock);
    g_answers = answers;
    g_calls.clear();
}

// Returns a copy taken under the lock, so the caller can compare it while other threads keep
// recording.
std::vector<std::wstring> PowerRecorder::Calls()
{
    ScopedLock lock(g_lock);
    return g_calls;
}
