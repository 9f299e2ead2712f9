/*
 * Drives a dialog of another program through its controls for end-to-end tests. RemoteDialog keeps
 * the window handle and a name fixed at construction. Reads go through Control, which only checks
 * that the control exists; inputs go through UsableControl, which also needs it visible and
 * enabled within an enabled top-level window. Inputs are sent via Deliver as the messages that a
 * user's keys and clicks produce, and list and combo choices are followed by Notify, a WM_COMMAND
 * to the parent carrying the change code. List views, tree views and IP address controls go
 * through the GuiDriver reads that lend the control memory.
 */
#include "RemoteDialog.h"

#include "ui/Dialog.h"

#include <commctrl.h>

#include <algorithm>

namespace GuiDriver {

namespace {

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

bool IsClass(HWND window, const wchar_t* name)
{
    // The class compare ignores case.
    return lstrcmpiW(ClassOf(window).c_str(), name) == 0;
}

// The window that takes keystrokes: the control itself, or the edit field inside a combo box.
HWND KeyTarget(HWND control)
{
    if (!IsClass(control, WC_COMBOBOXW)) return control;
    // A combo box without an edit child gets the keys itself.
    HWND edit = FindWindowExW(control, nullptr, WC_EDITW, nullptr);
    return edit ? edit : control;
}

std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

std::wstring Joined(const std::vector<std::wstring>& items)
{
    std::wstring out;
    for (const std::wstring& item : items) out += (out.empty() ? L"" : L", ") + Quoted(item);
    return L"[" + out + L"]";
}

bool HasMultipleSelection(HWND listBox)
{
    // Both multiple and extended selection styles count as multiple selection.
    return (GetWindowLongW(listBox, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

}  // namespace

RemoteDialog::RemoteDialog(HWND window) : m_window(window), m_name(Describe(window))
{
    if (!IsWindow(window)) throw Failure(L"no dialog window to drive");
}

UINT RemoteDialog::Template() const
{
    // The property holds the id in the handle value itself; an absent property gives 0.
    return static_cast<UINT>(reinterpret_cast<UINT_PTR>(GetPropW(m_window, kDialogTemplateProperty)));
}

std::wstring RemoteDialog::Title() const
{
    return Caption(m_window);
}

bool RemoteDialog::IsOpen() const
{
    return IsWindow(m_window) != FALSE;
}

void RemoteDialog::WaitClosed(DWORD timeoutMs) const
{
    if (!WaitUntil([this] { return !IsOpen(); }, timeoutMs)) {
        throw Failure(m_name + L" is still open after " + std::to_wstring(timeoutMs) + L" ms");
    }
}

std::wstring RemoteDialog::Name() const
{
    return m_name;
}

std::wstring RemoteDialog::ControlName(int id) const
{
    std::wstring name = L"control " + std::to_wstring(id);
    // With the control found, the name adds its class and caption; e.g. id 1001 of class Button
    // captioned OK gives Button 1001 "OK" of the dialog.
    if (HWND control = GetDlgItem(m_window, id)) {
        std::wstring caption = Caption(control);
        name = ClassOf(control) + L" " + std::to_wstring(id) + (caption.empty() ? L"" : L" " + Quoted(caption));
    }
    return name + L" of " + m_name;
}

bool RemoteDialog::HasControl(int id) const
{
    return GetDlgItem(m_window, id) != nullptr;
}

HWND RemoteDialog::Control(int id) const
{
    // Checked first, so a closed dialog is reported as closed rather than as missing the control.
    if (!IsOpen()) throw Failure(m_name + L" is closed; control " + std::to_wstring(id) + L" is gone with it");
    HWND control = GetDlgItem(m_window, id);
    if (!control) throw Failure(m_name + L" has no control " + std::to_wstring(id));
    return control;
}

HWND RemoteDialog::UsableControl(int id) const
{
    HWND control = Control(id);
    if (!IsWindowVisible(control)) throw Failure(ControlName(id) + L" is hidden");
    if (!IsWindowEnabled(control)) throw Failure(ControlName(id) + L" is disabled");
    // GA_ROOT reaches the top-level window, which differs from m_window when the dialog is a page
    // inside a sheet.
    HWND top = GetAncestor(m_window, GA_ROOT);
    if (!IsWindowEnabled(top)) {
        throw Failure(ControlName(id) + L" takes no input: " + Describe(top) + L" is disabled (a window of its own is "
                      L"open on it: " + Describe(GetLastActivePopup(top)) + L")");
    }
    return control;
}

void RemoteDialog::Notify(HWND control, UINT code)
{
    // The control's id and code go in wParam and its handle in lParam, sent to its parent, in the
    // form that WM_COMMAND notifications take.
    Deliver(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control),
            L"telling " + m_name + L" of a change of control " + std::to_wstring(GetDlgCtrlID(control)));
}

std::wstring RemoteDialog::Text(int id) const
{
    return ReadText(Control(id));
}

bool RemoteDialog::IsEnabled(int id) const
{
    return IsWindowEnabled(Control(id)) != FALSE;
}

bool RemoteDialog::IsVisible(int id) const
{
    return IsWindowVisible(Control(id)) != FALSE;
}

void RemoteDialog::Type(int id, const std::wstring& text)
{
    HWND target = KeyTarget(UsableControl(id));
    const std::wstring what = L"typing into " + ControlName(id);
    // The caret moves to the end of the current text first, so typing appends.
    const LRESULT length = Ask(target, WM_GETTEXTLENGTH, 0, 0, what);
    Deliver(target, EM_SETSEL, length, length, what);
    // One Deliver per character, each with a repeat count of 1 in lParam.
    for (wchar_t c : text) Deliver(target, WM_CHAR, c, 1, what);
}

void RemoteDialog::Clear(int id)
{
    HWND target = KeyTarget(UsableControl(id));
    const std::wstring what = L"clearing " + ControlName(id);
    // Selecting from 0 to -1 takes the whole text, which the backspace then deletes.
    Deliver(target, EM_SETSEL, 0, -1, what);
    Deliver(target, WM_CHAR, VK_BACK, 1, what);
}

void RemoteDialog::Click(int id)
{
    Deliver(UsableControl(id), BM_CLICK, 0, 0, L"clicking " + ControlName(id));
}

int RemoteDialog::Check(int id) const
{
    // Any other answer, unchecked included, maps to 0.
    switch (Ask(Control(id), BM_GETCHECK, 0, 0, L"reading the check of " + ControlName(id))) {
    case BST_CHECKED: return 1;
    case BST_INDETERMINATE: return 2;
    default: return 0;
    }
}

void RemoteDialog::SetCheck(int id, int state)
{
    // Three clicks at most go round a three-state box.
    for (int clicks = 0; Check(id) != state; ++clicks) {
        // Three clicks cycle a three-state box, so a box that has not matched by then never will;
        // e.g. a two-state box asked for 2.
        if (clicks == 3) {
            throw Failure(ControlName(id) + L" does not reach check state " + std::to_wstring(state) +
                          L" by clicks (it shows " + std::to_wstring(Check(id)) + L")");
        }
        Click(id);
    }
}

std::vector<std::wstring> RemoteDialog::Items(int id) const
{
    HWND control = Control(id);
    const bool combo = IsClass(control, WC_COMBOBOXW);
    const std::wstring what = L"reading the items of " + ControlName(id);
    if (!combo && !IsClass(control, WC_LISTBOXW)) throw Failure(ControlName(id) + L" is no combo box or list box");
    std::vector<std::wstring> items;
    const LRESULT count = Ask(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0, what);
    for (int i = 0; i < count; ++i) {
        // One more element for the null; a negative answer becomes an empty text.
        const LRESULT length = Ask(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, i, 0, what);
        std::vector<wchar_t> text(static_cast<size_t>(std::max<LRESULT>(0, length)) + 1, L'\0');
        // The system carries these two across processes for controls that keep their strings.
        Ask(control, combo ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()), what);
        // Built from the null-terminated buffer, so the text stops at its first null.
        items.emplace_back(text.data());
    }
    return items;
}

void RemoteDialog::Choose(int id, const std::wstring& item)
{
    const std::vector<std::wstring> items = Items(id);
    auto found = std::find(items.begin(), items.end(), item);
    if (found == items.end()) {
        throw Failure(ControlName(id) + L" has no item " + Quoted(item) + L"; it has " + Joined(items));
    }
    // The index overload rechecks the count and the control's usability before choosing.
    Choose(id, static_cast<int>(found - items.begin()));
}

void RemoteDialog::Choose(int id, int index)
{
    HWND control = UsableControl(id);
    const std::wstring what = L"choosing item " + std::to_wstring(index) + L" of " + ControlName(id);
    const bool combo = IsClass(control, WC_COMBOBOXW);
    if (!combo && !IsClass(control, WC_LISTBOXW)) throw Failure(ControlName(id) + L" is no combo box or list box");
    const LRESULT count = Ask(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0, what);
    if (index < 0 || index >= count) {
        throw Failure(what + L": it has " + std::to_wstring(count) + L" items");
    }
    if (combo) {
        // CB_SETCURSEL does not notify the parent by itself, so Notify sends the CBN_SELCHANGE a
        // user's choice would.
        Deliver(control, CB_SETCURSEL, index, 0, what);
        Notify(control, CBN_SELCHANGE);
        return;
    }
    // Multiple-selection boxes take LB_SETSEL: FALSE with index -1 first clears every item, so
    // only this one ends up chosen.
    if (HasMultipleSelection(control)) {
        Deliver(control, LB_SETSEL, FALSE, -1, what);
        Deliver(control, LB_SETSEL, TRUE, index, what);
    } else {
        Deliver(control, LB_SETCURSEL, index, 0, what);
    }
    Notify(control, LBN_SELCHANGE);
}

std::wstring RemoteDialog::Selection(int id) const
{
    HWND control = Control(id);
    const bool combo = IsClass(control, WC_COMBOBOXW);
    const LRESULT index =
        Ask(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0, L"reading the choice of " + ControlName(id));
    // A negative answer means nothing is chosen.
    if (index < 0) return std::wstring();
    const std::vector<std::wstring> items = Items(id);
    // The items are read again, so an index past their count, e.g. after the list changed between
    // the two reads, gives an empty text.
    return static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)] : std::wstring();
}

