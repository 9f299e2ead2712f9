// LogAtExitProbe <log file>: threads keep writing log entries (to the event-log sink and to the log file) while the
// program returns from its entry point, as a connection thread still running a long command does when the service
// process ends; and one entry is written by an exit handler that runs after every static object made later has been
// destroyed. Exits with 0 when nothing went wrong on the way out.

#include "service/ServiceLog.h"

#include <windows.h>

#include <cstdlib>
#include <process.h>

namespace {

unsigned __stdcall LogForever(void*)
{
    for (;;) LogMessage(LOG_LEVEL_ERROR, 2006, L"Error occurred while processing client request. (0x%08X)", 1u);
}

void LogAfterEverything()
{
    LogMessage(LOG_LEVEL_ERROR, 2006, L"logged at the very end");
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) return 2;
    // Registered before the logging objects exist, so it runs after the exit of anything they would have left.
    atexit(LogAfterEverything);
    ServiceLogSettings settings;
    settings.logLevel = 0;
    settings.logFile = argv[1];
    settings.eventSource = L"GavelinLogAtExitProbe";
    ConfigureServiceLog(settings);
    for (int i = 0; i < 4; ++i) {
        uintptr_t thread = _beginthreadex(nullptr, 0, LogForever, nullptr, 0, nullptr);
        if (thread) CloseHandle(reinterpret_cast<HANDLE>(thread));
    }
    Sleep(100);
    return 0;
}
