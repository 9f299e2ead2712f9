#pragma once
// Another process that holds the machine-wide action log mutex, as a stuck writer or any program that creates the
// name would: a child of the test program (the test below of the same program) creates the mutex, says so, and lets
// go when told.
#include "engine/ActionLogMutex.h"

#include "base/ScopedHandle.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

constexpr const wchar_t* kLogMutexHolderVariable = L"GAVELIN_LOG_MUTEX_HOLDER";

class ChildLogMutexHolder {
public:
    ChildLogMutexHolder()
    {
        const std::wstring prefix = Format(L"GavelinLogMutexHolder-%lu-%llu-", GetCurrentProcessId(), GetTickCount64());
        m_held.Reset(CreateEventW(nullptr, TRUE, FALSE, (prefix + L"held").c_str()));
        m_release.Reset(CreateEventW(nullptr, TRUE, FALSE, (prefix + L"release").c_str()));
        wchar_t program[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        std::wstring commandLine = Format(L"\"%ls\" --gtest_filter=LogMutexHolderChild.*", program);
        SetEnvironmentVariableW(kLogMutexHolderVariable, prefix.c_str());
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        if (CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &process)) {
            CloseHandle(process.hThread);
            m_process.Reset(process.hProcess);
        }
        SetEnvironmentVariableW(kLogMutexHolderVariable, nullptr);
    }

    ~ChildLogMutexHolder() { Release(); }
    ChildLogMutexHolder(const ChildLogMutexHolder&) = delete;
    ChildLogMutexHolder& operator=(const ChildLogMutexHolder&) = delete;

    // True once the child holds the mutex.
    bool WaitHeld()
    {
        if (!m_process.IsValid()) return false;
        HANDLE handles[] = {m_held.Get(), m_process.Get()};
        return WaitForMultipleObjects(2, handles, FALSE, 30000) == WAIT_OBJECT_0;
    }

    // Lets the mutex go and waits for the child's end; its exit code.
    DWORD Release()
    {
        if (!m_process.IsValid()) return ERROR_INVALID_HANDLE;
        SetEvent(m_release.Get());
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(m_process.Get(), 30000) == WAIT_OBJECT_0) GetExitCodeProcess(m_process.Get(), &code);
        m_process.Reset();
        return code;
    }

private:
    ScopedHandle m_held;
    ScopedHandle m_release;
    ScopedHandle m_process;
};

// The child's side; skipped when the test program runs on its own.
inline void HoldLogMutexForParent()
{
    wchar_t prefix[256] = {};
    if (!GetEnvironmentVariableW(kLogMutexHolderVariable, prefix, ARRAYSIZE(prefix))) {
        GTEST_SKIP() << "the child of the tests that need the log mutex held";
    }
    ScopedHandle held(OpenEventW(EVENT_MODIFY_STATE, FALSE, (std::wstring(prefix) + L"held").c_str()));
    ScopedHandle release(OpenEventW(SYNCHRONIZE, FALSE, (std::wstring(prefix) + L"release").c_str()));
    ASSERT_TRUE(held.IsValid() && release.IsValid());
    // Created, not opened: a writer of the parent may hold it for a moment.
    ScopedHandle mutex;
    for (int attempt = 0; attempt < 1000 && !mutex.IsValid(); ++attempt) {
        SetLastError(ERROR_SUCCESS);
        ScopedHandle made(CreateMutexW(nullptr, TRUE, CActionLogMutex::kName));
        if (made.IsValid() && GetLastError() == ERROR_SUCCESS) {
            mutex = std::move(made);
        } else {
            Sleep(10);
        }
    }
    ASSERT_TRUE(mutex.IsValid());
    SetEvent(held.Get());
    WaitForSingleObject(release.Get(), 120000);
    ReleaseMutex(mutex.Get());
}