void RemoteDialog::ChooseItems(int id, const std::vector<std::wstring>& wanted)
{
    HWND control = UsableControl(id);
    if (!IsClass(control, WC_LISTBOXW) || !HasMultipleSelection(control)) {
        throw Failure(ControlName(id) + L" is no list box with multiple selection");
    }
    const std::vector<std::wstring> items = Items(id);
    std::vector<int> indexes;
    // Every wanted text is resolved before any change, so an unknown text leaves the selection as
    // it was.
    for (const std::wstring& item : wanted) {
        auto found = std::find(items.begin(), items.end(), item);
        if (found == items.end()) {
            throw Failure(ControlName(id) + L" has no item " + Quoted(item) + L"; it has " + Joined(items));
        }
        indexes.push_back(static_cast<int>(found - items.begin()));
    }
    const std::wstring what = L"choosing " + Joined(wanted) + L" in " + ControlName(id);
    // Clearing every item first makes the wanted items exactly the chosen ones.
    Deliver(control, LB_SETSEL, FALSE, -1, what);
    for (int index : indexes) Deliver(control, LB_SETSEL, TRUE, index, what);
    Notify(control, LBN_SELCHANGE);
}

std::vector<std::wstring> RemoteDialog::SelectedItems(int id) const
{
    HWND control = Control(id);
    const std::vector<std::wstring> items = Items(id);
    std::vector<std::wstring> selected;
    for (size_t i = 0; i < items.size(); ++i) {
        // A positive answer means the item is selected; 0 or an error leaves it out.
        if (Ask(control, LB_GETSEL, i, 0, L"reading the choice of " + ControlName(id)) > 0) selected.push_back(items[i]);
    }
    return selected;
}

