#include "PluginOptions.h"

bool ParsePortText(const std::wstring& text, DWORD& port)
{
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return false;
    const size_t last = text.find_last_not_of(L" \t");
    DWORD value = 0;
    for (size_t i = first; i <= last; ++i) {
        const wchar_t c = text[i];
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + (c - L'0');
        if (value > 65535) return false;
    }
    if (value == 0) return false;
    port = value;
    return true;
}
