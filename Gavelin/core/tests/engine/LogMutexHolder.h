#pragma once
// Other processes that take the machine-wide action log mutex: a stuck writer (or any program that creates the name)
// that holds it until told, and a healthy busy writer that holds it in short holds one after the other, appending a
// line each time. Each is a child of the test program (a test below of the same program) that starts, says so, and
// stops when told.
#include "engine/ActionLogFileWriter.h"
#include "engine/ActionLogFiles.h"
#include "engine/ActionLogMutex.h"

#include "base/ScopedHandle.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

constexpr const wchar_t* kLogMutexChildVariable = L"GAVELIN_LOG_MUTEX_CHILD";
constexpr const wchar_t* kLogMutexChildFolderVariable = L"GAVELIN_LOG_MUTEX_CHILD_FOLDER";
// The busy writer's holds: long for a healthy writer (a batch on a slow disk), with short gaps between them, so that
// a process that gives up at its first try that finds the mutex held nearly always gives up.
constexpr DWORD kBusyWriterHoldMs = 12;
constexpr DWORD kBusyWriterGapMs = 2;

class ChildLogMutexProcess {
public:
    // filter: the child's test; folder: where a writing child writes.
    ChildLogMutexProcess(const wchar_t* filter, const std::wstring& folder)
    {
        const std::wstring prefix = Format(L"GavelinLogMutexChild-%lu-%llu-", GetCurrentProcessId(), GetTickCount64());
        m_started.Reset(CreateEventW(nullptr, TRUE, FALSE, (prefix + L"started").c_str()));
        m_stop.Reset(CreateEventW(nullptr, TRUE, FALSE, (prefix + L"stop").c_str()));
        wchar_t program[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        std::wstring commandLine = Format(L"\"%ls\" --gtest_filter=%ls", program, filter);
        SetEnvironmentVariableW(kLogMutexChildVariable, prefix.c_str());
        SetEnvironmentVariableW(kLogMutexChildFolderVariable, folder.c_str());
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        if (CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &process)) {
            CloseHandle(process.hThread);
            m_process.Reset(process.hProcess);
        }
        SetEnvironmentVariableW(kLogMutexChildVariable, nullptr);
        SetEnvironmentVariableW(kLogMutexChildFolderVariable, nullptr);
    }

    ~ChildLogMutexProcess() { Release(); }
    ChildLogMutexProcess(const ChildLogMutexProcess&) = delete;
    ChildLogMutexProcess& operator=(const ChildLogMutexProcess&) = delete;

    // True once the child holds the mutex (the busy writer: during its first hold).
    bool WaitHeld()
    {
        if (!m_process.IsValid()) return false;
        HANDLE handles[] = {m_started.Get(), m_process.Get()};
        return WaitForMultipleObjects(2, handles, FALSE, 30000) == WAIT_OBJECT_0;
    }

    // Lets the mutex go for good and waits for the child's end; its exit code.
    DWORD Release()
    {
        if (!m_process.IsValid()) return ERROR_INVALID_HANDLE;
        SetEvent(m_stop.Get());
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(m_process.Get(), 30000) == WAIT_OBJECT_0) GetExitCodeProcess(m_process.Get(), &code);
        m_process.Reset();
        return code;
    }

private:
    ScopedHandle m_started;
    ScopedHandle m_stop;
    ScopedHandle m_process;
};

// A stuck holder.
class ChildLogMutexHolder : public ChildLogMutexProcess {
public:
    ChildLogMutexHolder() : ChildLogMutexProcess(L"LogMutexHolderChild.*", L"") {}
};

// A healthy writer of another process, busy: it appends its lines to the folder in holds of kBusyWriterHoldMs.
class ChildLogMutexBusyWriter : public ChildLogMutexProcess {
public:
    explicit ChildLogMutexBusyWriter(const std::wstring& folder)
        : ChildLogMutexProcess(L"LogMutexBusyWriterChild.*", folder)
    {
    }
};

// The child's side: its two events; false (the test skipped) when the test program runs on its own.
inline bool OpenChildEvents(ScopedHandle& started, ScopedHandle& stop, std::wstring& folder)
{
    wchar_t prefix[256] = {};
    if (!GetEnvironmentVariableW(kLogMutexChildVariable, prefix, ARRAYSIZE(prefix))) return false;
    wchar_t path[MAX_PATH] = {};
    GetEnvironmentVariableW(kLogMutexChildFolderVariable, path, MAX_PATH);
    folder = path;
    started.Reset(OpenEventW(EVENT_MODIFY_STATE, FALSE, (std::wstring(prefix) + L"started").c_str()));
    stop.Reset(OpenEventW(SYNCHRONIZE, FALSE, (std::wstring(prefix) + L"stop").c_str()));
    return true;
}

inline void HoldLogMutexForParent()
{
    ScopedHandle held, release;
    std::wstring folder;
    if (!OpenChildEvents(held, release, folder)) GTEST_SKIP() << "the child of the tests that need the log mutex held";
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

inline void WriteBusilyForParent()
{
    ScopedHandle started, stop;
    std::wstring folder;
    if (!OpenChildEvents(started, stop, folder)) GTEST_SKIP() << "the child of the tests that need a busy writer";
    ASSERT_TRUE(started.IsValid() && stop.IsValid());
    const auto resolved = std::make_shared<const std::wstring>(ResolveActionLogFolder(folder));
    const ActionLogWriterIdentity identity = GetActionLogWriterIdentity();
    for (unsigned n = 0;; ++n) {
        CActionItem item;
        item.Type = 3;
        item.Host.DisplayName = Format(L"busy-%06u", n);
        ActionLogLine line;
        line.Folder = resolved;
        line.SizeLimit = ~0ull;
        ASSERT_EQ(S_OK, line.Bytes.SetString(FormatActionLogLine(item, identity).c_str()));
        CActionLogMutex mutex;
        ASSERT_EQ(0u, mutex.Acquire());
        AppendActionLogLines({&line});
        ASSERT_EQ(S_OK, line.Result);
        // Said while held, so that the parent's next step meets a hold, not a gap.
        if (n == 0) SetEvent(started.Get());
        // Held on, as a slow disk would keep it, then a short gap.
        const bool stopping = WaitForSingleObject(stop.Get(), kBusyWriterHoldMs) == WAIT_OBJECT_0;
        mutex.Release();
        if (stopping || WaitForSingleObject(stop.Get(), kBusyWriterGapMs) == WAIT_OBJECT_0) return;
    }
}
