// The senders' setup dialogs, shown by the real DLLs under the test display and driven from a second thread the way
// a user would: what they show, what OK renders, that Cancel changes nothing and that a bad port keeps them open.

#include "SenderTestSupport.h"

#include "base/GavelinParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

struct WindowSearch {
    HWND owner;  // null: the dialog owned by nobody of the test
    HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (wcscmp(className, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    if (GetWindow(window, GW_OWNER) != search->owner) return TRUE;
    search->found = window;
    return FALSE;
}

// Runs a script against the dialog that the given thread shows. Waits are bounded and end as soon as the dialog call
// has returned (the destructor), so that no step is left waiting for a window that never comes.
class DialogScript {
public:
    using Script = std::function<void(DialogScript&, HWND)>;

    DialogScript(DWORD threadId, Script script)
        : m_threadId(threadId), m_thread([this, script = std::move(script)] {
              HWND dialog = WaitForDialog(nullptr);
              if (!dialog) return;
              script(*this, dialog);
              m_ran = true;
          })
    {
    }
    ~DialogScript()
    {
        m_stop = true;
        m_thread.join();
    }
    bool Ran() const { return m_ran; }

    // A visible dialog box of the thread with that owner; null after a minute or when the dialog call returned.
    HWND WaitForDialog(HWND owner)
    {
        for (int i = 0; i < 1200 && !m_stop; ++i) {
            WindowSearch search = {owner, nullptr};
            EnumThreadWindows(m_threadId, FindDialog, reinterpret_cast<LPARAM>(&search));
            if (search.found) return search.found;
            Sleep(50);
        }
        return nullptr;
    }
    // Presses OK with a port the dialog must refuse: returns the warning's text after closing the warning, and
    // whether the dialog stayed open.
    std::wstring PressOkExpectingWarning(HWND dialog)
    {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        HWND box = WaitForDialog(dialog);
        if (!box) return L"<no warning>";
        wchar_t text[512] = {};
        GetDlgItemTextW(box, 0xFFFF, text, 512);  // the static text of a message box
        SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return IsWindow(dialog) ? text : L"<dialog closed>";
    }

private:
    DWORD m_threadId;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ran{false};
    std::thread m_thread;
};

std::wstring ItemText(HWND dialog, int id)
{
    wchar_t text[1024] = {};
    GetDlgItemTextW(dialog, id, text, 1024);
    return text;
}

void SetItem(HWND dialog, int id, const wchar_t* text)
{
    SetDlgItemTextW(dialog, id, text);
}

void Press(HWND dialog, int button)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

bool Enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

std::wstring WindowText(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// The labels, check boxes and buttons of the dialog whose text is wider than the control shows, in its own font.
std::vector<std::wstring> ClippedTexts(HWND dialog)
{
    std::vector<std::wstring> clipped;
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        wchar_t className[32] = {};
        GetClassNameW(control, className, 32);
        const bool button = _wcsicmp(className, L"Button") == 0;
        if (!button && _wcsicmp(className, L"Static") != 0) continue;
        std::wstring text = WindowText(control);
        text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
        if (text.empty()) continue;
        RECT client = {};
        GetClientRect(control, &client);
        LONG room = client.right - client.left;
        const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
        if (button && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX)) room -= GetSystemMetrics(SM_CXMENUCHECK) + 4;
        if (button && type == BS_GROUPBOX) room -= 16;
        HDC dc = GetDC(control);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        SIZE size = {};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        if (size.cx > room) clipped.push_back(text + L" (" + std::to_wstring(size.cx) + L" > " + std::to_wstring(room) + L")");
    }
    return clipped;
}

class SetupDialogTest : public testing::Test {
protected:
    // Shows the sender's dialog on this thread with the options; the script drives it.
    int Show(const wchar_t* id, std::wstring& options, DialogScript::Script script)
    {
        CMagicPacketSender* sender = m_senders.Get(id);
        if (!sender) {
            ADD_FAILURE() << "sender not loaded";
            return 0;
        }
        std::vector<WCHAR> buffer(4096, L'\0');
        wcsncpy(buffer.data(), options.c_str(), buffer.size() - 1);
        int result = 0;
        {
            DialogScript driver(GetCurrentThreadId(), std::move(script));
            result = sender->ShowSetupDlg(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
            EXPECT_TRUE(driver.Ran() || result != kSetupDialogConfirmed);
        }
        options = buffer.data();
        return result;
    }

    ShippedSenders m_senders;
};

constexpr wchar_t kPortWarning[] = L"ポート番号は、1 から 65535 の間で指定してください。";

TEST_F(SetupDialogTest, RelayDialog)
{
    std::wstring options = L"HOSTNAME=old.example.test&PORT=8110&OTHER=1";
    int result = Show(kRelayHopId, options, [](DialogScript&, HWND dialog) {
        EXPECT_EQ(WindowText(dialog), L"Varud Ozurer Uvave Rodur");
        EXPECT_EQ(ClippedTexts(dialog), std::vector<std::wstring>());
        EXPECT_EQ(ItemText(dialog, 1001), L"old.example.test");
        EXPECT_EQ(ItemText(dialog, 1002), L"8110");
        EXPECT_EQ(SendDlgItemMessageW(dialog, 1002, EM_GETLIMITTEXT, 0, 0), 5);
        SetItem(dialog, 1001, L"リレー.example.test");
        SetItem(dialog, 1002, L"9000");
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, kSetupDialogConfirmed);
    EXPECT_EQ(options, L"HOSTNAME=%e3%83%aa%e3%83%ac%e3%83%bc.example.test&PORT=9000")
        << "every option of the plug-in, and only those";

    const std::wstring before = L"HOSTNAME=keep&PORT=8110";
    options = before;
    result = Show(kRelayHopId, options, [](DialogScript&, HWND dialog) {
        SetItem(dialog, 1001, L"changed");
        SetItem(dialog, 1002, L"1234");
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, kSetupDialogCancelled);
    EXPECT_EQ(options, before);

    // Ports outside 1-65535 are refused with the warning and the dialog stays; a port at the edge is taken.
    options = before;
    result = Show(kRelayHopId, options, [](DialogScript& script, HWND dialog) {
        for (const wchar_t* bad : {L"0", L"65536", L"", L"12a"}) {
            SetItem(dialog, 1002, bad);
            EXPECT_EQ(script.PressOkExpectingWarning(dialog), kPortWarning) << testing::PrintToString(std::wstring(bad));
        }
        SetItem(dialog, 1002, L"65535");
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, kSetupDialogConfirmed);
    EXPECT_EQ(options, L"HOSTNAME=keep&PORT=65535");

    // Options that name no port open with the default.
    options = L"";
    result = Show(kRelayHopId, options, [](DialogScript&, HWND dialog) {
        EXPECT_EQ(ItemText(dialog, 1002), L"8109");
        EXPECT_EQ(ItemText(dialog, 1001), L"");
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, kSetupDialogCancelled);
}

TEST_F(SetupDialogTest, DirectDialog)
{
    std::wstring options = L"PORT=7";
    int result = Show(kDirectHopId, options, [](DialogScript& script, HWND dialog) {
        EXPECT_EQ(WindowText(dialog), L"Magic Packet Direct Broadcast");
        EXPECT_EQ(ClippedTexts(dialog), std::vector<std::wstring>());
        EXPECT_EQ(ItemText(dialog, 1002), L"7");
        EXPECT_EQ(SendDlgItemMessageW(dialog, 1002, EM_GETLIMITTEXT, 0, 0), 5);
        SetItem(dialog, 1002, L"99999");
        EXPECT_EQ(script.PressOkExpectingWarning(dialog), kPortWarning);
        SetItem(dialog, 1002, L"1");
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, kSetupDialogConfirmed);
    EXPECT_EQ(options, L"PORT=1");

    options = L"";
    result = Show(kDirectHopId, options, [](DialogScript&, HWND dialog) {
        EXPECT_EQ(ItemText(dialog, 1002), L"9");
        SetItem(dialog, 1002, L"10");
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, kSetupDialogCancelled);
    EXPECT_EQ(options, L"");
}

TEST_F(SetupDialogTest, WebDialog)
{
    std::wstring options = L"URL=http%3A%2F%2Fwake.example.test%2Fwol&USEAUTH=0&USERNAME=u&USEPROXY=1"
                           L"&PROXYSERVER=proxy%3A8080&USEBROADCASTADDRESS=1";
    int result = Show(kWebHopId, options, [](DialogScript&, HWND dialog) {
        EXPECT_EQ(WindowText(dialog), L"Magic Packet Web Forwarder");
        EXPECT_EQ(ClippedTexts(dialog), std::vector<std::wstring>());
        EXPECT_EQ(ItemText(dialog, 1001), L"http://wake.example.test/wol");
        EXPECT_EQ(ItemText(dialog, 1004), L"u");
        EXPECT_EQ(ItemText(dialog, 1003), L"proxy:8080");
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1005), BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1009), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1010), BST_CHECKED);
        // The edits of a check box follow it.
        EXPECT_FALSE(Enabled(dialog, 1004));
        EXPECT_FALSE(Enabled(dialog, 1006));
        EXPECT_TRUE(Enabled(dialog, 1003));
        EXPECT_TRUE(Enabled(dialog, 1007));
        EXPECT_TRUE(Enabled(dialog, 1008));
        SendDlgItemMessageW(dialog, 1005, BM_CLICK, 0, 0);
        EXPECT_TRUE(Enabled(dialog, 1004));
        EXPECT_TRUE(Enabled(dialog, 1006));
        SendDlgItemMessageW(dialog, 1009, BM_CLICK, 0, 0);
        EXPECT_FALSE(Enabled(dialog, 1003));
        EXPECT_FALSE(Enabled(dialog, 1007));
        EXPECT_FALSE(Enabled(dialog, 1008));
        // Passwords are not shown in the clear.
        EXPECT_NE(GetWindowLongW(GetDlgItem(dialog, 1006), GWL_STYLE) & ES_PASSWORD, 0);
        EXPECT_NE(GetWindowLongW(GetDlgItem(dialog, 1008), GWL_STYLE) & ES_PASSWORD, 0);
        for (int id : {1001, 1003, 1004, 1006, 1007, 1008}) {
            EXPECT_EQ(SendDlgItemMessageW(dialog, id, EM_GETLIMITTEXT, 0, 0), 256) << id;
        }
        SetItem(dialog, 1001, L"https://wake.example.test/新しい");
        SetItem(dialog, 1006, L"p w&=");
        SendDlgItemMessageW(dialog, 1010, BM_CLICK, 0, 0);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, kSetupDialogConfirmed);
    CGavelinParams after;
    ASSERT_TRUE(after.Parse(options.c_str()));
    CGavelinParams expected;
    for (auto [name, value] : {std::pair{L"URL", L"https://wake.example.test/新しい"}, {L"USEAUTH", L"1"},
                               {L"USERNAME", L"u"}, {L"PASSWORD", L"p w&="}, {L"USEPROXY", L"0"},
                               {L"PROXYSERVER", L"proxy:8080"}, {L"PROXYUSERNAME", L""}, {L"PROXYPASSWORD", L""},
                               {L"USEBROADCASTADDRESS", L"0"}}) {
        expected.AddParam(name, value);
    }
    EXPECT_EQ(options, expected.Render());

    const std::wstring before = options;
    result = Show(kWebHopId, options, [](DialogScript&, HWND dialog) {
        SetItem(dialog, 1001, L"http://elsewhere.example.test/");
        SendDlgItemMessageW(dialog, 1005, BM_CLICK, 0, 0);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, kSetupDialogCancelled);
    EXPECT_EQ(options, before);
}

} // namespace
