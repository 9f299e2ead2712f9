#pragma once
#include <windows.h>

#include "base/ScopedHandle.h"

#include <string>
#include <vector>

// Drives the real GUI program from another process for end-to-end runs: starts it, finds its main window by the
// window property the program puts on it, sends commands and reads what its tree and lists show.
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

private:
    ScopedHandle m_process;
    DWORD m_processId = 0;
};

// The top-level window of that process that carries the property; null when there is none.
HWND FindWindowWithProperty(DWORD processId, const wchar_t* property);
// Sends a command (WM_COMMAND, as a menu would) and waits at most the time for it to be handled.
bool SendCommand(HWND window, UINT id, DWORD timeoutMs = 10000);
// A child window by control id (any depth); null when none.
HWND FindControl(HWND parent, int id);

struct TreeNode {
    int depth;
    std::wstring text;
};
// Every node of a tree view of another process, depth first, with the texts it shows.
std::vector<TreeNode> ReadTree(HWND tree);
// Every row of a list view of another process: the texts of its first columns.
std::vector<std::vector<std::wstring>> ReadList(HWND list, int columns);
// Makes exactly these rows of a list view of another process selected (the first of them focused), as a user's
// clicks would; false when a row is out of range or a message failed.
bool SelectListRows(HWND list, const std::vector<int>& rows);

}  // namespace GuiDriver
