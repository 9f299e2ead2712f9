/*
 * Checks the rules behind a six-box MAC address entry, then the control built on them. The rule
 * checks call pure functions directly: the box layout for a font, reading one box as hex, sorting
 * an entry by how full it is, which keys a box lets through and where focus moves, and parsing
 * pasted text. The control checks attach CMacAddressCtrl to an edit in a real dialog. They drive
 * its boxes with sent messages and pump whatever those post before reading box texts and the last
 * focused box.
 */
#include "testing/DialogDriver.h"
#include "dialogs/MacAddressCtrl.h"
#include "dialogs/MacAddressRules.h"
#include "res/Resource.h"
#include "support/ClipboardHolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace DialogDriver;

TEST(MacAddressRules, BoxesFollowTheFontAndStayCentredWhenTheyFit)
{
    // Cases that do not fit keep the offsets of this default layout.
    const MacBoxLayout start;
    const struct {
        const char* name;
        LONG fontHeight;
        int width, height;
        MacBoxLayout expect;
    } cases[] = {
        {"-12 in a wide box", -12, 200, 27, {31, 7, 13, 18, 23}},
        {"a positive height counts the same", 12, 200, 27, {31, 7, 13, 18, 23}},
        {"-18 at 144 dpi", -18, 300, 40, {45, 10, 19, 27, 35}},
        {"too narrow: the margins stay", -12, 100, 27, {1, 1, 13, 18, 23}},
        {"too low: the margins stay", -12, 200, 10, {1, 1, 13, 18, 23}},
        {"exactly wide enough", -12, 138, 13, {0, 0, 13, 18, 23}},
    };
    // At height -12 the case that is exactly wide enough shows 138 by 13 as the least that fits,
    // with offsets 0. In 200 by 27 the spare room splits evenly: (200 - 138) / 2 = 31 and (27 -
    // 13) / 2 = 7. A box that is too low keeps both offsets even when its width would fit.
    for (const auto& c : cases) {
        EXPECT_EQ(c.expect, ComputeMacBoxLayout(c.fontHeight, c.width, c.height, start)) << c.name;
    }
    const MacBoxLayout layout{31, 7, 13, 18, 23};
    // MacBoxRect places box i at the first offset plus i steps: 31 + 2 × 23 = 77 to 77 + 18 = 95
    // across and 7 to 7 + 13 = 20 down. The fields therefore read as the two offsets, then height,
    // width and step.
    const RECT third = MacBoxRect(layout, 2);
    EXPECT_EQ(77, third.left);
    EXPECT_EQ(95, third.right);
    EXPECT_EQ(7, third.top);
    EXPECT_EQ(20, third.bottom);
    // Each colon stands in the gap before its box: 23 - (23 - 18) / 2 + 31.
    EXPECT_EQ(52, MacSeparatorX(layout, 1));
    // The last colon, before box 5: 5 × 23 - 2 + 31 = 144.
    EXPECT_EQ(144, MacSeparatorX(layout, 5));
}

TEST(MacAddressRules, ABoxReadsAsOneOrTwoHexadecimalDigits)
{
    const struct {
        const wchar_t* text;
        BYTE expect;
    } cases[] = {
        {L"", 0x00}, {L"A", 0x0A}, {L"a", 0x0A}, {L"0F", 0x0F}, {L"ff", 0xFF}, {L"9", 0x09},
        {L"G1", 0x01},  // not a digit: counts as 0
        {L"1G", 0x10}, {L"123", 0x00}, {L"-1", 0x01},
    };
    // A box of up to two characters is read digit by digit, with any non-hex character counting as
    // 0, so G1 and -1 both give 0x01. Three characters give 0, and formatting always writes two
    // upper-case digits.
    for (const auto& c : cases) EXPECT_EQ(c.expect, ParseHexBox(c.text)) << std::string(c.text, c.text + wcslen(c.text));
    EXPECT_EQ(L"0A", FormatHexBox(0x0A));
    EXPECT_EQ(L"FF", FormatHexBox(0xFF));
}

