#include "WqlText.h"

std::wstring QuoteWqlString(std::wstring_view text)
{
    std::wstring quoted;
    quoted.reserve(text.size() + 2);
    quoted += L'\'';
    for (wchar_t c : text) {
        if (c == L'\\' || c == L'\'') quoted += L'\\';
        quoted += c;
    }
    quoted += L'\'';
    return quoted;
}
