#pragma once
#include <windows.h>

#include "RemoteCall.h"
#include "RemoteControls.h"

#include <string>
#include <vector>

namespace GuiDriver {

// A dialog of another program (or a property page, or a sheet's frame), driven through its controls as a user would:
// each input goes to the control itself and the dialog hears of it as from the user's keyboard and mouse. A step
// returns once the program has handled it (or opened a window of its own while handling it); every step throws
// Failure, naming the dialog and the control, when the control is missing, hidden or disabled, or when the program
// does not answer in time. Controls are named by their ids.
class RemoteDialog {
public:
    explicit RemoteDialog(HWND window);

    HWND Window() const { return m_window; }
    // The template id our dialog layer marked the window with; 0 for a window that is none of ours.
    UINT Template() const;
    std::wstring Title() const;
    bool IsOpen() const;
    // Waits until the window is gone (closed, or ended with its owner); throws when it is still open after the time.
    void WaitClosed(DWORD timeoutMs = kDefaultWaitMs) const;

    HWND Control(int id) const;
    bool HasControl(int id) const;
    std::wstring Text(int id) const;
    bool IsEnabled(int id) const;
    bool IsVisible(int id) const;

    // Keystrokes at the end of an edit control or of a combo box's edit field, one WM_CHAR each.
    void Type(int id, const std::wstring& text);
    // Empties an edit or a combo box's edit field as the user does: select all, delete.
    void Clear(int id);
    // A click on a button, check box or radio button (BM_CLICK); the button must be visible and enabled.
    void Click(int id);
    // A check box or radio button brought to a state (0 unchecked, 1 checked, 2 indeterminate) by clicking it as often
    // as it takes; throws when it never reaches that state.
    void SetCheck(int id, int state);
    int Check(int id) const;

    // A combo box or list box: its items' texts, and choosing one as the user does (the selection, then the
    // selection change the dialog is told of). Choosing by text takes the item with exactly that text.
    std::vector<std::wstring> Items(int id) const;
    void Choose(int id, const std::wstring& item);
    void Choose(int id, int index);
    // The text of the chosen item of a combo box or single-selection list box; empty when none is chosen.
    std::wstring Selection(int id) const;
    // A list box with multiple selection: exactly these items chosen; and the texts of the chosen ones.
    void ChooseItems(int id, const std::vector<std::wstring>& items);
    std::vector<std::wstring> SelectedItems(int id) const;

    // An IP address control (host byte order): each field cleared and typed, and left as a Tab would leave it, so
    // the dialog is told of every field change.
    void SetIpAddress(int id, DWORD address);
    DWORD IpAddress(int id) const;
    // Whether every field of an IP address control is blank.
    bool IsIpAddressBlank(int id) const;

    // A list view's rows (the texts of its first columns), and making exactly these rows selected.
    std::vector<std::vector<std::wstring>> ListRows(int id, int columns) const;
    void SelectListRows(int id, const std::vector<int>& rows);
    // A tree view's nodes, depth first; selecting the node at a path of texts from a root node (the dialog is told,
    // as of a click); the path of the selected node.
    std::vector<TreeNode> TreeNodes(int id) const;
    void SelectTreeNode(int id, const std::vector<std::wstring>& path);
    std::vector<std::wstring> SelectedTreeNode(int id) const;

protected:
    // How failure messages name this window and one of its controls.
    std::wstring Name() const;
    std::wstring ControlName(int id) const;
    // The control, checked to be where a user could use it: shown and enabled, in a dialog that takes input.
    HWND UsableControl(int id) const;
    // Tells the dialog of a change a control made (WM_COMMAND with the notification code).
    void Notify(HWND control, UINT code);

    HWND m_window;
    std::wstring m_name;
};

}  // namespace GuiDriver
