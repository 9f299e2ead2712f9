// Logging of the services: levels, the event written through the sink, and the optional log file.

#include "service/ServiceLog.h"
#include "support/RecordingEventSink.h"
#include "support/TestPaths.h"

#include "base/ScopedHandle.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ServiceLogTest : public testing::Test {
protected:
    // Replaces the whole log configuration. The file defaults to empty, as in the tests that only
    // check events. The event source is fixed to the name each event is expected to carry.
    void Configure(DWORD level, const std::wstring& file = L"")
    {
        ServiceLogSettings settings;
        settings.logLevel = level;
        settings.logFile = file;
        settings.eventSource = L"GVAGENTSVC";
        ConfigureServiceLog(settings);
    }
    // Resets to a default-constructed ServiceLogSettings, so the next test does not inherit this
    // one's level or log file.
    void TearDown() override { ConfigureServiceLog(ServiceLogSettings()); }

    // The file's lines, read back from the ANSI code page.
    static std::vector<std::wstring> ReadLines(const std::wstring& path)
    {
        // Opens read-only with FILE_SHARE_READ. If the file cannot be opened, for example because
        // it was never created, bytes stays empty and an empty list comes back.
        ScopedHandle file(
            CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        std::string bytes;
        if (file) {
            char buffer[4096];
            DWORD read = 0;
            while (ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read) bytes.append(buffer, read);
        }
        // The file holds bytes in the ANSI code page, so they are decoded with CP_ACP before
        // splitting.
        std::wstring text = FromCodePage(bytes, CP_ACP);
        std::vector<std::wstring> lines;
        size_t start = 0;
        // Splits on CR LF only. Afterwards start points just past the last CR LF, so text after it
        // is left out of the list and caught by the check below. For example, "a\r\nb\r\n" gives
        // {"a", "b"} and start 6, which equals the size.
        for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
            lines.push_back(text.substr(start, end - start));
        }
        EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
        return lines;
    }

    ScopedRecordingSink m_sink;
};

// An entry at level L is written only when L is greater than the configured level. For example,
// level 2 writes 3 and 4, while 4 and 0xFFFFFFFF write nothing.
TEST_F(ServiceLogTest, EntriesAboveTheLogLevelAreWritten)
{
    struct Case {
        DWORD logLevel;
        std::vector<int> written;
    } cases[] = {
        {0, {1, 2, 3, 4}},
        {1, {2, 3, 4}},
        {2, {3, 4}},
        {3, {4}},  // the default: errors only
        {4, {}},
        {0xFFFFFFFF, {}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so Events holds only this case's entries.
        m_sink->Clear();
        Configure(c.logLevel);
        for (int level = 1; level <= 4; ++level) LogMessage(level, 3, L"level %d", level);
        std::vector<int> seen;
        // Each message ends with its level digit, so subtracting L'0' from the last character
        // recovers the level that got through. For example, "level 3" gives 3.
        for (const auto& event : m_sink->Events()) seen.push_back(event.text.back() - L'0');
        EXPECT_EQ(seen, c.written) << c.logLevel;
    }
}

// Levels map to an event type and id: 1 and 2 give information, 3 gives warning, 4 gives error,
// and the unknown level 9 also gives warning. The text is the localized line tied to 2006, a blank
// line, the thread id in 8 hex digits, then the formatted English text.
TEST_F(ServiceLogTest, EventCarriesLocalizedTextThreadAndEnglishText)
{
    // Level 0, so every level in the table is written.
    Configure(0);
    struct Case {
        int level;
        WORD type;
        DWORD eventId;
    } cases[] = {
        {1, EVENTLOG_INFORMATION_TYPE, 0x40000000},
        {2, EVENTLOG_INFORMATION_TYPE, 0x40000000},
        {3, EVENTLOG_WARNING_TYPE, 0x80000000},
        {4, EVENTLOG_ERROR_TYPE, 0xC0000000},
        {9, EVENTLOG_WARNING_TYPE, 0x80000000},
    };
    for (const Case& c : cases) {
        m_sink->Clear();
        // %08X turns 0x8007F232u into "0x8007F232" inside the English part.
        LogMessage(c.level, 2006, L"Error occurred while processing client request. (0x%08X)", 0x8007F232u);
        auto events = m_sink->Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].source, L"GVAGENTSVC");
        EXPECT_EQ(events[0].type, c.type) << c.level;
        EXPECT_EQ(events[0].eventId, c.eventId) << c.level;
        EXPECT_EQ(events[0].text,
                  Format(L"クライアント通信時にエラーが発生しました。\n\n[Thread ID: 0x%08X] Error occurred while processing "
                         L"client request. (0x8007F232)",
                         static_cast<unsigned>(GetCurrentThreadId())));
    }
}

