#pragma once
#include <windows.h>

#include "ui/Dialog.h"
#include "ui/FrameWnd.h"
#include "ui/MessageBoxSeam.h"

#include <functional>
#include <string>
#include <vector>

// Drives real dialogs in the test's own thread through their controls' own messages. Create the dialog modeless
// (CDialog::Create) and call these; for a modal run, RunModal hands the open dialog to a function that posts its
// input, which the dialog's own modal loop then handles.
namespace DialogDriver {

// Message boxes the window layer showed while it lives, answered with a chosen button instead of shown.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK);
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    struct Box {
        HWND owner;
        std::wstring text;
        std::wstring title;
        UINT type;
    };
    std::vector<Box> boxes;

private:
    MessageBoxHandler m_previous;
};

// How an input check refused, compared with what it must do: exactly one box, with that text, owned by the dialog's
// window (a page's sheet), the dialog still open and the focus on the refused control. Empty when it did so; else
// what differed.
std::wstring RefusalMismatch(const MessageBoxRecorder& boxes, HWND dialog, int controlId, const std::wstring& text);

// Dialogs of one template opened while it lives (an error box the test expects): the text of one control of each and
// the window that owns it, and each closed with IDOK right after its initialisation.
class OpenedDialogRecorder {
public:
    OpenedDialogRecorder(UINT templateId, int textId);
    ~OpenedDialogRecorder();
    OpenedDialogRecorder(const OpenedDialogRecorder&) = delete;
    OpenedDialogRecorder& operator=(const OpenedDialogRecorder&) = delete;

    std::vector<std::wstring> texts;
    std::vector<HWND> owners;
};

// Whether a menu item of the command would be enabled: asked through the frame's command route, as a menu opening.
bool IsCommandEnabled(CFrameWnd& frame, UINT id);

HWND Item(HWND dialog, int id);
std::wstring Text(HWND window);
// What the clipboard holds as CF_UNICODETEXT and as CF_TEXT (empty when it holds no such block).
std::wstring ClipboardUnicodeText(HWND owner = nullptr);
std::string ClipboardAnsiText(HWND owner = nullptr);
// What another program's copy leaves on the clipboard: a formatted copy ("HTML Format" and "Rich Text Format") beside
// its plain text, owned by a window of its own that is gone afterwards. False when the clipboard could not be set.
bool PutFormattedCopyOnClipboard(const std::wstring& text);
// Whether the clipboard offers the registered format of that name.
bool ClipboardOffers(const wchar_t* formatName);
std::wstring ItemText(HWND dialog, int id);
bool IsEnabled(HWND dialog, int id);
// Whether the keyboard focus is on the control or on a window inside it (a field of an address control).
bool HasFocus(HWND dialog, int id);
// A button press as the user makes it (BM_CLICK: the parent receives BN_CLICKED).
void Click(HWND dialog, int id);
// Keystrokes into an edit control, the edit of a combo box or a field of an IP address control, one WM_CHAR each.
void Type(HWND control, const std::wstring& text);
void TypeInto(HWND dialog, int id, const std::wstring& text);
// Empties an edit or a combo's edit by selecting all and deleting (the control notifies its change).
void Clear(HWND dialog, int id);
// Chooses a combo box item as the user does: the selection and the CBN_SELCHANGE the parent gets.
void SelectComboItem(HWND dialog, int id, int index);
std::vector<std::wstring> ComboItems(HWND dialog, int id);
// A list view's texts of one column, top row first.
std::vector<std::wstring> ListColumn(HWND list, int column);
// Selects and focuses one row of a list view (the parent is told of the change); the other rows keep their state.
void SelectListRow(HWND list, int row);
// A double click on one row of a list view as its parent hears of it (NM_DBLCLK with the row).
void DoubleClickListRow(HWND list, int row);
// An IP address control's fields typed one by one (each field change is notified to the parent).
void TypeIpAddress(HWND dialog, int id, DWORD address);
// The four fields of an IP address control as a user leaves them: each emptied, then given its text ("" leaves it
// blank: a half-typed address).
void TypeIpAddressParts(HWND dialog, int id, const std::vector<std::wstring>& parts);
// Keys typed into an IP address control as a user types an address after clicking in front of what its first part
// shows (the caret before it, nothing selected): each character goes to the part that has the focus then, and the
// control moves on by itself after a third digit or a dot.
void TypeIntoAddress(HWND dialog, int id, const std::wstring& keys);
DWORD IpAddress(HWND dialog, int id);
// The part (0 to 3, left to right) of an IP address control that has the focus; -1 when none has.
int FocusedAddressPart(HWND dialog, int id);
// Posts the input of a modal dialog from inside its modal loop and runs it; answers DoModal's result.
INT_PTR RunModal(CDialog& dialog, const std::function<void(HWND)>& drive);
// Processes the messages waiting in the thread's queue (posted input), without waiting for more.
void PumpPending();

}  // namespace DialogDriver
