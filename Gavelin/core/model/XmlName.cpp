/*
 * Checks text against the XML 1.0 name rules and replaces characters XML cannot carry, both over
 * UTF-16 code units. IsValidXmlElementName joins each surrogate pair into one code point before
 * testing it: the first against the start-character set, the rest against the wider name-character
 * set. ReplaceNonXmlCharacters copies the text and overwrites bad units in place, so the result
 * always has the input's length.
 */
#include "XmlName.h"

namespace {

bool IsNameStartChar(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || c == U'_' || (c >= U'a' && c <= U'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c)
{
    return IsNameStartChar(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

} // namespace

bool IsValidXmlElementName(std::wstring_view name)
{
    if (name.empty()) return false;
    bool first = true;
    for (size_t i = 0; i < name.size(); ++i) {
        char32_t c = name[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return false;
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which falls in
            // the 0x10000–0xEFFFF start range.
            c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            // A low surrogate reached here has no high surrogate before it.
            return false;
        }
        if (first ? !IsNameStartChar(c) : !IsNameChar(c)) return false;
        first = false;
    }
    return true;
}

std::wstring ReplaceNonXmlCharacters(std::wstring_view text)
{
    constexpr wchar_t kReplacement = 0xFFFD;
    std::wstring result(text);
    for (size_t i = 0; i < result.size(); ++i) {
        wchar_t c = result[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < result.size() && result[i + 1] >= 0xDC00 && result[i + 1] <= 0xDFFF) {
            ++i;  // a pair
            continue;
        }
        bool control = c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r';
        // Each unit of a broken pair is replaced alone, and a whole pair was skipped above.
        if (control || c == 0xFFFE || c == 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) result[i] = kReplacement;
    }
    return result;
}
