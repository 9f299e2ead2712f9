#pragma once
#include <windows.h>

#include "RemoteCall.h"
#include "RemoteControls.h"
#include "RemoteDialog.h"
#include "RemoteMessageBox.h"
#include "RemoteSheet.h"
#include "base/ScopedHandle.h"

#include <string>
#include <vector>

// Drives the real GUI program from another process for end-to-end runs, as a user would: starts it, finds its main
// window by the window property the program puts on it, sends commands, reads what its tree and lists show, and finds
// and drives the dialogs, property sheets, wizards and message boxes it opens (RemoteDialog, RemoteSheet,
// RemoteMessageBox). Every wait is bounded; a step that cannot be taken throws Failure naming what was not found.
namespace GuiDriver {

// The property of the program's main window.
constexpr const wchar_t* kMainWindowProperty = L"{34908F30-5C15-4079-9EB5-B35180F32D8C}";

// A started program; the process is ended (if still running) when the object goes.
class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Starts the program with a command line; S_OK or the failure's code.
    HRESULT Start(const std::wstring& path, const std::wstring& arguments);
    // The program's main window once it is waiting for input; null when none appeared within the time.
    HWND WaitForMainWindow(DWORD timeoutMs);
    // Waits for the program to end; FALSE when it did not within the time.
    bool WaitForExit(DWORD timeoutMs, DWORD& exitCode);
    HANDLE Process() const { return m_process.Get(); }
    DWORD ProcessId() const { return m_processId; }

private:
    ScopedHandle m_process;
    DWORD m_processId = 0;
};

// Where the driver looks for a dialog, sheet or message box: among the windows that one window owns (what a program
// opens from its main window or from a dialog), or among every top-level window of a program (a box it shows before
// its main window exists). A child window stands for the top-level window it belongs to.
class Owner {
public:
    Owner(HWND window);
    Owner(const Program& program);

    bool Holds(HWND candidate) const;
    // Why nothing more can appear: the owner is gone or the program has ended; empty while it can.
    std::wstring Gone() const;
    std::wstring Describe() const;

private:
    HWND m_window = nullptr;
    DWORD m_processId = 0;
    HANDLE m_process = nullptr;  // the program's, not owned
};

// Waits for a dialog of ours (by the template id our dialog layer marks it with, or by its caption), a sheet or
// wizard (by its caption's string id, or by its caption) or a message box (any box that is none of our dialogs or
// sheets) to be shown by the owner; throws when none is within the time, naming what was looked for and what the
// owner shows instead. A wizard's caption follows the title of its page: find wizards by their caption's id.
RemoteDialog WaitForDialog(const Owner& owner, UINT templateId, DWORD timeoutMs = kDefaultWaitMs);
RemoteDialog WaitForDialog(const Owner& owner, const std::wstring& caption, DWORD timeoutMs = kDefaultWaitMs);
RemoteSheet WaitForSheet(const Owner& owner, UINT captionId, DWORD timeoutMs = kDefaultWaitMs);
RemoteSheet WaitForSheet(const Owner& owner, const std::wstring& caption, DWORD timeoutMs = kDefaultWaitMs);
RemoteMessageBox WaitForMessageBox(const Owner& owner, DWORD timeoutMs = kDefaultWaitMs);
// Without waiting: the dialog of that template or the message box the owner shows now; null when there is none.
HWND FindDialog(const Owner& owner, UINT templateId);
HWND FindMessageBox(const Owner& owner);

// The top-level window of that process that carries the property; null when there is none.
HWND FindWindowWithProperty(DWORD processId, const wchar_t* property);
// Sends a command (WM_COMMAND, as a menu would) and returns once it was handled, or once the program opened a
// dialog, sheet, message box or menu while handling it; false when neither happened within the time.
bool SendCommand(HWND window, UINT id, DWORD timeoutMs = kDefaultWaitMs);
// A child window by control id (any depth); null when none.
HWND FindControl(HWND parent, int id);

}  // namespace GuiDriver