TEST(MacAddressRules, AnAddressIsBlankCompleteOrTypedInPart)
{
    const struct {
        const char* name;
        std::wstring boxes[6];
        MacEntry entry;
        int firstEmpty;
    } cases[] = {
        {"nothing typed", {L"", L"", L"", L"", L"", L""}, MacEntry::Blank, 0},
        {"all six", {L"02", L"1A", L"2B", L"3C", L"4D", L"5E"}, MacEntry::Complete, -1},
        {"one digit in a box still fills it", {L"2", L"1A", L"2B", L"3C", L"4D", L"5"}, MacEntry::Complete, -1},
        {"02:1A:2 and no more", {L"02", L"1A", L"2", L"", L"", L""}, MacEntry::Partial, 3},
        {"the first box only", {L"02", L"", L"", L"", L"", L""}, MacEntry::Partial, 1},
        {"the last box only", {L"", L"", L"", L"", L"", L"5E"}, MacEntry::Partial, 0},
        {"a gap", {L"02", L"1A", L"", L"3C", L"4D", L"5E"}, MacEntry::Partial, 2},
    };
    // An entry is Complete when all six boxes hold text and Blank when none do. FirstEmptyMacBox
    // gives the first empty index, or -1 when there is none, even when later boxes are filled.
    for (const auto& c : cases) {
        EXPECT_EQ(c.entry, ClassifyMacEntry(c.boxes)) << c.name;
        EXPECT_EQ(c.firstEmpty, FirstEmptyMacBox(c.boxes)) << c.name;
    }
}

TEST(MacAddressRules, KeysAndCharactersABoxLetThrough)
{
    using M = HexBoxMove;
    const struct {
        const char* name;
        UINT key;
        bool control;
        int caret, length;
        HexBoxKey expect;
    } cases[] = {
        {"backspace at the start goes back", VK_BACK, false, 0, 2, {true, M::Previous}},
        {"backspace inside deletes", VK_BACK, false, 1, 2, {true, M::None}},
        {"left at the start goes back", VK_LEFT, false, 0, 0, {true, M::Previous}},
        {"left inside moves", VK_LEFT, false, 2, 2, {true, M::None}},
        {"right at the end goes on", VK_RIGHT, false, 2, 2, {true, M::Next}},
        {"right at the end of an empty box goes on", VK_RIGHT, false, 0, 0, {true, M::Next}},
        {"right inside moves", VK_RIGHT, false, 1, 2, {true, M::None}},
        {"delete", VK_DELETE, false, 0, 2, {true, M::None}},
        {"insert", VK_INSERT, false, 0, 2, {true, M::None}},
        {"digit", '7', false, 0, 0, {true, M::None}},
        {"letter F", 'F', false, 0, 0, {true, M::None}},
        {"letter G", 'G', false, 0, 0, {false, M::None}},
        {"keypad 9", VK_NUMPAD9, false, 0, 0, {true, M::None}},
        {"keypad plus", VK_ADD, false, 0, 0, {false, M::None}},
        {"home", VK_HOME, false, 2, 2, {false, M::None}},
        {"space", VK_SPACE, false, 0, 0, {false, M::None}},
        {"F1, beyond the range", VK_F1, false, 0, 0, {false, M::None}},
        {"Ctrl+V pastes", 'V', true, 0, 0, {true, M::None}},
        {"V alone", 'V', false, 0, 0, {false, M::None}},
    };
    // Each result pairs whether the key reaches the box with a move to the previous or next box.
    // Backspace and Left move back only at caret 0, Right moves on only at the end of the text,
    // and V passes only with Ctrl.
    for (const auto& c : cases) EXPECT_EQ(c.expect, FilterHexBoxKey(c.key, c.control, c.caret, c.length)) << c.name;

    // The control characters accepted besides hex digits are Backspace and the Ctrl+V, Ctrl+C and
    // Ctrl+X codes.
    for (WCHAR ch : std::wstring(L"0123456789abcdefABCDEF\b\x16\x03\x18")) EXPECT_TRUE(HexBoxAcceptsChar(ch)) << int(ch);
    for (WCHAR ch : std::wstring(L"gGz-: .\t\r")) EXPECT_FALSE(HexBoxAcceptsChar(ch)) << int(ch);

    // A change moves on only when both arguments are 2; the limit moves go back at 0 and on at 2.
    EXPECT_EQ(M::Next, HexBoxMoveAfterChange(2, 2));
    EXPECT_EQ(M::None, HexBoxMoveAfterChange(1, 2));
    EXPECT_EQ(M::None, HexBoxMoveAfterChange(1, 1));
    EXPECT_EQ(M::Previous, HexBoxMoveAtLimit(0, 2));
    EXPECT_EQ(M::Next, HexBoxMoveAtLimit(2, 2));
}

