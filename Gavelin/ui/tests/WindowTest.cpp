/*
 * Creates real windows on the test thread and checks how CWindow ties handles to objects, hands a
 * child's WM_COMMAND and WM_NOTIFY to the child's own object, puts a subclassed control's
 * procedure back, and destroys controls it could not take over. It also checks the order in which
 * CMessageLoop offers queued messages to its filters and when it runs its idle handlers.
 * RecordingWindow is the parent or target in each test, and its seen list shows which messages
 * reached it rather than a child's object. WindowClaimer is used only as a scope: while one
 * exists, the tested creations are expected to fail, and the handles it lists are then checked for
 * being destroyed.
 */
#include "ui/MessageLoop.h"
#include "ui/ReBar.h"
#include "ui/StatusBar.h"
#include "ui/ToolBar.h"
#include "ui/Window.h"
#include "testing/WindowClaimer.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One class for every RecordingWindow, including the self-deleting one below, because
// CreateTopLevel registers it again each time it runs.
const wchar_t kTestClass[] = L"GavelinUiTestWindow";

// A window that records the messages it handled itself.
class RecordingWindow : public CWindow {
public:
    // Message ids in the order WindowProc saw them, limited to the filter below so that creation,
    // sizing and destruction traffic never enters the tests' expected lists.
    std::vector<UINT> seen;

