/*
 * Builds the console's texts: the banner, result lines and their message part, local time stamps,
 * and the unwritten-log report, which reuses FormatResultMessage for its reason part.
 */
#include "ConsoleText.h"

#include "base/Text.h"

#include <ctime>

std::wstring FormatVersionBanner(DWORD fileVersionMS, std::wstring_view copyright)
{
    // Example: 0x00030005 gives "Version 3.05".
    return Format(L"Gavelin Console Utility Version %d.%02d\n", static_cast<int>(HIWORD(fileVersionMS)),
                  static_cast<int>(LOWORD(fileVersionMS))) +
           std::wstring(copyright) + L"\n\n";
}

std::wstring FormatResultMessage(std::wstring_view message, HRESULT result)
{
    std::wstring text(message);
    if (result < 0) {
        // Example: "Access denied" with 0x80070005 gives "Access denied (0x80070005)"; the
        // unsigned cast keeps %08X from printing a sign.
        text = Format(L"%ls%ls(0x%08X)", text.c_str(), text.empty() ? L"" : L" ", static_cast<unsigned>(result));
    }
    // Runs after the code is added, so a message ending in "\r\n" still yields one line.
    std::erase_if(text, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
    return text;
}

std::wstring FormatLocalTime(__int64 seconds, const wchar_t* format)
{
    // Seconds since 1970 to the FILETIME scale (100 ns since 1601), then through the time zone rules of that date.
    const ULONGLONG ticks = static_cast<ULONGLONG>(seconds) * 10000000ULL + 116444736000000000ULL;
    FILETIME utc = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utcTime = {};
    SYSTEMTIME local = {};
    // If either conversion fails, the time text is empty rather than wrong.
    if (!FileTimeToSystemTime(&utc, &utcTime) || !SystemTimeToTzSpecificLocalTime(nullptr, &utcTime, &local)) {
        return std::wstring();
    }
    std::tm tm = {};
    tm.tm_year = local.wYear - 1900;
    tm.tm_mon = local.wMonth - 1;
    tm.tm_mday = local.wDay;
    tm.tm_hour = local.wHour;
    tm.tm_min = local.wMinute;
    tm.tm_sec = local.wSecond;
    tm.tm_wday = local.wDayOfWeek;
    // -1 leaves daylight saving undetermined; the fields are already local time.
    tm.tm_isdst = -1;
    wchar_t buffer[256] = {};
    // wcsftime returns 0 when the result does not fit in 256 characters, so an overlong format
    // gives an empty string.
    const size_t length = wcsftime(buffer, std::size(buffer), format ? format : L"", &tm);
    return std::wstring(buffer, length);
}

std::wstring FormatResultLine(const ResultLineFields& fields)
{
    return fields.Time + L" " + fields.TypeText + L" " + fields.DisplayName + L"(" + fields.HostName + L") " +
           fields.StateText + L" " + fields.Message + L"\r\n";
}

std::wstring FormatUnwrittenLogLines(const std::wstring& pattern, UINT lines, std::wstring_view reasonText,
                                     HRESULT reason)
{
    return Format(pattern.c_str(), lines) + FormatResultMessage(reasonText, reason) + L"\r\n";
}
