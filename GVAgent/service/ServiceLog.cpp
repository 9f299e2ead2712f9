/*
 * LogMessage takes a copy of the settings stored by ConfigureServiceLog and drops any message
 * whose level is not above the configured level. It formats the English text, loads the localized
 * string for the message id, and sends both with the thread id to the current event-log sink. When
 * a log file is set, it also writes them to CLogFile. The settings sit in a never-freed,
 * lock-guarded slot and are copied out, so reconfiguring during a call does not change that call.
 */
#include "ServiceLog.h"

#include "EventLogSink.h"
#include "LogFile.h"

#include "base/CriticalSection.h"
#include "base/ResourceString.h"
#include "base/Text.h"

#include <cstdarg>

namespace {

// The formatted English text is cut to this many characters before it is combined.
constexpr size_t kMaxEnglishText = 511;
// The localized text of message id n is string n + 50000 of the text module, so id 12 reads string
// 50012.
constexpr UINT kLocalizedTextBase = 50000;

struct LogSettingsSlot {
    CriticalSection lock;
    ServiceLogSettings settings;
};

// Never destroyed: a connection thread still running a long command may log while the process ends.
LogSettingsSlot& Slot()
{
    static LogSettingsSlot* slot = new LogSettingsSlot;
    return *slot;
}

WORD EventType(int level)
{
    switch (level) {
    case LOG_LEVEL_DEBUG:
    case LOG_LEVEL_INFO:
        return EVENTLOG_INFORMATION_TYPE;
    case LOG_LEVEL_ERROR:
        return EVENTLOG_ERROR_TYPE;
    default:
        // Every level other than the three named ones is treated as a warning, as in EventId and
        // LogLevelName.
        return EVENTLOG_WARNING_TYPE;
    }
}

// The ids of the one-line message table of the services ("%1"), by severity.
DWORD EventId(int level)
{
    switch (level) {
    case LOG_LEVEL_DEBUG:
    case LOG_LEVEL_INFO:
        return 0x40000000;
    case LOG_LEVEL_ERROR:
        return 0xC0000000;
    default:
        return 0x80000000;
    }
}

} // namespace

void ConfigureServiceLog(const ServiceLogSettings& settings)
{
    LogSettingsSlot& slot = Slot();
    ScopedLock hold(slot.lock);
    slot.settings = settings;
}

ServiceLogSettings CurrentServiceLogSettings()
{
    LogSettingsSlot& slot = Slot();
    ScopedLock hold(slot.lock);
    return slot.settings;
}

const wchar_t* LogLevelName(int level)
{
    switch (level) {
    case LOG_LEVEL_DEBUG:
        return L"DEBUG";
    case LOG_LEVEL_INFO:
        return L"INFO";
    case LOG_LEVEL_ERROR:
        return L"ERROR";
    default:
        return L"WARNING";
    }
}

void LogMessage(int level, DWORD messageId, const wchar_t* format, ...)
{
    ServiceLogSettings settings = CurrentServiceLogSettings();
    // Checked before formatting: the request log line of every connection is below the default level.
    if (static_cast<long long>(level) <= static_cast<long long>(settings.logLevel)) return;

    va_list args;
    va_start(args, format);
    std::wstring english = FormatV(format, args);
    va_end(args);
    if (english.size() > kMaxEnglishText) english.resize(kMaxEnglishText);

    // Without a configured text module, the strings come from the process's executable.
    HMODULE textModule = settings.textModule ? settings.textModule : GetModuleHandleW(nullptr);
    std::wstring localized = LoadModuleString(textModule, kLocalizedTextBase + messageId);
    DWORD threadId = GetCurrentThreadId();

    // The event text is the localized string, a blank line, then the thread id and the English
    // text.
    GetEventLogSink()->Report(settings.eventSource, EventType(level), EventId(level),
                              Format(L"%ls\n\n[Thread ID: 0x%08X] %ls", localized.c_str(), threadId, english.c_str()));

    if (!settings.logFile.empty()) {
        // A failing log write is not the caller's business.
        CLogFile::Instance().Write(settings.logFile,
                                   Format(L"%ls,%lu,%ls,[Thread ID: 0x%08X] %ls", LogLevelName(level), messageId,
                                          localized.c_str(), threadId, english.c_str()));
    }
}
