/*
 * Sends messages to another program's windows with a bound on every wait, and turns each miss into
 * a Failure exception. Deliver sends through SendMessageCallbackW and then waits in WaitUntil,
 * pumping this thread's messages, until Replied has recorded its token or a new modal window has
 * appeared on the target thread. Ask blocks on SendMessageTimeoutW for an answered value. Describe
 * builds the names that failure messages use, from window properties, class and caption.
 */
#include "RemoteCall.h"

#include "DialogDriver.h"
#include "ui/Dialog.h"
#include "ui/PropertySheet.h"
#include "base/Text.h"

#include <set>
#include <vector>

namespace GuiDriver {

// std::runtime_error holds a narrow string, so the wide message is converted to UTF-8.
Failure::Failure(const std::wstring& message) : std::runtime_error(ToUtf8(message)) {}

namespace {

// Replies of the program to delivered messages, by token. A reply can come long after its step returned (the handler
// ran a dialog first): tokens are never reused, so a late reply only leaves its number behind.
thread_local std::set<ULONG_PTR> t_replied;
thread_local ULONG_PTR t_nextToken = 1;

// thread_local state works because the system calls this callback on the sending thread, while
// that thread pumps its messages.
VOID CALLBACK Replied(HWND, UINT, ULONG_PTR token, LRESULT)
{
    try {
        t_replied.insert(token);
    } catch (...) {
        // Out of memory: the step then reports that no reply came.
    }
}

bool IsModalClass(HWND window)
{
    wchar_t name[16] = {};
    // The 16-character buffer fits both names compared; a longer class name comes back cut short
    // and matches neither.
    GetClassNameW(window, name, 16);
    return lstrcmpW(name, L"#32770") == 0 || lstrcmpW(name, L"#32768") == 0;
}

BOOL CALLBACK CollectModal(HWND window, LPARAM found)
{
    if (!IsWindowVisible(window) || !IsModalClass(window)) return TRUE;
    try {
        reinterpret_cast<std::set<HWND>*>(found)->insert(window);
        return TRUE;
    } catch (...) {
        return FALSE;  // out of memory: no exception crosses the system's callback
    }
}

// The dialogs, sheets, message boxes and menus a thread shows.
std::set<HWND> ModalWindows(DWORD threadId)
{
    std::set<HWND> found;
    EnumThreadWindows(threadId, CollectModal, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

void Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const std::wstring& what, DWORD timeoutMs)
{
    const DWORD threadId = GetWindowThreadProcessId(window, nullptr);
    if (!threadId) throw Failure(what + L": the window is gone");
    // The snapshot is taken before sending, so only a window opened after it counts as the handler
    // running a window of its own.
    const std::set<HWND> before = ModalWindows(threadId);
    const ULONG_PTR token = t_nextToken++;
    // Returns at once; the reply arrives later as a call to Replied with this token.
    if (!SendMessageCallbackW(window, message, wParam, lParam, Replied, token)) {
        throw Failure(what + L": the message could not be sent (error " + std::to_wstring(GetLastError()) + L")");
    }
    const bool handled = WaitUntil(
        [&] {
            // erase both tests for the token and drops it, so the set does not grow with answered
            // steps.
            if (t_replied.erase(token)) return true;
            for (HWND opened : ModalWindows(threadId)) {
                // A window absent from the snapshot means the handler is inside that window's
                // loop; its reply would only come once the test closes the window.
                if (!before.count(opened)) return true;
            }
            return false;
        },
        timeoutMs);
    if (!handled) {
        throw Failure(what + L": the program did not handle it within " + std::to_wstring(timeoutMs) + L" ms");
    }
}

LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const std::wstring& what, DWORD timeoutMs)
{
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, timeoutMs, &answer)) {
        // A failed send is reported as either a gone window or a timeout, depending on whether the
        // window still exists.
        if (!IsWindow(window)) throw Failure(what + L": the window is gone");
        throw Failure(what + L": the program did not answer within " + std::to_wstring(timeoutMs) + L" ms");
    }
    return static_cast<LRESULT>(answer);
}

std::wstring ReadText(HWND window)
{
    const LRESULT length = Ask(window, WM_GETTEXTLENGTH, 0, 0, L"reading the text of " + Describe(window));
    // One extra element holds the null that WM_GETTEXT writes, and a negative length is taken as
    // 0; e.g. length 5 gives 6 elements.
    std::vector<wchar_t> text(static_cast<size_t>(length > 0 ? length : 0) + 1);
    const LRESULT copied = Ask(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                               L"reading the text of " + Describe(window));
    // The count WM_GETTEXT returned is used, not the earlier length, so a text that shrank between
    // the two messages is not padded.
    return std::wstring(text.data(), static_cast<size_t>(copied > 0 ? copied : 0));
}

std::wstring Caption(HWND window)
{
    wchar_t text[512] = {};
    // Texts longer than 511 characters are cut there; the last element keeps the null.
    GetWindowTextW(window, text, 512);
    return text;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        // This thread's own messages: the program's replies arrive through them.
        DialogDriver::PumpPending();
        if (condition()) return true;
        // The unsigned subtraction keeps the elapsed time right across a wrap of GetTickCount;
        // with a timeout of 0, the condition is still tested once.
        if (GetTickCount() - start >= timeoutMs) return false;
        // Sleeps up to 10 ms, or less when input arrives, so the loop neither spins nor leaves
        // replies waiting long.
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

std::wstring Describe(HWND window)
{
    if (!IsWindow(window)) return L"a window that is gone";
    std::wstring caption = L"「" + Caption(window) + L"」";
    // A template id stored in the property marks a dialog of the program; a child window carrying
    // it is named a page, e.g. id 102 gives page 102 with its caption.
    if (UINT id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(GetPropW(window, kDialogTemplateProperty)))) {
        return (GetWindowLongW(window, GWL_STYLE) & WS_CHILD ? L"page " : L"dialog ") + std::to_wstring(id) + L" " +
               caption;
    }
    if (UINT id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(GetPropW(window, kSheetCaptionProperty)))) {
        return L"sheet " + std::to_wstring(id) + L" " + caption;
    }
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    // A window of this class with neither property is named a message box.
    if (lstrcmpW(name, L"#32770") == 0) return L"message box " + caption;
    // A child window without our marks is named by its class and control id, without its caption.
    if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) {
        return std::wstring(name) + L" control " + std::to_wstring(GetDlgCtrlID(window));
    }
    return std::wstring(name) + L" window " + caption;
}

}  // namespace GuiDriver