    bool CreateTopLevel()
    {
        // COLOR_WINDOW + 1 is the Win32 convention for passing a system colour index where a class
        // brush is expected.
        RegisterClass(kTestClass, 0, LoadCursorW(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        RECT rect = {0, 0, 200, 100};
        return Create(kTestClass, L"test", WS_OVERLAPPEDWINDOW, 0, rect, nullptr, 0) != nullptr;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only messages the tests post or the controls send are kept; everything below WM_APP
        // other than the two notification messages is ignored.
        if (message >= WM_APP || message == WM_COMMAND || message == WM_NOTIFY) seen.push_back(message);
        // Passed on after recording, so the base class still does its own handling, such as
        // reflecting a notification to a child's object.
        return CWindow::WindowProc(message, wParam, lParam);
    }
};

// A button object that takes its own notifications.
class ReflectingButton : public CWindow {
public:
    std::vector<UINT> reflected;
    // Records and claims every reflected message. The 7 is a marker: the notification test expects
    // it back from SendMessageW on the parent, which shows that the child's result became the
    // parent's answer.
    bool OnReflectedMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override
    {
        reflected.push_back(message);
        result = 7;
        return true;
    }
};

// The id travels in the HMENU argument as the child id, so it shows up as LOWORD of the parent's
// WM_COMMAND wParam and as idFrom in NMHDR.
HWND CreateButton(HWND parent, UINT id)
{
    return CreateWindowExW(0, L"BUTTON", L"b", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 50, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

// After DestroyWindow the object must drop its handle and no longer be found from it; the desktop
// window, never wrapped, must map to no object.
TEST(Window, FindsItsObjectFromTheHandleUntilTheWindowIsGone)
{
    RecordingWindow window;
    ASSERT_TRUE(window.CreateTopLevel());
    HWND handle = window.m_hWnd;
    EXPECT_EQ(&window, CWindow::FromHandle(handle));
    EXPECT_EQ(nullptr, CWindow::FromHandle(GetDesktopWindow()));
    window.DestroyWindow();
    EXPECT_EQ(nullptr, window.m_hWnd);
    EXPECT_FALSE(IsWindow(handle));
}

// BM_CLICK makes the button send WM_COMMAND to its parent, so the first check shows the parent
// passed the notification on to the button's object and did not record it itself.
TEST(Window, AParentHandsAChildsNotificationsToTheChildsObjectFirst)
{
    RecordingWindow parent;
    ASSERT_TRUE(parent.CreateTopLevel());
    ReflectingButton withObject;
    ASSERT_TRUE(withObject.SubclassControl(CreateButton(parent.m_hWnd, 10)));
    HWND plain = CreateButton(parent.m_hWnd, 11);

    SendMessageW(withObject.m_hWnd, BM_CLICK, 0, 0);
    EXPECT_EQ(std::vector<UINT>{WM_COMMAND}, withObject.reflected);
    EXPECT_TRUE(parent.seen.empty());

    // hwndFrom names the wrapped button, which lets the parent find the object to reflect the
    // hand-built notification to.
    NMHDR header = {withObject.m_hWnd, 10, static_cast<UINT>(NM_CLICK)};
    EXPECT_EQ(7, SendMessageW(parent.m_hWnd, WM_NOTIFY, 10, reinterpret_cast<LPARAM>(&header)));
    EXPECT_EQ((std::vector<UINT>{WM_COMMAND, WM_NOTIFY}), withObject.reflected);

    // A child without an object leaves the notification to its parent, as do menus (no control window).
    SendMessageW(plain, BM_CLICK, 0, 0);
    // lParam 0 is what a menu command carries: with no control window to look up, the parent keeps
    // the message and records it.
    SendMessageW(parent.m_hWnd, WM_COMMAND, MAKEWPARAM(500, 0), 0);
    EXPECT_EQ((std::vector<UINT>{WM_COMMAND, WM_COMMAND}), parent.seen);
}

// Checks that taking over a control changes its procedure, that a second object cannot take the
// same window, and that ending the object restores the procedure without destroying the window.
TEST(Window, SubclassingGivesTheControlItsOwnProcedureBack)
{
    RecordingWindow parent;
    ASSERT_TRUE(parent.CreateTopLevel());
    HWND button = CreateButton(parent.m_hWnd, 10);
    LONG_PTR original = GetWindowLongPtrW(button, GWLP_WNDPROC);
    {
        ReflectingButton object;
        ASSERT_TRUE(object.SubclassControl(button));
        EXPECT_NE(original, GetWindowLongPtrW(button, GWLP_WNDPROC));
        ReflectingButton second;
        EXPECT_FALSE(second.SubclassControl(button));  // one object per window
    }
    // Both objects have gone out of scope by now, and the first one's end must have put back the
    // procedure read before subclassing.
    EXPECT_EQ(original, GetWindowLongPtrW(button, GWLP_WNDPROC));
    EXPECT_EQ(nullptr, CWindow::FromHandle(button));
    EXPECT_TRUE(IsWindow(button));  // a subclassed window stays when its object goes
}

// Each creator returns false while a claimer exists; the test then checks that the window briefly
// created was destroyed and that the parent has no children left.
TEST(Window, AControlThatCannotBeTakenOverIsDestroyedAgain)
{
    RecordingWindow parent;
    ASSERT_TRUE(parent.CreateTopLevel());
    const struct {
        const char* name;
        bool (*create)(HWND parent);
    } cases[] = {
        {"edit", [](HWND parent) { return CWindow().CreateControl(L"EDIT", WS_CHILD, {0, 0, 50, 20}, parent, 1); }},
        {"toolbar", [](HWND parent) { return CToolBar().Create(parent, 0, 2); }},
        {"rebar", [](HWND parent) { return CReBar().Create(parent, 0, 3); }},
        {"status bar", [](HWND parent) { return CStatusBar().Create(parent, 0, 4); }},
    };
    for (const auto& c : cases) {
        std::vector<HWND> created;
        {
            // Exists only for the one creation, so the later toolbar that should succeed is
            // created without it.
            WindowClaimer claimer;
            EXPECT_FALSE(c.create(parent.m_hWnd)) << c.name;
            // Copied out before the claimer's scope ends, so the handles can be checked after it
            // is gone.
            created = claimer.claimed;
        }
        ASSERT_FALSE(created.empty()) << c.name;
        EXPECT_FALSE(IsWindow(created[0])) << c.name;
        // GW_CHILD returns null only if no child remains, so no partly set-up control may be left
        // under the parent.
        EXPECT_EQ(nullptr, GetWindow(parent.m_hWnd, GW_CHILD)) << c.name;
    }
    // The twin: without the claim each control is created and taken over.
    CToolBar toolBar;
    // The same toolbar creation without a claimer succeeds and leaves the handle mapped to its
    // object.
    EXPECT_TRUE(toolBar.Create(parent.m_hWnd, 0, 2));
    EXPECT_EQ(&toolBar, CWindow::FromHandle(toolBar.m_hWnd));
}

// Checks that PostNcDestroy runs during DestroyWindow and can delete the object, so a heap window
// needs no owner.
TEST(Window, AWindowThatOwnsItselfIsDeletedAfterItsLastMessage)
{
    // Static because the window object that would hold the flag is deleted before the check; it is
    // also the only way a local class can reach it.
    static bool deleted = false;
    class SelfDeleting : public RecordingWindow {
    protected:
        void PostNcDestroy() override
        {
            deleted = true;
            delete this;
        }
    };
    auto* window = new SelfDeleting;
    ASSERT_TRUE(window->CreateTopLevel());
    ::DestroyWindow(window->m_hWnd);
    // Destroying by handle alone must still reach PostNcDestroy, which by then has deleted the
    // object.
    EXPECT_TRUE(deleted);
}

namespace {

// A filter that logs its name for each application message it sees and eats one chosen message id.
class EatingFilter : public CMessageFilter {
public:
    EatingFilter(UINT eats, std::vector<int>& order, int name) : m_eats(eats), m_order(order), m_name(name) {}
    bool PreTranslateMessage(MSG& message) override
    {
        // System messages are skipped so that only the three posted messages leave entries in
        // order.
        if (message.message < WM_APP) return false;
        m_order.push_back(m_name);
        // Returning true eats the message, so filters added earlier never see it and it is not
        // dispatched.
        return message.message == m_eats;
    }

private:
    UINT m_eats;
    std::vector<int>& m_order;
    int m_name;
};

// Counts idle passes so the test can see exactly when the loop ran its handlers.
class CountingIdle : public CIdleHandler {
public:
    void OnIdle() override { ++count; }
    int count = 0;
};

}  // namespace

// Posts three application messages and checks that the newer filter is asked first, that eaten
// messages never reach the window, and that a removed filter stops eating.
TEST(MessageLoop, FiltersSeeMessagesNewestFirstAndEatWhatTheyTake)
{
    RecordingWindow window;
    ASSERT_TRUE(window.CreateTopLevel());
    std::vector<int> order;
    EatingFilter older(WM_APP + 1, order, 1), newer(WM_APP + 2, order, 2);
    CountingIdle idle;
    CMessageLoop loop;
    loop.AddFilter(&older);
    loop.AddFilter(&newer);
    loop.AddIdleHandler(&idle);

    PostMessageW(window.m_hWnd, WM_APP + 1, 0, 0);
    PostMessageW(window.m_hWnd, WM_APP + 2, 0, 0);
    PostMessageW(window.m_hWnd, WM_APP + 3, 0, 0);
    // RunUntil returns true once the predicate holds; WM_APP + 3 is the only message neither
    // filter eats, so it must be the only one recorded.
    EXPECT_TRUE(loop.RunUntil([&] { return !window.seen.empty() && window.seen.back() == WM_APP + 3; }));
    EXPECT_EQ(std::vector<UINT>{WM_APP + 3}, window.seen);
    // WM_APP+1: newer passes, older eats; WM_APP+2: newer eats; WM_APP+3: both pass.
    EXPECT_EQ((std::vector<int>{2, 1, 2, 2, 1}), order);

    // With the queue empty the idle pass runs before the loop waits.
    EXPECT_EQ(0, idle.count);
    EXPECT_TRUE(loop.RunUntil([&] { return idle.count > 0; }));
    // Exactly one idle pass must run: the loop stops as soon as the predicate holds and does not
    // go on waiting.
    EXPECT_EQ(1, idle.count);
    // With the newer filter gone, only the older one sees WM_APP + 2; it eats only WM_APP + 1, so
    // this message now reaches the window.
    loop.RemoveFilter(&newer);
    PostMessageW(window.m_hWnd, WM_APP + 2, 0, 0);
    loop.RunUntil([&] { return window.seen.back() == WM_APP + 2; });
    EXPECT_EQ(WM_APP + 2, window.seen.back());
}

// Checks that a quit stops an inner RunUntil with false and stays pending, so that the outer Run
// still receives it and returns its exit code 3.
TEST(MessageLoop, AnInnerLoopEndsAtQuitAndLeavesTheQuitForTheOuterLoop)
{
    CMessageLoop loop;
    PostQuitMessage(3);
    EXPECT_FALSE(loop.RunUntil([] { return false; }));
    EXPECT_EQ(3, loop.Run());
}
