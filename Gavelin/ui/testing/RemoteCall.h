#pragma once
#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>

// The ground every step of the end-to-end driver stands on: messages to another program's windows with a bound on
// every wait, and one way to fail.
namespace GuiDriver {

// How long a step waits for the program by default: a window to appear, a message to be handled.
constexpr DWORD kDefaultWaitMs = 30000;

// Thrown when the program does not do what a step needs within the step's time (a window does not appear, a control
// is missing or disabled, a message is not handled); the message names what was not found. GoogleTest reports it as
// the failure of the test that took the step.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::wstring& message);
};

// Sends a message to a window of another program and returns once the program has handled it, or once it opened a
// dialog, sheet, message box or menu while handling it (the handler goes on when that window closes), as a user's
// input returns control to the user. Throws when neither happened within the time. what names the step.
void Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const std::wstring& what,
             DWORD timeoutMs = kDefaultWaitMs);
// Sends a message whose answer is wanted (a read); throws when the program does not answer within the time.
LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const std::wstring& what,
            DWORD timeoutMs = kDefaultWaitMs);
// The text of a control of another program (WM_GETTEXT, which the system carries across processes).
std::wstring ReadText(HWND window);
// The caption of a top-level window as the system keeps it (no message: answers while the program is busy).
std::wstring Caption(HWND window);
// Waits until the condition holds, handling this thread's own messages meanwhile; false when the time ran out.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kDefaultWaitMs);
// A window as failure messages name it: its kind, its template or caption id when it is one of ours, its caption.
std::wstring Describe(HWND window);

}  // namespace GuiDriver
