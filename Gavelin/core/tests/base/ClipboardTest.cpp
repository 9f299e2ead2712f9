// The copy commands' text on the clipboard, against another program that holds the clipboard or takes it whenever
// its content changes.
#include "base/Clipboard.h"

#include "base/Text.h"
#include "support/ClipboardHolder.h"

#include <gtest/gtest.h>

namespace {

// A window of the test that owns what it puts on the clipboard.
struct ClipboardWindow {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ~ClipboardWindow() { DestroyWindow(window); }
};

struct ClipboardContent {
    std::wstring unicode;
    std::string ansi;
    UINT formats = 0;
};

ClipboardContent ReadClipboard(HWND window)
{
    ClipboardContent content;
    if (!OpenClipboard(window)) return content;
    content.formats = static_cast<UINT>(CountClipboardFormats());
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) content.unicode = text;
        GlobalUnlock(data);
    }
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const auto* text = static_cast<const char*>(GlobalLock(data))) content.ansi = text;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return content;
}

}  // namespace

// A copy that opened the clipboard three times (empty, one text, the other) lost it to a clipboard tool at the first
// close, and left it empty. One opening puts both texts before anybody else can look; a clipboard held throughout
// fails the copy at once and leaves the other program's content as it was.
TEST(Clipboard, ACopyPutsBothTextsInOneOpeningOrNothing)
{
    const std::wstring rows = L"電源オン\t会議室-01\tpc-01\n";
    const struct {
        const char* name;
        ClipboardHolder::When when;
        bool copied;
    } cases[] = {
        {"a tool takes the clipboard at each change", ClipboardHolder::When::AtNextChange, true},
        {"another program holds the clipboard", ClipboardHolder::When::Now, false},
    };
    ClipboardTurn turn;
    ASSERT_TRUE(turn.IsTaken());
    ClipboardWindow owner;
    ASSERT_NE(nullptr, owner.window);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(S_OK, CopyTextToClipboard(owner.window, L"前の内容"));
        ClipboardHolder other(c.when);
        const HRESULT hr = CopyTextToClipboard(owner.window, rows);
        // The other program did get the clipboard: after the copy, or all along.
        EXPECT_TRUE(other.IsHolding());
        other.Release();
        const ClipboardContent content = ReadClipboard(owner.window);
        if (c.copied) {
            EXPECT_EQ(S_OK, hr);
            EXPECT_EQ(rows, content.unicode);
            EXPECT_EQ(ToCodePage(rows, CP_THREAD_ACP), content.ansi);
        } else {
            EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
            EXPECT_EQ(L"前の内容", content.unicode);
        }
    }
}
