/*
 * Exercises CErrorMessageBox in two ways. The static BuildDetailText composes a "[MSGnnnnn]
 * message" line and, for a failing HRESULT only, adds the code pattern with the first line of the
 * code's text. The live box is created modeless, so its controls can be read and clicked. Its
 * details area starts collapsed and is toggled by the details button, which changes only the
 * window height. RunModal drives the same box inside its own modal loop.
 */
#include "testing/DialogDriver.h"
#include "dialogs/ErrorMessageBox.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

using namespace DialogDriver;

namespace {

// Pattern appended after the message: %08X takes the HRESULT as eight upper-case hex digits, and
// %s takes the text with the parentheses added by BuildDetailText, so an empty text leaves the
// trailing blank.
const wchar_t kCodeFormat[] = L"\r\n\r\n内部エラーコード: 0x%08X %s";

}  // namespace

// S_OK and the positive value 1 are not failures, so no code line is added. The id is zero-padded
// to at least five digits: 5 gives "00005" and 123456 stays whole. The result text stops at its
// first "\r\n" or bare "\n".
TEST(ErrorMessageBox, DetailTextShowsTheMessageAndForAFailureItsCode)
{
    const struct {
        const char* name;
        UINT id;
        HRESULT hr;
        const wchar_t* resultText;
        const wchar_t* expected;
    } cases[] = {
        {"success adds nothing", 13007, S_OK, L"ignored", L"[MSG13007] 本文"},
        {"informational code adds nothing", 13007, 1, L"ignored", L"[MSG13007] 本文"},
        {"failure with its text", 13007, static_cast<HRESULT>(0x80070005), L"アクセスが拒否されました。",
         L"[MSG13007] 本文\r\n\r\n内部エラーコード: 0x80070005 (アクセスが拒否されました。)"},
        {"text cut at its first line break", 13028, static_cast<HRESULT>(0xA0042711), L"一行目\r\n二行目",
         L"[MSG13028] 本文\r\n\r\n内部エラーコード: 0xA0042711 (一行目)"},
        {"a bare line feed cuts too", 13028, E_FAIL, L"前\n後", L"[MSG13028] 本文\r\n\r\n内部エラーコード: 0x80004005 (前)"},
        {"empty text ends in the code and a blank", 13000, E_FAIL, L"",
         L"[MSG13000] 本文\r\n\r\n内部エラーコード: 0x80004005 "},
        {"short ids zero-padded to five digits", 5, S_OK, L"", L"[MSG00005] 本文"},
        {"long ids in full", 123456, S_OK, L"", L"[MSG123456] 本文"},
    };
    // The case name is streamed into each failure message, so a failing row is identified.
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, CErrorMessageBox::BuildDetailText(c.id, L"本文", c.hr, kCodeFormat, c.resultText))
            << c.name;
    }
}

// Worked example: with E_FAIL and the text "t", " 100%% 0x%08X %s %n %d" becomes " 100% 0x80004005
// (t) %n %d". %n and %d pass through untouched.
TEST(ErrorMessageBox, ACodePatternIsNeverReadAsAPrintfFormat)
{
    // Only %08X, %s and %% mean something; anything else is shown as written.
    EXPECT_EQ(L"[MSG00001] m 100% 0x80004005 (t) %n %d",
              CErrorMessageBox::BuildDetailText(1, L"m", E_FAIL, L" 100%% 0x%08X %s %n %d", L"t"));
}

// The constructor takes no result text, so only the prefix up to the opening parenthesis is
// checked; find() returning 0 means the details start with it.
TEST(ErrorMessageBox, ShowsTheMessageWithHiddenDetailsThatTheButtonToggles)
{
    CErrorMessageBox box(13007, E_ACCESSDENIED, nullptr);
    ASSERT_TRUE(box.Create());
    HWND hwnd = box.m_hWnd;
    EXPECT_EQ(L"Gavelin", Text(hwnd));
    EXPECT_EQ(L"フォルダの作成に失敗しました。", ItemText(hwnd, IDC_ERROR_MESSAGE));
    std::wstring details = ItemText(hwnd, IDC_ERROR_DETAILS);
    EXPECT_EQ(0u, details.find(L"[MSG13007] フォルダの作成に失敗しました。\r\n\r\n内部エラーコード: 0x80070005 ("))
        << details.c_str();
    // A non-null STM_GETICON result shows that the icon control was given an icon during
    // initialisation.
    EXPECT_NE(nullptr, reinterpret_cast<HICON>(SendDlgItemMessageW(hwnd, IDC_ERROR_ICON, STM_GETICON, 0, 0)));

    // Collapsed means the window's bottom edge sits exactly on the separator's top, which hides
    // the details edit below it.
    RECT full = {}, separator = {}, window = {};
    GetWindowRect(Item(hwnd, IDC_ERROR_SEPARATOR), &separator);
    GetWindowRect(hwnd, &window);
    EXPECT_EQ(separator.top, window.bottom);  // collapsed down to the separator
    EXPECT_EQ(L"詳細(&D) >>", ItemText(hwnd, IDC_ERROR_DETAILS_BUTTON));

    // Expanding grows only the bottom edge: it passes the separator and covers the details edit,
    // while left and right stay put.
    Click(hwnd, IDC_ERROR_DETAILS_BUTTON);
    EXPECT_TRUE(box.IsExpanded());
    EXPECT_EQ(L"詳細(&D) <<", ItemText(hwnd, IDC_ERROR_DETAILS_BUTTON));
    GetWindowRect(hwnd, &full);
    EXPECT_GT(full.bottom, separator.top);
    RECT edit = {};
    GetWindowRect(Item(hwnd, IDC_ERROR_DETAILS), &edit);
    EXPECT_GE(full.bottom, edit.bottom);  // the details are inside the dialog now
    EXPECT_EQ(window.left, full.left);
    EXPECT_EQ(window.right, full.right);

    // The second click restores exactly the collapsed height measured before.
    Click(hwnd, IDC_ERROR_DETAILS_BUTTON);
    EXPECT_FALSE(box.IsExpanded());
    EXPECT_EQ(L"詳細(&D) >>", ItemText(hwnd, IDC_ERROR_DETAILS_BUTTON));
    GetWindowRect(hwnd, &window);
    EXPECT_EQ(separator.top, window.bottom);

    // The button id that closed the box is what GetResult reports.
    Click(hwnd, IDOK);
    EXPECT_EQ(IDOK, box.GetResult());
}

// The callback runs inside the modal loop. PostMessageW queues the click for that loop to handle
// after the callback returns. A success code leaves the details as just the "[MSG13027]" line.
TEST(ErrorMessageBox, ShowErrorMessageRunsTheBoxModallyWithASuccessCodeShowingOnlyTheMessage)
{
    std::wstring details;
    CErrorMessageBox box(13027, S_OK, nullptr);
    INT_PTR result = RunModal(box, [&](HWND hwnd) {
        details = ItemText(hwnd, IDC_ERROR_DETAILS);
        PostMessageW(Item(hwnd, IDOK), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(L"[MSG13027] ソケットの初期化に失敗しました。", details);
}
