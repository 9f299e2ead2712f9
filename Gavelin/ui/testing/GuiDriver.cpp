/*
 * Finds the windows a program under test shows by enumerating the top-level windows and filtering
 * them through an Owner, then matches them by the template or caption-id property our dialog layer
 * puts on them, or by caption. WaitForShown polls this through WaitUntil and throws a Failure
 * listing what is shown instead when the time runs out or the owner is gone. Program starts and
 * ends the process, and its main window is found by the property it carries. SendCommand and
 * FindControl are thin wrappers over Deliver and over child enumeration.
 */
#include "GuiDriver.h"

#include "ui/Dialog.h"
#include "ui/PropertySheet.h"

#include <algorithm>
#include <functional>

namespace GuiDriver {

namespace {

struct FindContext {
    DWORD processId;
    const wchar_t* property;
    HWND found;
};

BOOL CALLBACK FindTopLevel(HWND window, LPARAM context)
{
    auto* find = reinterpret_cast<FindContext*>(context);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == find->processId && GetPropW(window, find->property)) {
        find->found = window;
        return FALSE;
    }
    return TRUE;
}

UINT PropertyId(HWND window, const wchar_t* property)
{
    // The property's handle value is the id itself, and an absent property reads as 0.
    return static_cast<UINT>(reinterpret_cast<UINT_PTR>(GetPropW(window, property)));
}

bool IsDialogClass(HWND window)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    // #32770 is the system's dialog class; message boxes, our dialogs and our sheets all use it,
    // and IsMessageBox tells them apart by their properties.
    return lstrcmpW(name, L"#32770") == 0;
}

// Our dialogs and sheets by the id they are marked with, or by their caption.
std::function<bool(HWND)> MarkedWith(const wchar_t* property, UINT id)
{
    return [property, id](HWND window) { return PropertyId(window, property) == id; };
}

std::function<bool(HWND)> CaptionedAs(const wchar_t* property, const std::wstring& caption)
{
    // A window counts only when it carries the property at all, so a system box that has the same
    // caption is never taken.
    return [property, caption](HWND window) { return PropertyId(window, property) != 0 && Caption(window) == caption; };
}

// A box of the system: a dialog window that none of our dialogs or sheets is.
bool IsMessageBox(HWND window)
{
    return IsDialogClass(window) && PropertyId(window, kDialogTemplateProperty) == 0 &&
           PropertyId(window, kSheetCaptionProperty) == 0;
}

struct Search {
    const Owner* owner;
    std::vector<HWND> shown;
};

BOOL CALLBACK CollectShown(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<Search*>(context);
    if (!IsWindowVisible(window) || !search->owner->Holds(window)) return TRUE;
    try {
        search->shown.push_back(window);
        return TRUE;
    } catch (...) {
        return FALSE;  // out of memory: no exception crosses the system's callback
    }
}

// The visible top-level windows the owner holds, topmost first.
std::vector<HWND> ShownBy(const Owner& owner)
{
    Search search = {&owner, {}};
    // EnumWindows walks the windows in Z order, so the list comes out topmost first and FindShown
    // returns the topmost window that matches.
    EnumWindows(CollectShown, reinterpret_cast<LPARAM>(&search));
    return search.shown;
}

HWND FindShown(const Owner& owner, const std::function<bool(HWND)>& wanted)
{
    for (HWND window : ShownBy(owner)) {
        if (wanted(window)) return window;
    }
    return nullptr;
}

