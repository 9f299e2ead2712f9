#pragma once
#include <windows.h>

#include "CmdUI.h"
#include "MessageLoop.h"

#include <string>

// Ids of strings the window layer itself shows.
enum : UINT {
    IDS_AFX_APP_TITLE = 57344,   // the application's name: error box and message box titles, tray tip
    IDS_AFX_IDLE_MESSAGE = 57345 // the status bar's first pane while no menu item is selected
};

// What the window layer needs of the one application object: its main window, its command target (the end of the
// routing chain) and its name. The program's application class derives from it; without one (tests, plug-ins) the
// functions below fall back to the program's own resources and no main window.
class CGuiApp : public CCmdTarget {
public:
    CGuiApp();
    ~CGuiApp() override;
    CGuiApp(const CGuiApp&) = delete;
    CGuiApp& operator=(const CGuiApp&) = delete;

    static CGuiApp* Get();

    HWND m_mainWindow = nullptr;
    CMessageLoop& Loop() { return CMessageLoop::ForThread(); }
    // The program's message loop, until the main window ends it; answers WM_QUIT's code.
    int Run() { return Loop().Run(); }
};

// The application's name: string 57344 of the OEM library or the program, "Gavelin" when neither has it.
std::wstring GetAppName();
// The main window of the application, or null.
HWND GetAppMainWindow();
// The owner of a window opened without a parent: the main window's last active popup (a dialog already open on top of
// it), or null when there is no main window.
HWND GetDialogOwner(HWND parent);
// The owner of a modal dialog or box opened from parent: parent's top-level window (the sheet of a page, the frame of
// a view, the dialog of a control), which the box disables while it is open; without a parent, GetDialogOwner's. A
// box owned by a child window would leave that child's window enabled behind it, clickable and in front of the box.
HWND GetModalOwner(HWND parent);
// The owner of a box raised by an answer rather than by a click (a lookup's failure, a run's failed write): the window
// the user works in when it comes. That is the top-level window of window, or, while a modal dialog holds it
// disabled, the dialog on top: the last active popup of the unowned window at the root of its owner chain, when that
// popup is owned by the top-level window (directly or through the dialogs over it). A box opened beside that dialog
// would leave the dialog usable under the box, and a dialog closed there gives its owner back while the box is still
// open.
HWND GetAnswerBoxOwner(HWND window);

// Holds a modal window's owner disabled from before the window is made until it is given back, as the platform's own
// dialog boxes do: the window's initialisation may raise a box, which must find nothing usable behind it.
class CModalOwnerHold {
public:
    explicit CModalOwnerHold(HWND owner);
    // Gives the owner back on every way out, a window that could not be made included.
    ~CModalOwnerHold() { GiveBack(nullptr); }
    CModalOwnerHold(const CModalOwnerHold&) = delete;
    CModalOwnerHold& operator=(const CModalOwnerHold&) = delete;

    // Enables the owner again (before the modal window goes, or the activation moves to another program) and
    // activates it when modal, the window that held it, is the active one. Once; later calls do nothing.
    void GiveBack(HWND modal);

private:
    HWND m_owner;
    bool m_disabled = false;
    // Where the focus was: disabling the owner takes it away, and a modal window that could not be made gives it
    // nowhere.
    HWND m_focus = nullptr;
};

// A message box owned by the modal owner of parent and titled with the application's name.
int AppMessageBox(HWND parent, const std::wstring& text, UINT type);
// The same with the text of a string id (texts of the 14000 block).
int AppMessageBox(HWND parent, UINT stringId, UINT type);

// The wait cursor while an object lives.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    HCURSOR m_previous;
};
