/*
 * Checks the formatting helpers behind the console's banner, result lines, unwritten-log notice
 * and time stamps, each against an exact string.
 */
#include "console/ConsoleText.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsoleText, BannerShowsMajorAndTwoDigitMinorAndTheCopyright)
{
    EXPECT_EQ(L"Gavelin Console Utility Version 3.01\nCopyright (C) Tanwick\n\n",
              FormatVersionBanner(MAKELONG(1, 3), L"Copyright (C) Tanwick"));
    EXPECT_EQ(L"Gavelin Console Utility Version 12.345\n\n\n", FormatVersionBanner(MAKELONG(345, 12), L""));
}

TEST(ConsoleText, ResultMessageAddsTheCodeOfFailuresOnly)
{
    // Line breaks are removed and the code is added only for a negative HRESULT, so 0x20042710 and
    // 2 add nothing. The blank before the code depends on the message before stripping, so a
    // message of only line breaks still gives one.
    const struct {
        const wchar_t* Message;
        HRESULT Result;
        const wchar_t* Expected;
    } cases[] = {
        {L"", S_OK, L""},
        {L"fine", S_OK, L"fine"},
        {L"", HRESULT(0x80070005), L"(0x80070005)"},  // no blank before the code without a message
        {L"Access denied.", HRESULT(0x80070005), L"Access denied. (0x80070005)"},
        {L"Plug-in text\r\n", HRESULT(0xA0042713), L"Plug-in text (0xA0042713)"},
        {L"two\r\nlines\n", S_OK, L"twolines"},
        {L"skipped", HRESULT(0x20042710), L"skipped"},
        {L"\r\n", HRESULT(0x80004005), L" (0x80004005)"},  // a message of line breaks only was not empty
        {L"", HRESULT(0x00000002), L""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Expected, FormatResultMessage(c.Message, c.Result)) << c.Expected;
}

TEST(ConsoleText, ResultLineJoinsItsFields)
{
    ResultLineFields fields{L"12:34:56", L"電源オン", L"サーバー1", L"SV1", L"成功", L""};
    // Fields are joined by single blanks with the host name in parentheses, and a blank stays
    // before the message even when it is empty.
    EXPECT_EQ(L"12:34:56 電源オン サーバー1(SV1) 成功 \r\n", FormatResultLine(fields));
    fields.TypeText.clear();
    fields.Message = L"(0x80004005)";
    EXPECT_EQ(L"12:34:56  サーバー1(SV1) 成功 (0x80004005)\r\n", FormatResultLine(fields));
}

TEST(ConsoleText, UnwrittenLogLinesGiveTheCountAndTheReasonWithItsCode)
{
    // A reason that is not empty loses its line break and is followed by a blank and the code; an
    // empty reason leaves the code right after the sentence.
    const std::wstring pattern = L"アクションログに %u 行を書き込めませんでした。";
    const struct {
        UINT Lines;
        const wchar_t* ReasonText;
        HRESULT Reason;
        const wchar_t* Expected;
    } cases[] = {
        {3, L"使用中です。\r\n", HRESULT(0xA0042721),
         L"アクションログに 3 行を書き込めませんでした。使用中です。 (0xA0042721)\r\n"},
        {1, L"", HRESULT(0x80070070), L"アクションログに 1 行を書き込めませんでした。(0x80070070)\r\n"},
        {4294967295u, L"x", HRESULT(0x800705B4), L"アクションログに 4294967295 行を書き込めませんでした。x (0x800705B4)\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.Expected, FormatUnwrittenLogLines(pattern, c.Lines, c.ReasonText, c.Reason)) << c.Lines;
    }
}

TEST(ConsoleText, LocalTimeFollowsTheTimeZone)
{
    // 2026-01-02 03:04:05 UTC, shown in the machine's own zone.
    const __int64 seconds = 1767323045;
    TIME_ZONE_INFORMATION zone = {};
    const DWORD kind = GetTimeZoneInformation(&zone);
    // Bias is in minutes, UTC minus local, so a bias of -540 adds 32400 seconds; the daylight bias
    // counts when the zone is in daylight time now.
    LONG bias = zone.Bias + (kind == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : 0);
    const __int64 local = seconds - static_cast<__int64>(bias) * 60;
    // Adding 86400 before the second modulo keeps the second of day between 0 and 86399 even when
    // the local count is negative.
    const int secondOfDay = static_cast<int>(((local % 86400) + 86400) % 86400);
    wchar_t expected[16];
    swprintf(expected, 16, L"%02d:%02d:%02d", secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    EXPECT_EQ(expected, FormatLocalTime(seconds, L"%H:%M:%S"));
    EXPECT_EQ(L"", FormatLocalTime(seconds, L""));
}

} // namespace