// Waits for a window the owner shows that fits; throws naming what was looked for and what is shown instead.
HWND WaitForShown(const Owner& owner, const std::wstring& what, const std::function<bool(HWND)>& wanted,
                  DWORD timeoutMs)
{
    HWND found = nullptr;
    std::wstring gone;
    WaitUntil(
        [&] {
            // Each poll looks for the window before it checks the owner, so a window shown just
            // before its owner went away is still returned.
            found = FindShown(owner, wanted);
            if (found) return true;
            gone = owner.Gone();
            return !gone.empty();
        },
        timeoutMs);
    if (found) return found;
    std::wstring message = L"no " + what + L" shown by " + owner.Describe();
    if (!gone.empty()) throw Failure(message + L": " + gone);
    message += L" within " + std::to_wstring(timeoutMs) + L" ms; it shows";
    std::vector<HWND> shown = ShownBy(owner);
    if (shown.empty()) message += L" nothing";
    // With two windows shown, the message ends "it shows A, B": the first name after a space, each
    // later one after a comma.
    for (size_t i = 0; i < shown.size(); ++i) message += (i ? L", " : L" ") + GuiDriver::Describe(shown[i]);
    throw Failure(message);
}

}  // namespace

Program::~Program()
{
    // Only the program this driver started is ended, and only when a test left it running.
    if (m_process && WaitForSingleObject(m_process.Get(), 0) == WAIT_TIMEOUT) TerminateProcess(m_process.Get(), 1);
}

HRESULT Program::Start(const std::wstring& path, const std::wstring& arguments)
{
    // A second Start on the same object is refused with E_UNEXPECTED rather than replacing the
    // process it holds.
    if (m_process) return E_UNEXPECTED;
    // The path is quoted so that a path with spaces stays the first argument, and any arguments
    // follow after one space.
    std::wstring commandLine = L"\"" + path + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION info = {};
    // CreateProcessW may write into the command line, so the string's own modifiable buffer is
    // passed.
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        return HRESULT_FROM_WIN32(GetLastError());
    }
    CloseHandle(info.hThread);
    m_process.Reset(info.hProcess);
    m_processId = info.dwProcessId;
    return S_OK;
}

HWND Program::WaitForMainWindow(DWORD timeoutMs)
{
    if (!m_process) return nullptr;
    // The program first waits for input in its message loop, or earlier when something of its start-up (COM, a
    // plug-in) peeks at its queue: the window is then looked for until it appears or the program ends.
    const DWORD start = GetTickCount();
    // WaitForInputIdle returns 0 once the program waits for input; a timeout or a failure gives
    // null.
    if (WaitForInputIdle(m_process.Get(), timeoutMs) != 0) return nullptr;
    for (;;) {
        if (HWND window = FindWindowWithProperty(m_processId, kMainWindowProperty)) {
            // The window exists before the program has placed and shown it; a message it answers arrives only
            // once the program's thread takes its messages again, after its start-up.
            DWORD_PTR result = 0;
            // Elapsed time is counted from a single start, so the idle wait, the polling and the
            // final SendMessageTimeout share one timeoutMs; the unsigned subtraction stays right
            // across a wrap of GetTickCount.
            const DWORD elapsed = GetTickCount() - start;
            if (elapsed >= timeoutMs ||
                !SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs - elapsed, &result)) {
                return nullptr;
            }
            return window;
        }
        const DWORD elapsed = GetTickCount() - start;
        // The wait on the process handle, at most 20 ms, serves as the pause between polls and
        // ends the search as soon as the program exits.
        if (elapsed >= timeoutMs || WaitForSingleObject(m_process.Get(), std::min<DWORD>(20, timeoutMs - elapsed)) ==
                                        WAIT_OBJECT_0) {
            return nullptr;
        }
    }
}

bool Program::WaitForExit(DWORD timeoutMs, DWORD& exitCode)
{
    if (!m_process || WaitForSingleObject(m_process.Get(), timeoutMs) != WAIT_OBJECT_0) return false;
    return GetExitCodeProcess(m_process.Get(), &exitCode) != FALSE;
}

// A child window is replaced by its root; when GetAncestor answers null, the handle as given is
// kept.
Owner::Owner(HWND window) : m_window(window ? GetAncestor(window, GA_ROOT) : nullptr)
{
    if (!m_window) m_window = window;
}

Owner::Owner(const Program& program) : m_processId(program.ProcessId()), m_process(program.Process()) {}