TEST(MacAddressRules, PastedTextIsAWholeAddressOnlyInTheUsualForms)
{
    const BYTE expect[6] = {0x00, 0x11, 0x22, 0xAA, 0xbb, 0xCC};
    // Dashes, colons, twelve bare digits, and space-separated pairs with surrounding white space
    // all parse, in either case.
    for (const wchar_t* text : {L"00-11-22-AA-BB-CC", L"00:11:22:aa:bb:cc", L"001122AABBCC", L"  00 11 22 AA BB CC\r\n"}) {
        BYTE mac[6] = {};
        EXPECT_TRUE(ParsePastedMacAddress(text, mac)) << std::string(text, text + wcslen(text));
        EXPECT_EQ(0, memcmp(expect, mac, 6));
    }
    // Five pairs, mixed separators, a non-hex digit, thirteen digits and empty text all fail, and
    // a failure leaves the output untouched.
    for (const wchar_t* text : {L"00-11-22-AA-BB", L"00-11:22-AA-BB-CC", L"00-11-22-AA-BB-CG", L"0011223AABBCC", L""}) {
        BYTE mac[6] = {1, 2, 3, 4, 5, 6};
        EXPECT_FALSE(ParsePastedMacAddress(text, mac)) << std::string(text, text + wcslen(text));
        EXPECT_EQ(1, mac[0]);
    }
    EXPECT_EQ(L"AB12", HexDigitsOf(L"a-b x1:2"));
}

namespace {

// The control on a bordered edit of a real dialog, shown and focused as the user finds it.
class MacControl : public ::testing::Test {
protected:
    // The dialog is shown and brought forward so the boxes behave as they do for a user; the edit
    // carries IDC_MAC_ADDRESS, and the control attaches to it.
    void SetUp() override
    {
        ASSERT_TRUE(m_dialog.Create());
        ShowWindow(m_dialog.m_hWnd, SW_SHOW);
        SetForegroundWindow(m_dialog.m_hWnd);
        HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, 10, 200, 30,
                                    m_dialog.m_hWnd, reinterpret_cast<HMENU>(IDC_MAC_ADDRESS),
                                    GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, edit);
        ASSERT_TRUE(m_control.Attach(edit));
    }

    HWND Box(int index) const { return m_control.GetBox(index); }
    std::wstring BoxTexts() const
    {
        std::wstring texts;
        // Joined with | so empty boxes stay visible: 12|34|||| means Box(2) to Box(5) are empty.
        for (int i = 0; i < 6; ++i) texts += (i ? L"|" : L"") + Text(Box(i));
        return texts;
    }
    // A key as the user presses it: the key, then its character, then whatever the box posted.
    void Press(HWND box, UINT key, WCHAR ch)
    {
        // lParam 1 is a repeat count of one; a ch of 0 sends the key alone, as for arrows.
        SendMessageW(box, WM_KEYDOWN, key, 1);
        if (ch) SendMessageW(box, WM_CHAR, ch, 1);
        PumpPending();
    }

    CDialog m_dialog{IDD_FOLDER_EDIT};
    CMacAddressCtrl m_control;
};

}  // namespace

