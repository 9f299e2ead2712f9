/*
 * Pure functions behind the MAC address control. They cover the geometry of the six boxes and
 * their colons, conversion between a byte and a box's text, and how full the entry is. They also
 * decide which keys and characters a box accepts, when the focus moves, and how pasted text is
 * parsed. None touches a window: callers pass in text, caret positions and sizes, so each rule can
 * be tested alone.
 */
#include "MacAddressRules.h"

#include <cstdlib>
#include <cwctype>
#include <vector>

namespace {

int HexDigit(WCHAR ch)
{
    if (ch >= L'0' && ch <= L'9') return ch - L'0';
    if (ch >= L'a' && ch <= L'f') return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F') return ch - L'A' + 10;
    return -1;
}

constexpr WCHAR kCopy = 0x03, kPaste = 0x16, kCut = 0x18;

}  // namespace

MacBoxLayout ComputeMacBoxLayout(LONG fontHeight, int clientWidth, int clientHeight, const MacBoxLayout& previous)
{
    MacBoxLayout layout = previous;
    // labs accepts lfHeight of either sign. For example, -12 gives BoxHeight 13, BoxWidth 18 and
    // Pitch 23; in a 200 by 24 client area, left is (200 - 138) / 2 = 31 and top is (24 - 13) / 2
    // = 5.
    const double height = std::labs(fontHeight);
    layout.BoxHeight = static_cast<int>(height * 1.1);
    layout.BoxWidth = static_cast<int>(height * 1.5);
    layout.Pitch = static_cast<int>(layout.BoxWidth * 1.3);
    const int left = (clientWidth - 6 * layout.Pitch) / 2;
    const int top = (clientHeight - layout.BoxHeight) / 2;
    // Both margins are kept from previous when either one would be negative.
    if (left >= 0 && top >= 0) {
        layout.LeftMargin = left;
        layout.TopMargin = top;
    }
    return layout;
}

RECT MacBoxRect(const MacBoxLayout& layout, int index)
{
    const int left = layout.LeftMargin + index * layout.Pitch;
    return {left, layout.TopMargin, left + layout.BoxWidth, layout.TopMargin + layout.BoxHeight};
}

int MacSeparatorX(const MacBoxLayout& layout, int index)
{
    // The midpoint of the gap before box index. With Pitch 23, BoxWidth 18, LeftMargin 31 and
    // index 1, this gives 23 - 2 + 31 = 52, between box 0's right edge at 49 and box 1's left edge
    // at 54.
    return layout.Pitch * index - (layout.Pitch - layout.BoxWidth) / 2 + layout.LeftMargin;
}

BYTE ParseHexBox(const std::wstring& text)
{
    if (text.empty() || text.size() > 2) return 0;
    int value = 0;
    // Non-digits count as 0 but still shift the value: "G1" gives 1 and "1G" gives 16.
    for (WCHAR ch : text) value = value * 16 + (HexDigit(ch) < 0 ? 0 : HexDigit(ch));
    return static_cast<BYTE>(value);
}

std::wstring FormatHexBox(BYTE value)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    // High nibble first, then low: 0x3C gives "3C".
    return {digits[value >> 4], digits[value & 15]};
}

MacEntry ClassifyMacEntry(const std::wstring (&boxes)[6])
{
    int filled = 0;
    for (const std::wstring& box : boxes) filled += box.empty() ? 0 : 1;
    if (filled == 0) return MacEntry::Blank;
    return filled == 6 ? MacEntry::Complete : MacEntry::Partial;
}

int FirstEmptyMacBox(const std::wstring (&boxes)[6])
{
    for (int i = 0; i < 6; ++i) {
        if (boxes[i].empty()) return i;
    }
    return -1;
}

bool HexBoxAcceptsChar(WCHAR ch)
{
    return ch == VK_BACK || HexDigit(ch) >= 0 || ch == kCopy || ch == kPaste || ch == kCut;
}

HexBoxKey FilterHexBoxKey(UINT virtualKey, bool control, int caret, int length)
{
    switch (virtualKey) {
    case VK_BACK:
    case VK_LEFT:
        // Backspace or Left with the caret at the start asks for the previous box; elsewhere the
        // edit handles the key itself.
        return {true, caret == 0 ? HexBoxMove::Previous : HexBoxMove::None};
    case VK_RIGHT:
        // Right with the caret behind the last character asks for the next box.
        return {true, caret == length ? HexBoxMove::Next : HexBoxMove::None};
    case VK_INSERT:
    case VK_DELETE:
        return {true, HexBoxMove::None};
    default:
        break;
    }
    const bool digit = virtualKey >= '0' && virtualKey <= '9';
    const bool letter = virtualKey >= 'A' && virtualKey <= 'F';
    const bool keypad = virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9;
    // The letters of copy, cut and paste come as keys too: the edit acts on their characters, which pass the filter.
    const bool clipboard = control && (virtualKey == 'C' || virtualKey == 'V' || virtualKey == 'X');
    // Any key not listed here is not processed.
    return {digit || letter || keypad || clipboard, HexBoxMove::None};
}

HexBoxMove HexBoxMoveAfterChange(int caret, int length)
{
    return length == 2 && caret == 2 ? HexBoxMove::Next : HexBoxMove::None;
}

HexBoxMove HexBoxMoveAtLimit(int caret, int length)
{
    // At the limit, a caret at the start goes back a box; otherwise the rule after a change
    // applies.
    if (caret == 0) return HexBoxMove::Previous;
    return HexBoxMoveAfterChange(caret, length);
}

bool ParsePastedMacAddress(const std::wstring& text, BYTE mac[6])
{
    size_t begin = text.find_first_not_of(L" \t\r\n");
    size_t end = text.find_last_not_of(L" \t\r\n");
    if (begin == std::wstring::npos) return false;
    // Only outer whitespace is trimmed; inner blanks count as separators only in the 17-character
    // form.
    const std::wstring trimmed = text.substr(begin, end - begin + 1);
    std::vector<int> digits;
    if (trimmed.size() == 12) {
        for (WCHAR ch : trimmed) digits.push_back(HexDigit(ch));
    } else if (trimmed.size() == 17) {
        // The separator is taken from the third character, and every third character after it must
        // match. "00-1A-2B-3C-4D-5E" passes, while mixing ':' and '-' fails.
        const WCHAR separator = trimmed[2];
        if (separator != L':' && separator != L'-' && separator != L' ') return false;
        for (size_t i = 0; i < trimmed.size(); ++i) {
            if (i % 3 == 2) {
                if (trimmed[i] != separator) return false;
            } else {
                digits.push_back(HexDigit(trimmed[i]));
            }
        }
    } else {
        return false;
    }
    for (int digit : digits) {
        // Any non-hexadecimal character rejects the whole text before mac is written, so a failure
        // leaves it unchanged.
        if (digit < 0) return false;
    }
    for (int i = 0; i < 6; ++i) mac[i] = static_cast<BYTE>(digits[2 * i] * 16 + digits[2 * i + 1]);
    return true;
}

std::wstring HexDigitsOf(const std::wstring& text)
{
    std::wstring digits;
    for (WCHAR ch : text) {
        // Kept digits are upper-cased to match what FormatHexBox writes.
        if (HexDigit(ch) >= 0) digits += static_cast<WCHAR>(std::towupper(ch));
    }
    return digits;
}