void RemoteDialog::SetIpAddress(int id, DWORD address)
{
    HWND control = UsableControl(id);
    const std::wstring what = L"typing an address into " + ControlName(id);
    // The four fields are edits; their order in the child list differs between systems, so they go by position.
    std::vector<HWND> fields;
    for (HWND child = GetWindow(control, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        fields.push_back(child);
    }
    if (fields.size() != 4) throw Failure(ControlName(id) + L" has " + std::to_wstring(fields.size()) + L" fields");
    // Fields are ordered by the left edge of their window rectangles, so fields[0] is the leftmost
    // and takes the highest byte.
    std::sort(fields.begin(), fields.end(), [](HWND a, HWND b) {
        RECT ra, rb;
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.left < rb.left;
    });
    for (int i = 0; i < 4; ++i) {
        Deliver(fields[i], EM_SETSEL, 0, -1, what);
        Deliver(fields[i], WM_CHAR, VK_BACK, 1, what);
        // Field i takes the byte at shift 24 - 8i, i.e. 24, 16, 8, 0; e.g. 0x0A000001 types 10, 0,
        // 0 and 1.
        for (wchar_t c : std::to_wstring(static_cast<BYTE>(address >> (24 - 8 * i)))) {
            Deliver(fields[i], WM_CHAR, c, 1, what);
        }
        // Leaving a field is what ends its edit: the control then tells the dialog of the field's change. The focus
        // goes to the next field, or out of the control after the last.
        Deliver(fields[i], WM_KILLFOCUS, reinterpret_cast<WPARAM>(i < 3 ? fields[i + 1] : nullptr), 0, what);
    }
}

DWORD RemoteDialog::IpAddress(int id) const
{
    DWORD address = 0;
    int filled = 0;
    if (!ReadIpAddress(Control(id), address, filled)) throw Failure(L"reading the address of " + ControlName(id));
    return address;
}

bool RemoteDialog::IsIpAddressBlank(int id) const
{
    DWORD address = 0;
    int filled = 0;
    if (!ReadIpAddress(Control(id), address, filled)) throw Failure(L"reading the address of " + ControlName(id));
    // Blank means IPM_GETADDRESS counted no filled fields.
    return filled == 0;
}

std::vector<std::vector<std::wstring>> RemoteDialog::ListRows(int id, int columns) const
{
    return ReadList(Control(id), columns);
}

void RemoteDialog::SelectListRows(int id, const std::vector<int>& rows)
{
    // Qualified, because the member of the same name would otherwise hide the free function.
    if (!GuiDriver::SelectListRows(UsableControl(id), rows)) {
        throw Failure(L"selecting rows of " + ControlName(id) + L": a row is out of range or the list did not answer");
    }
}

std::vector<TreeNode> RemoteDialog::TreeNodes(int id) const
{
    return ReadTree(Control(id));
}

void RemoteDialog::SelectTreeNode(int id, const std::vector<std::wstring>& path)
{
    // Qualified for the same reason: the member's name hides the free function.
    GuiDriver::SelectTreeNode(UsableControl(id), path);
}

std::vector<std::wstring> RemoteDialog::SelectedTreeNode(int id) const
{
    return ReadSelectedTreePath(Control(id));
}

}  // namespace GuiDriver
