#pragma once
// Logging of the services: every entry has a level, a message id and an English text; it goes to the event log and,
// when a log file is set, as one line to that file. An entry is written only when its level is greater than the
// configured log level.

#include <windows.h>

#include <string>

enum ServiceLogLevel : int {
    LOG_LEVEL_DEBUG = 1,
    LOG_LEVEL_INFO = 2,
    LOG_LEVEL_WARNING = 3,
    LOG_LEVEL_ERROR = 4,
};

struct ServiceLogSettings {
    DWORD logLevel = 3;         // default: errors only
    std::wstring logFile;       // empty: no file
    std::wstring eventSource;   // the service name
    // The string table with the localized text of each entry (message id + 50000); null: the program's own.
    HMODULE textModule = nullptr;
};

// Set once by the service before its server starts (and by tests).
void ConfigureServiceLog(const ServiceLogSettings& settings);
ServiceLogSettings CurrentServiceLogSettings();

// One entry. The format is applied to the arguments only (at most 511 characters come out); the text that results is
// never used as a format again.
void LogMessage(int level, DWORD messageId, const wchar_t* format, ...);

// "DEBUG", "INFO", "WARNING", "ERROR"; any other level counts as "WARNING".
const wchar_t* LogLevelName(int level);
