// Logging while the process ends: the objects the connection threads log through live until the process is gone.

#include "base/ScopedHandle.h"
#include "base/Text.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

// Waits up to 20 seconds. Returns the probe's exit code, the CreateProcessW error, or WAIT_TIMEOUT
// after terminating a probe that hangs.
DWORD RunProbe(const std::wstring& logFile)
{
    std::wstring commandLine = Format(L"\"%ls\" \"%ls\"", BuildPath(L"GVAgent\\tests\\LogAtExitProbe.exe").c_str(),
                                      logFile.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return GetLastError();
    }
    ScopedHandle processHandle(process.hProcess), threadHandle(process.hThread);
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        return WAIT_TIMEOUT;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return code;
}

TEST(LogLifetime, ThreadsStillLoggingDoNotBreakTheProcessEnd)
{
    ScratchFolder folder;
    // Repeated ten times, because trouble on the way out depends on thread timing and may not show
    // in every run.
    for (int run = 0; run < 10; ++run) {
        std::wstring log = folder.Path(Format(L"probe-%d.log", run));
        EXPECT_EQ(RunProbe(log), 0u) << "run " << run;
        std::string text;
        HANDLE file = CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << "run " << run;
        ScopedHandle holder(file);
        char buffer[65536];
        DWORD read = 0;
        while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) text.append(buffer, read);
        // The exit handler's entry must be in the file, so logging still worked after the statics
        // made after its registration were destroyed.
        EXPECT_NE(text.find("logged at the very end"), std::string::npos) << "run " << run;
    }
}

} // namespace
