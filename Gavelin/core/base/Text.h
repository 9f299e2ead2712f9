#pragma once
// Text helpers shared by every deliverable. Text is std::wstring (UTF-16); UTF-8 and the ANSI code page appear only at
// the edges (files, option strings, sockets, platform calls that take narrow text).
//
// Formatting follows the C standard everywhere: "%ls" for wide text, "%s" only for narrow text. mingw-w64's C++ mode
// uses its own C99 printf family, where "%s" in a wide format is narrow.

#include <windows.h>

#include <cstdarg>
#include <string>

std::wstring FormatV(const wchar_t* format, va_list args);
std::wstring Format(const wchar_t* format, ...);
std::string FormatA(const char* format, ...);

// Strict conversions: invalid input gives an empty result and FALSE.
bool Utf8FromWide(std::wstring_view text, std::string& out);
bool WideFromUtf8(std::string_view text, std::wstring& out);
// Convenience forms that replace what cannot be converted.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// Narrow or widen through a code page (CP_ACP, CP_THREAD_ACP, 932 ...), replacing what the page cannot hold.
std::string ToCodePage(std::wstring_view text, UINT codePage);
std::wstring FromCodePage(std::string_view text, UINT codePage);

// Names are compared in the simple way: A-Z equal a-z, every other character by its code.
wchar_t FoldAsciiCase(wchar_t c);
bool EqualsIgnoreAsciiCase(std::wstring_view a, std::wstring_view b);
std::wstring ToUpperAscii(std::wstring_view text);

std::wstring LongToString(long value);
std::wstring UIntToString(UINT value);
// Reads like "%lu": leading blanks skipped, digits up to the first other character; 0 when no number was read.
DWORD ParseULong(const wchar_t* text);
// Same reading, but tells whether a number was there so that callers can keep their default.
bool TryParseULong(const wchar_t* text, DWORD& value);

std::wstring ExpandEnvironmentText(const wchar_t* text);