bool Owner::Holds(HWND candidate) const
{
    // An Owner built from a window holds only the windows it owns directly; one built from a
    // program holds any window of that process, and none at all when the process id is 0.
    if (m_window) return GetWindow(candidate, GW_OWNER) == m_window;
    DWORD processId = 0;
    GetWindowThreadProcessId(candidate, &processId);
    return m_processId != 0 && processId == m_processId;
}

std::wstring Owner::Gone() const
{
    if (m_window) return IsWindow(m_window) ? std::wstring() : L"the owner window is gone";
    DWORD code = 0;
    // A process that is still running, or that has no handle, reports nothing, so the wait goes on
    // until its time runs out.
    if (!m_process || WaitForSingleObject(m_process, 0) != WAIT_OBJECT_0) return std::wstring();
    GetExitCodeProcess(m_process, &code);
    return L"the program has ended (exit code " + std::to_wstring(code) + L")";
}

std::wstring Owner::Describe() const
{
    if (m_window) return GuiDriver::Describe(m_window);
    return L"the program (process " + std::to_wstring(m_processId) + L")";
}

RemoteDialog WaitForDialog(const Owner& owner, UINT templateId, DWORD timeoutMs)
{
    return RemoteDialog(WaitForShown(owner, L"dialog " + std::to_wstring(templateId),
                                     MarkedWith(kDialogTemplateProperty, templateId), timeoutMs));
}

RemoteDialog WaitForDialog(const Owner& owner, const std::wstring& caption, DWORD timeoutMs)
{
    return RemoteDialog(WaitForShown(owner, L"dialog 「" + caption + L"」",
                                     CaptionedAs(kDialogTemplateProperty, caption), timeoutMs));
}

RemoteSheet WaitForSheet(const Owner& owner, UINT captionId, DWORD timeoutMs)
{
    return RemoteSheet(WaitForShown(owner, L"sheet " + std::to_wstring(captionId),
                                    MarkedWith(kSheetCaptionProperty, captionId), timeoutMs));
}

RemoteSheet WaitForSheet(const Owner& owner, const std::wstring& caption, DWORD timeoutMs)
{
    return RemoteSheet(WaitForShown(owner, L"sheet 「" + caption + L"」", CaptionedAs(kSheetCaptionProperty, caption),
                                    timeoutMs));
}

RemoteMessageBox WaitForMessageBox(const Owner& owner, DWORD timeoutMs)
{
    return RemoteMessageBox(WaitForShown(owner, L"message box", IsMessageBox, timeoutMs));
}

HWND FindDialog(const Owner& owner, UINT templateId)
{
    return FindShown(owner, MarkedWith(kDialogTemplateProperty, templateId));
}

HWND FindMessageBox(const Owner& owner)
{
    return FindShown(owner, IsMessageBox);
}

HWND FindWindowWithProperty(DWORD processId, const wchar_t* property)
{
    FindContext context = {processId, property, nullptr};
    EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&context));
    return context.found;
}

bool SendCommand(HWND window, UINT id, DWORD timeoutMs)
{
    try {
        // The high word 0 marks the command as coming from a menu; only a Failure from Deliver
        // becomes false, and any other exception passes through.
        Deliver(window, WM_COMMAND, MAKEWPARAM(id, 0), 0, L"command " + std::to_wstring(id), timeoutMs);
        return true;
    } catch (const Failure&) {
        return false;
    }
}

namespace {

struct ControlSearch {
    int id;
    HWND found;
};

BOOL CALLBACK FindById(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<ControlSearch*>(context);
    // EnumChildWindows visits descendants at every depth, so the first window with that id in its
    // order is returned, even a grandchild.
    if (GetDlgCtrlID(window) != search->id) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

HWND FindControl(HWND parent, int id)
{
    ControlSearch search = {id, nullptr};
    EnumChildWindows(parent, FindById, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace GuiDriver
