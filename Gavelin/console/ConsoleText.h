#pragma once
#include <windows.h>

#include <string>
#include <string_view>

// "Gavelin Console Utility Version <major>.<minor 2 digits>\n", the copyright, "\n\n"; major and minor are the high
// and low word of the most significant half of the program's file version.
std::wstring FormatVersionBanner(DWORD fileVersionMS, std::wstring_view copyright);

// The message part of a result line: a failure (negative result) adds its code, "<message> (0xXXXXXXXX)", without the
// blank when there is no message; line breaks are removed either way, so each item stays one line.
std::wstring FormatResultMessage(std::wstring_view message, HRESULT result);

// A time in seconds since 1970-01-01 UTC as local time, in a wcsftime format.
std::wstring FormatLocalTime(__int64 seconds, const wchar_t* format);

// The texts of one result line, in order.
struct ResultLineFields {
    std::wstring Time;
    std::wstring TypeText;
    std::wstring DisplayName;
    std::wstring HostName;
    std::wstring StateText;
    std::wstring Message;  // as FormatResultMessage made it
};

// "<time> <type> <display name>(<host name>) <state> <message>\r\n".
std::wstring FormatResultLine(const ResultLineFields& fields);

// A line of the error output for action log lines that never reached the log: the count in the pattern (the
// program's own text with one "%u"), then the reason as a result line gives a failure, "<text> (0xXXXXXXXX)".
std::wstring FormatUnwrittenLogLines(const std::wstring& pattern, UINT lines, std::wstring_view reasonText,
                                     HRESULT reason);