// At level 2 only entries above 2 reach the file, so three of the four calls produce a line.
TEST_F(ServiceLogTest, LogFileGetsOneLinePerEntry)
{
    ScratchFolder folder;
    std::wstring path = folder.Path(L"agent.log");
    Configure(2, path);
    // The date is taken before logging, so the check relies on the day not changing before the
    // writes.
    SYSTEMTIME before;
    GetLocalTime(&before);
    LogMessage(LOG_LEVEL_ERROR, 2006, L"Error occurred while processing client request. (0x%08X)", 0x8007F231u);
    LogMessage(LOG_LEVEL_WARNING, 1002, L"Client thread timedout. (%lu sec)", 5000ul);
    LogMessage(LOG_LEVEL_INFO, 3, L"not written at level 2");
    // The format characters arrive through %ls and must appear as they are, which shows the text
    // is not formatted a second time. Level 7 is written as WARNING, and 4444 has an empty
    // localized field.
    LogMessage(7, 4444, L"%ls", L"50%s done %d");  // text with format characters; a level of no name; no string

    std::vector<std::wstring> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 3u);
    std::wstring thread = Format(L"[Thread ID: 0x%08X] ", static_cast<unsigned>(GetCurrentThreadId()));
    std::wstring date = Format(L"%04d/%02d/%02d ", before.wYear, before.wMonth, before.wDay);
    for (const auto& line : lines) {
        // Each line starts with "YYYY/MM/DD HH:MM:SS,", 20 characters: the date and a space fill
        // 0..10, with ':' at 13 and ',' at 19. From index 20 come the level, id, localized text,
        // thread and English text, separated by commas.
        ASSERT_GT(line.size(), 20u);
        EXPECT_EQ(line.substr(0, 11), date);
        EXPECT_EQ(line[13], L':');
        EXPECT_EQ(line[19], L',');
    }
    EXPECT_EQ(lines[0].substr(20), L"ERROR,2006,クライアント通信時にエラーが発生しました。," + thread +
                                       L"Error occurred while processing client request. (0x8007F231)");
    EXPECT_EQ(lines[1].substr(20),
              L"WARNING,1002,クライアント通信用スレッドの待機がタイムアウトしました。," + thread +
                  L"Client thread timedout. (5000 sec)");
    EXPECT_EQ(lines[2].substr(20), L"WARNING,4444,," + thread + L"50%s done %d");
}

// 600 characters go in, and exactly 511 remain after the thread prefix.
TEST_F(ServiceLogTest, EnglishTextIsCutAt511Characters)
{
    Configure(0);
    LogMessage(LOG_LEVEL_ERROR, 1, L"%ls", std::wstring(600, L'x').c_str());
    auto events = m_sink->Events();
    ASSERT_EQ(events.size(), 1u);
    // The English part starts two characters after "] ", which closes the thread id prefix.
    EXPECT_EQ(events[0].text.substr(events[0].text.find(L"] ") + 2), std::wstring(511, L'x'));
}

// A log file that cannot be created does not stop the event from reaching the sink.
TEST_F(ServiceLogTest, LogFileInAMissingFolderStillReachesTheEventLog)
{
    ScratchFolder folder;
    std::wstring path = folder.Path(L"missing\\agent.log");
    Configure(0, path);
    // 10047 is 0x273F (8192+1792+48+15), so %08X gives "0x0000273F", which the sink must have seen
    // once.
    LogMessage(LOG_LEVEL_ERROR, 2001, L"soket() error. (0x%08X)", 10047u);
    EXPECT_EQ(m_sink->Count(L"soket() error. (0x0000273F)"), 1u);
    // The logger does not create the subfolder, so no file appears at the path.
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace
