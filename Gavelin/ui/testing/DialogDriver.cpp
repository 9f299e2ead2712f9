/*
 * Test helpers that drive dialogs the way a user would, through window messages, and inspect them
 * afterwards. Each recorder installs a hook for its lifetime: message boxes are answered with a
 * fixed answer, or a chosen dialog template is closed with IDOK as soon as it initializes. Control
 * helpers send the messages that input or the control itself would send, such as WM_CHAR,
 * BM_CLICK, CBN_SELCHANGE and NM_DBLCLK. Clipboard helpers read and write blocks in named formats.
 * RunModal posts a thread message when the dialog initializes, and a message filter then runs the
 * drive function from inside the modal loop; PumpPending runs queued messages through the same
 * filters.
 */
#include "DialogDriver.h"

#include "ui/ListViewText.h"

#include "base/Text.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

namespace DialogDriver {

MessageBoxRecorder::MessageBoxRecorder(int answer)
{
    // Records every box in order with its owner, text, title and type, and answers as if the user
    // chose `answer`. The lambda captures this, so the recorder must outlive any box shown under
    // it.
    m_previous = SetMessageBoxHandler([this, answer](HWND owner, const std::wstring& text, const std::wstring& title,
                                                     UINT type) {
        boxes.push_back({owner, text, title, type});
        return answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    // Puts back the handler that was in place, so nested recorders unwind correctly when destroyed
    // in reverse order.
    SetMessageBoxHandler(std::move(m_previous));
}

// An empty answer means the single box matched; otherwise the first mismatch is described. For
// example, two boxes answer "2 boxes".
std::wstring RefusalMismatch(const MessageBoxRecorder& boxes, HWND dialog, int controlId, const std::wstring& text)
{
    if (boxes.boxes.size() != 1) return std::to_wstring(boxes.boxes.size()) + L" boxes";
    const MessageBoxRecorder::Box& box = boxes.boxes[0];
    if (box.text != text) return L"the box says " + box.text;
    if (!IsWindow(dialog)) return L"the dialog closed";
    // The owner is compared with the dialog's top-level ancestor, not with the dialog handle
    // itself.
    if (box.owner != GetAncestor(dialog, GA_ROOT)) return L"the box is not the dialog's";
    if (!HasFocus(dialog, controlId)) return L"the focus is elsewhere";
    return L"";
}

OpenedDialogRecorder::OpenedDialogRecorder(UINT templateId, int textId)
{
    // Only dialogs of the given template are recorded. Each is ended with IDOK from its
    // initialization, so the caller never waits on it. The hook replaces any earlier one, and the
    // destructor clears it rather than restoring it.
    CDialog::SetInitHook([this, templateId, textId](CDialog& dialog) {
        if (dialog.m_templateId != templateId) return;
        texts.push_back(ItemText(dialog.m_hWnd, textId));
        owners.push_back(GetWindow(dialog.m_hWnd, GW_OWNER));
        dialog.EndDialog(IDOK);
    });
}

OpenedDialogRecorder::~OpenedDialogRecorder()
{
    CDialog::SetInitHook({});
}

bool IsCommandEnabled(CFrameWnd& frame, UINT id)
{
    // A CCmdUI whose Enable only records its argument; enabled stays false when nothing on the
    // route calls Enable.
    struct Probe : CCmdUI {
        using CCmdUI::CCmdUI;
        bool enabled = false;
        void Enable(bool on) override { enabled = on; }
    } probe(id);
    RouteCommandUI(frame.GetCommandRoute(), probe, true);
    return probe.enabled;
}

namespace {

template <class Char>
std::basic_string<Char> ClipboardBlock(HWND owner, UINT format)
{
    std::basic_string<Char> text;
    // A clipboard that cannot be opened, or that has no block in the format, gives empty text.
    if (!OpenClipboard(owner)) return text;
    if (HANDLE data = GetClipboardData(format)) {
        // The copy stops at the first null character; a block that cannot be locked gives empty
        // text.
        if (const auto* chars = static_cast<const Char*>(GlobalLock(data))) text = chars;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

}  // namespace

std::wstring ClipboardUnicodeText(HWND owner)
{
    return ClipboardBlock<wchar_t>(owner, CF_UNICODETEXT);
}

std::string ClipboardAnsiText(HWND owner)
{
    return ClipboardBlock<char>(owner, CF_TEXT);
}

namespace {

bool SetClipboardBlock(UINT format, const void* data, size_t size)
{
    // The clipboard takes the block when SetClipboardData succeeds, so the block is freed only on
    // a failure.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return false;
    if (void* target = GlobalLock(block)) {
        memcpy(target, data, size);
        GlobalUnlock(block);
        if (SetClipboardData(format, block)) return true;
    }
    GlobalFree(block);
    return false;
}

}  // namespace

bool PutFormattedCopyOnClipboard(const std::wstring& text)
{
    // A clipboard emptied without an owner window takes no data: the other program gets a window of its own.
    HWND other = CreateWindowExW(0, L"STATIC", L"other program", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                 nullptr);
    if (!other) return false;
    bool put = false;
    if (OpenClipboard(other)) {
        // Text "ab" gives "<b>ab</b>", 9 UTF-8 bytes, so the header reads EndFragment:9.
        const std::string utf8 = "<b>" + ToUtf8(text) + "</b>";
        const std::string html = "Version:0.9\r\nStartHTML:-1\r\nEndHTML:-1\r\nStartFragment:0\r\nEndFragment:" +
                                 std::to_string(utf8.size()) + "\r\n" + utf8;
        const std::string rtf = "{\\rtf1\\ansi {\\b " + ToUtf8(text) + "}}";
        // The chain stops at the first failure. Each size includes the terminating null, counted
        // in bytes: "ab" as CF_UNICODETEXT is 3 × 2 = 6 bytes.
        put = EmptyClipboard() &&
              SetClipboardBlock(RegisterClipboardFormatW(L"HTML Format"), html.c_str(), html.size() + 1) &&
              SetClipboardBlock(RegisterClipboardFormatW(L"Rich Text Format"), rtf.c_str(), rtf.size() + 1) &&
              SetClipboardBlock(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        CloseClipboard();
    }
    DestroyWindow(other);
    return put;
}

bool ClipboardOffers(const wchar_t* formatName)
{
    return IsClipboardFormatAvailable(RegisterClipboardFormatW(formatName)) != FALSE;
}

HWND Item(HWND dialog, int id)
{
    return GetDlgItem(dialog, id);
}

std::wstring Text(HWND window)
{
    // The length query can overstate, so the count that GetWindowTextW returns decides the size,
    // and a count of zero or less gives empty text.
    std::vector<wchar_t> buffer(GetWindowTextLengthW(window) + 1);
    int n = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data(), n > 0 ? n : 0);
}

std::wstring ItemText(HWND dialog, int id)
{
    return Text(Item(dialog, id));
}

bool IsEnabled(HWND dialog, int id)
{
    return IsWindowEnabled(Item(dialog, id)) != FALSE;
}

bool HasFocus(HWND dialog, int id)
{
    HWND focus = GetFocus();
    HWND control = Item(dialog, id);
    // IsChild also counts focus inside the control, for example the edit of a combo box.
    return focus && control && (focus == control || IsChild(control, focus));
}

void Click(HWND dialog, int id)
{
    // BM_CLICK makes the button send its own click notification, as a mouse click would.
    SendMessageW(Item(dialog, id), BM_CLICK, 0, 0);
}

namespace {

// The window that takes keystrokes: the control itself, or the edit inside a combo box.
HWND KeyTarget(HWND control)
{
    wchar_t className[64] = {};
    // Class names longer than the 64-character buffer are truncated and never match.
    GetClassNameW(control, className, 64);
    if (lstrcmpiW(className, WC_COMBOBOXW) == 0) {
        COMBOBOXINFO info = {sizeof(info)};
        if (GetComboBoxInfo(control, &info) && info.hwndItem) return info.hwndItem;
    }
    return control;
}

}  // namespace

void Type(HWND control, const std::wstring& text)
{
    HWND target = KeyTarget(control);
    // Each character goes in as WM_CHAR with a repeat count of 1. No key-down messages are sent,
    // so accelerators and WM_KEYDOWN handlers do not see the typing.
    for (wchar_t c : text) SendMessageW(target, WM_CHAR, c, 1);
}

void TypeInto(HWND dialog, int id, const std::wstring& text)
{
    Type(Item(dialog, id), text);
}

void Clear(HWND dialog, int id)
{
    HWND target = KeyTarget(Item(dialog, id));
    // Selecting everything and then pressing backspace deletes the text the way a user would, so
    // the control's change notifications fire.
    SendMessageW(target, EM_SETSEL, 0, -1);
    SendMessageW(target, WM_CHAR, VK_BACK, 1);
}

void SelectComboItem(HWND dialog, int id, int index)
{
    HWND combo = Item(dialog, id);
    SendMessageW(combo, CB_SETCURSEL, index, 0);
    // CB_SETCURSEL sends no notification of its own, so the parent is sent CBN_SELCHANGE directly.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

std::vector<std::wstring> ComboItems(HWND dialog, int id)
{
    HWND combo = Item(dialog, id);
    std::vector<std::wstring> items;
    int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        std::vector<wchar_t> buffer(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) + 1);
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buffer.data()));
        items.emplace_back(buffer.data());
    }
    return items;
}

std::vector<std::wstring> ListColumn(HWND list, int column)
{
    std::vector<std::wstring> texts;
    int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) texts.push_back(GetListViewItemText(list, row, column));
    return texts;
}

void SelectListRow(HWND list, int row)
{
    LVITEMW state = {};
    // Only this row's state changes; the other rows keep their selection unless the list allows
    // one selection only.
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
}

void DoubleClickListRow(HWND list, int row)
{
    NMITEMACTIVATE click = {};
    click.hdr.hwndFrom = list;
    click.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
    click.hdr.code = NM_DBLCLK;
    click.iItem = row;
    // The notification goes straight to the parent; the list view sees no click and changes no
    // selection.
    SendMessageW(GetParent(list), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
}

namespace {

// The four field edits of an IP address control, left to right; empty when it has not four.
std::vector<HWND> IpAddressFields(HWND control)
{
    // First field last in the child list on some systems: addressed by position.
    std::vector<HWND> fields;
    for (HWND child = GetWindow(control, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) fields.push_back(child);
    // Sorting by the left edge on screen puts the fields in visible order, whatever their order in
    // the child list.
    std::sort(fields.begin(), fields.end(), [](HWND a, HWND b) {
        RECT ra, rb;
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.left < rb.left;
    });
    if (fields.size() != 4) fields.clear();
    return fields;
}

}  // namespace

void TypeIpAddress(HWND dialog, int id, DWORD address)
{
    // Without four fields, the address is set in one IPM_SETADDRESS and nothing is typed.
    if (IpAddressFields(Item(dialog, id)).empty()) {
        SendMessageW(Item(dialog, id), IPM_SETADDRESS, 0, static_cast<LPARAM>(address));
        return;
    }
    std::vector<std::wstring> parts;
    // Bytes are taken from the high byte down: 0xC0A80001 gives "192", "168", "0", "1".
    for (int i = 0; i < 4; ++i) parts.push_back(std::to_wstring(static_cast<BYTE>(address >> (24 - 8 * i))));
    TypeIpAddressParts(dialog, id, parts);
}

void TypeIpAddressParts(HWND dialog, int id, const std::vector<std::wstring>& parts)
{
    const std::vector<HWND> fields = IpAddressFields(Item(dialog, id));
    // Extra parts, or extra fields, are ignored.
    for (size_t i = 0; i < fields.size() && i < parts.size(); ++i) {
        SetFocus(fields[i]);
        SendMessageW(fields[i], EM_SETSEL, 0, -1);
        SendMessageW(fields[i], WM_CHAR, VK_BACK, 1);
        Type(fields[i], parts[i]);
    }
    // Leaving the last field ends its edit, as a Tab away would.
    SetFocus(dialog);
}

void TypeIntoAddress(HWND dialog, int id, const std::wstring& keys)
{
    const std::vector<HWND> fields = IpAddressFields(Item(dialog, id));
    if (fields.empty()) return;
    SetFocus(fields[0]);
    // The caret is placed at the start of the first field. Each key then goes to whichever window
    // has focus at that moment, so when the control moves focus to another field, the following
    // keys follow it.
    SendMessageW(fields[0], EM_SETSEL, 0, 0);
    for (wchar_t key : keys) SendMessageW(GetFocus(), WM_CHAR, key, 1);
}

int FocusedAddressPart(HWND dialog, int id)
{
    const std::vector<HWND> fields = IpAddressFields(Item(dialog, id));
    const auto at = std::find(fields.begin(), fields.end(), GetFocus());
    // Answers -1 when the focus is outside the four fields.
    return at == fields.end() ? -1 : static_cast<int>(at - fields.begin());
}

DWORD IpAddress(HWND dialog, int id)
{
    DWORD address = 0;
    SendMessageW(Item(dialog, id), IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    return address;
}

namespace {

// Runs the drive function from inside the modal loop, once it pumps: the owner is disabled by then and posted input
// reaches the dialog through the same loop as the user's.
class DriveFilter : public CMessageFilter {
public:
    // A private thread message in the WM_APP range.
    static constexpr UINT kDriveMessage = WM_APP + 0x3F00;
    DriveFilter(CDialog& dialog, const std::function<void(HWND)>& drive) : m_dialog(dialog), m_drive(drive) {}
    bool PreTranslateMessage(MSG& message) override
    {
        // Only thread messages (with no window) of this id are taken; everything else passes on to
        // the loop.
        if (message.hwnd != nullptr || message.message != kDriveMessage) return false;
        // The message is consumed even when the dialog has no handle any more, and drive then does
        // not run.
        if (m_dialog.m_hWnd) m_drive(m_dialog.m_hWnd);
        return true;
    }

private:
    CDialog& m_dialog;
    // A reference to the caller's function: the filter lives only inside RunModal, which holds
    // that function for the whole call.
    const std::function<void(HWND)>& m_drive;
};

}  // namespace

INT_PTR RunModal(CDialog& dialog, const std::function<void(HWND)>& drive)
{
    DriveFilter filter(dialog, drive);
    CMessageLoop::ForThread().AddFilter(&filter);
    CDialog::SetInitHook([&](CDialog& opened) {
        // Posting from initialization delays the drive until the modal loop pumps. Only this
        // dialog triggers it; other dialogs opened meanwhile do not.
        if (&opened == &dialog) PostThreadMessageW(GetCurrentThreadId(), DriveFilter::kDriveMessage, 0, 0);
    });
    INT_PTR result = dialog.DoModal();
    // Clears the hook rather than restoring any earlier one.
    CDialog::SetInitHook(nullptr);
    CMessageLoop::ForThread().RemoveFilter(&filter);
    return result;
}

void PumpPending()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // WM_QUIT is posted again so that the caller's own loop still sees it, and pumping
            // stops there.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        // Filters come first, as in the thread's own loop, so a pending drive message is handled
        // here too.
        if (CMessageLoop::ForThread().PreTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace DialogDriver