TEST_F(MacControl, SixBoxesInTheParentsFontWithIdsOneToSix)
{
    for (int i = 0; i < 6; ++i) {
        // Box ids run 1 to 6, each box takes at most two characters, and each box has the layout's
        // width.
        EXPECT_EQ(i + 1, GetDlgCtrlID(Box(i)));
        EXPECT_EQ(2, SendMessageW(Box(i), EM_GETLIMITTEXT, 0, 0));
        RECT rect = {};
        GetWindowRect(Box(i), &rect);
        EXPECT_EQ(m_control.GetLayout().BoxWidth, rect.right - rect.left);
    }
    // DLGC_WANTALLKEYS asks the dialog manager to hand every key, Tab and Enter included, to the
    // control.
    EXPECT_EQ(DLGC_WANTALLKEYS, SendMessageW(m_control.m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
}

TEST_F(MacControl, TwoDigitsMoveOnAndBackspaceAtTheStartGoesBackWithoutDeleting)
{
    // The focus as the control hands it on (the system's focus belongs to whichever test on the display is in front).
    SendMessageW(m_control.m_hWnd, WM_SETFOCUS, 0, 0);
    // The last focused box is counted from 1, so 1 here is Box(0).
    EXPECT_EQ(1, m_control.GetLastFocusedBox());
    Type(Box(0), L"12");
    PumpPending();
    EXPECT_EQ(2, m_control.GetLastFocusedBox());
    Type(Box(1), L"g3x4");  // only the digits get in
    PumpPending();
    EXPECT_EQ(3, m_control.GetLastFocusedBox());
    EXPECT_EQ(L"12|34||||", BoxTexts());

    // Backspace at the start of Box(2) moves focus to Box(1), reported as 2, and deletes nothing.
    Press(Box(2), VK_BACK, L'\b');
    EXPECT_EQ(2, m_control.GetLastFocusedBox());
    EXPECT_EQ(L"12|34||||", BoxTexts());
    // From there Backspace deletes the previous box's digits from their end.
    Press(Box(1), VK_BACK, L'\b');
    EXPECT_EQ(L"12|3||||", BoxTexts());

    // The caret is put after the single digit, so Right sees caret 1 of length 1 and moves to
    // Box(4), reported as 5.
    SendMessageW(Box(3), EM_SETSEL, 0, 0);
    SetWindowTextW(Box(3), L"A");
    SendMessageW(Box(3), EM_SETSEL, 1, 1);
    Press(Box(3), VK_RIGHT, 0);
    EXPECT_EQ(5, m_control.GetLastFocusedBox());
    Press(Box(4), VK_LEFT, 0);
    EXPECT_EQ(4, m_control.GetLastFocusedBox());
}

TEST_F(MacControl, AddressRoundTripAndBoxesReadAsTheyStand)
{
    const BYTE address[6] = {0x00, 0x1B, 0x2C, 0xAB, 0x4E, 0xFF};
    m_control.SetAddress(address);
    EXPECT_EQ(L"00|1B|2C|AB|4E|FF", BoxTexts());
    BYTE read[6] = {};
    m_control.GetAddress(read);
    EXPECT_EQ(0, memcmp(address, read, 6));
    m_control.GetAddress(nullptr);  // does nothing

    // Boxes are read as they stand: A gives 0x0A and an empty box gives 0x00, with no check that
    // the entry is complete.
    SetWindowTextW(Box(0), L"A");
    SetWindowTextW(Box(1), L"");
    m_control.GetAddress(read);
    EXPECT_EQ(0x0A, read[0]);
    EXPECT_EQ(0x00, read[1]);
    EXPECT_FALSE(m_control.IsBlank());
    m_control.Clear();
    EXPECT_TRUE(m_control.IsBlank());
}

namespace {

void PutOnClipboard(HWND owner, const std::wstring& text)
{
    // ASSERT in a void helper only returns from the helper; the calling test carries on.
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block);
    // Once SetClipboardData succeeds the system owns the block, so it is not freed here.
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

}  // namespace

TEST_F(MacControl, PastingAWholeAddressFillsEveryBoxAndOtherTextOnlyItsDigits)
{
    // The test goes on only once this turn is taken.
    ClipboardTurn turn;
    ASSERT_TRUE(turn.IsTaken());
    PutOnClipboard(m_dialog.m_hWnd, L"00-11-22-33-44-55");
    // A whole address pasted into any box, here Box(3), fills all six.
    SendMessageW(Box(3), WM_PASTE, 0, 0);
    EXPECT_EQ(L"00|11|22|33|44|55", BoxTexts());

    m_control.Clear();
    PutOnClipboard(m_dialog.m_hWnd, L"x-f:");
    // This text is not an address, so only its hex digit F lands, in the box that received the
    // paste.
    Press(Box(2), 'V', 0x16);  // Ctrl+V as its character
    EXPECT_EQ(L"||F|||", BoxTexts());
}
