#pragma once
#include <windows.h>

#include <string>

// The rules of the MAC address control and its six hexadecimal boxes, as plain functions.

// Where the six boxes stand in the control's client area, in pixels.
struct MacBoxLayout {
    int LeftMargin = 1;
    int TopMargin = 1;
    int BoxHeight = 16;
    int BoxWidth = 16;
    int Pitch = 30;

    bool operator==(const MacBoxLayout&) const = default;
};

// The layout for a font of that height (LOGFONT lfHeight, either sign) in a client area of that size: boxes 1.1 times
// the font high and 1.5 times wide, 1.3 box widths apart, centred. A client area too small to centre them keeps the
// previous margins.
MacBoxLayout ComputeMacBoxLayout(LONG fontHeight, int clientWidth, int clientHeight, const MacBoxLayout& previous);
// Box 0 to 5.
RECT MacBoxRect(const MacBoxLayout& layout, int index);
// The left edge of the ":" drawn between box i - 1 and box i (i = 1 to 5).
int MacSeparatorX(const MacBoxLayout& layout, int index);

// A box's byte: one or two hexadecimal digits; an empty box or one with more than two characters is 0, and a
// character that is no hexadecimal digit counts as 0 ("G1" is 0x01).
BYTE ParseHexBox(const std::wstring& text);
// "%02X".
std::wstring FormatHexBox(BYTE value);

// How far the six boxes are filled: none (the address of a host without one, all zeros), all, or some of them. A
// partial address is refused: its empty boxes would be stored as zero bytes the user never typed, and a wake would go
// to another card.
enum class MacEntry { Blank, Complete, Partial };
MacEntry ClassifyMacEntry(const std::wstring (&boxes)[6]);
// The first empty box (0 to 5), -1 when every box holds something.
int FirstEmptyMacBox(const std::wstring (&boxes)[6]);

// Characters a box lets through: Backspace, the hexadecimal digits, and the control characters of copy, cut and paste
// (the edit turns Ctrl+V into a paste, which the box filters itself).
bool HexBoxAcceptsChar(WCHAR ch);

// Where a key pressed in a box moves the focus, and whether the box handles it at all.
enum class HexBoxMove { None, Previous, Next };
struct HexBoxKey {
    bool Process = false;
    HexBoxMove Move = HexBoxMove::None;
    bool operator==(const HexBoxKey&) const = default;
};
// caret: the end of the selection; length: the box's text length; control: whether Ctrl is held.
HexBoxKey FilterHexBoxKey(UINT virtualKey, bool control, int caret, int length);
// After the text changed (or the limit was reached): two digits with the caret behind them go on to the next box.
HexBoxMove HexBoxMoveAfterChange(int caret, int length);
HexBoxMove HexBoxMoveAtLimit(int caret, int length);

// A whole address in pasted text: twelve hexadecimal digits, alone or in six pairs separated by ':', '-' or blanks
// (blanks around the text are ignored). FALSE leaves mac unchanged.
bool ParsePastedMacAddress(const std::wstring& text, BYTE mac[6]);
// The hexadecimal digits of pasted text, the rest dropped, upper-cased.
std::wstring HexDigitsOf(const std::wstring& text);
