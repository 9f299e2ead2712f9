/*
 * Formats and converts text: printf-style formatting into wide or narrow strings, conversions
 * between UTF-16 and UTF-8 or a code page, ASCII-only case folding, number formatting and parsing,
 * and environment-variable expansion. The strict and lenient conversions share two helpers that
 * measure first and then fill. They differ only in flags, which make invalid input fail instead of
 * being replaced.
 */
#include "Text.h"

#include <cstdio>
#include <cwchar>
#include <vector>

std::wstring FormatV(const wchar_t* format, va_list args)
{
    // Starts at 256 characters and grows fourfold per failed try: 256, 1024, 4096 and so on. The
    // last try uses 16,777,216 characters.
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list copy;
        // Each try gets its own copy, since vswprintf consumes the list it reads and args must
        // stay usable for the next try.
        va_copy(copy, args);
        int n = vswprintf(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
        // A result of exactly buffer.size() characters leaves no room for the terminator, so it
        // counts as not fitting.
        if (n >= 0 && static_cast<size_t>(n) < buffer.size()) return std::wstring(buffer.data(), n);
        // vswprintf reports truncation only as -1; grow until it fits (a bad format keeps failing, so cap it).
        if (buffer.size() >= (1u << 24)) return std::wstring();
        buffer.resize(buffer.size() * 4);
    }
}

std::wstring Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = FormatV(format, args);
    va_end(args);
    return text;
}

std::string FormatA(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first call only measures, and n excludes the terminator. The string is sized n + 1 for
    // writing, then cut back to n. A failed or empty format yields an empty string.
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        text.resize(n + 1);
        vsnprintf(text.data(), text.size(), format, args);
        text.resize(n);
    }
    va_end(args);
    return text;
}

namespace {

// Measures with a null buffer, then converts into a string of exactly that size. Empty input
// succeeds with empty output, and a measured length of 0 or less means the text could not be
// converted.
bool Narrow(std::wstring_view text, UINT codePage, DWORD flags, std::string& out)
{
    out.clear();
    if (text.empty()) return true;
    int n = WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    out.resize(n);
    WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return true;
}

bool Widen(std::string_view text, UINT codePage, DWORD flags, std::wstring& out)
{
    out.clear();
    if (text.empty()) return true;
    int n = MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return false;
    out.resize(n);
    MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n);
    return true;
}

} // namespace

bool Utf8FromWide(std::wstring_view text, std::string& out)
{
    // WC_ERR_INVALID_CHARS makes an unpaired surrogate fail the conversion rather than be
    // replaced.
    if (Narrow(text, CP_UTF8, WC_ERR_INVALID_CHARS, out)) return true;
    out.clear();
    return false;
}

bool WideFromUtf8(std::string_view text, std::wstring& out)
{
    if (Widen(text, CP_UTF8, MB_ERR_INVALID_CHARS, out)) return true;
    out.clear();
    return false;
}

std::string ToUtf8(std::wstring_view text)
{
    std::string out;
    Narrow(text, CP_UTF8, 0, out);
    return out;
}

std::wstring FromUtf8(std::string_view text)
{
    std::wstring out;
    Widen(text, CP_UTF8, 0, out);
    return out;
}

std::string ToCodePage(std::wstring_view text, UINT codePage)
{
    std::string out;
    Narrow(text, codePage, 0, out);
    return out;
}

std::wstring FromCodePage(std::string_view text, UINT codePage)
{
    std::wstring out;
    Widen(text, codePage, 0, out);
    return out;
}

wchar_t FoldAsciiCase(wchar_t c)
{
    // Only A-Z are folded, so L"É" and L"é" stay different.
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool EqualsIgnoreAsciiCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
    }
    return true;
}

std::wstring ToUpperAscii(std::wstring_view text)
{
    std::wstring out(text);
    for (auto& c : out) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return out;
}

std::wstring LongToString(long value)
{
    return Format(L"%ld", value);
}

std::wstring UIntToString(UINT value)
{
    return Format(L"%u", value);
}

// Null text, or text with no number to read, leaves value unchanged and returns false.
bool TryParseULong(const wchar_t* text, DWORD& value)
{
    if (!text) return false;
    unsigned long number = 0;
    if (swscanf(text, L"%lu", &number) != 1) return false;
    value = number;
    return true;
}

DWORD ParseULong(const wchar_t* text)
{
    DWORD value = 0;
    return TryParseULong(text, value) ? value : 0;
}

// The first call reports the size needed, including the terminator. A second result of 0, or one
// larger than the buffer (as when a variable grew between calls), gives an empty string.
std::wstring ExpandEnvironmentText(const wchar_t* text)
{
    if (!text) return std::wstring();
    DWORD size = ExpandEnvironmentStringsW(text, nullptr, 0);
    if (size == 0) return std::wstring();
    std::vector<wchar_t> buffer(size + 1);
    DWORD written = ExpandEnvironmentStringsW(text, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (written == 0 || written > buffer.size()) return std::wstring();
    return std::wstring(buffer.data());
}
