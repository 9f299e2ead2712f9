/*
 * Filters one box's keystrokes and pastes down to hexadecimal digits, and asks the parent to move
 * the caret to a neighbouring box by posting WM_HEXEDIT_PREV or WM_HEXEDIT_NEXT with the box's
 * length, caret and control id. Keys are judged in WindowProc before the edit sees them; the
 * edit's changes come back as reflected WM_COMMAND notifications, after which the parent MAC
 * address control is told of the change.
 */
#include "HexEdit.h"

#include "MacAddressCtrl.h"
#include "MacAddressRules.h"
#include "res/WindowMessages.h"

#include <string>

namespace {

std::wstring ClipboardText(HWND owner)
{
    // When the clipboard cannot be opened or holds no Unicode text, the answer is empty, and
    // OnPaste then inserts nothing.
    if (!OpenClipboard(owner)) return {};
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            // A block need not hold its terminator: read no further than its size.
            size_t most = GlobalSize(data) / sizeof(wchar_t);
            text.assign(chars, wcsnlen(chars, most));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace

int CHexEdit::Caret() const
{
    DWORD start = 0, end = 0;
    SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(end);
}

int CHexEdit::Length() const
{
    return GetWindowTextLengthW(m_hWnd);
}

void CHexEdit::PostMove(int move, WPARAM wParam)
{
    if (move == 0) return;
    const LPARAM id = GetDlgCtrlID(m_hWnd);
    // lParam carries the box's own control id, so the parent knows which box is asking.
    PostMessageW(GetParent(m_hWnd), move < 0 ? WM_HEXEDIT_PREV : WM_HEXEDIT_NEXT, wParam, id);
}

namespace {

int MoveOf(HexBoxMove move)
{
    return move == HexBoxMove::Previous ? -1 : move == HexBoxMove::Next ? 1 : 0;
}

}  // namespace

LRESULT CHexEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CHAR:
        // Refused characters are swallowed: returning 0 keeps them from the edit.
        if (!HexBoxAcceptsChar(static_cast<WCHAR>(wParam))) return 0;
        break;
    case WM_KEYDOWN: {
        const int caret = Caret(), length = Length();
        const HexBoxKey key = FilterHexBoxKey(static_cast<UINT>(wParam), (GetKeyState(VK_CONTROL) & 0x8000) != 0,
                                              caret, length);
        if (!key.Process) return 0;
        const int move = MoveOf(key.Move);
        // The length goes in the high word, and a forward move also carries the caret in the low
        // word: length 2 with caret 1 gives 0x20001, while a backward move with length 2 gives
        // 0x20000.
        PostMove(move, move < 0 ? static_cast<WPARAM>(length) << 16
                                : static_cast<WPARAM>(length) << 16 | static_cast<WPARAM>(caret));
        break;
    }
    case WM_PASTE:
        // The edit would put in whatever the clipboard holds; a box takes hexadecimal digits only.
        OnPaste();
        return 0;
    default:
        break;
    }
    return CWindow::WindowProc(message, wParam, lParam);
}

void CHexEdit::OnPaste()
{
    const std::wstring text = ClipboardText(m_hWnd);
    BYTE mac[6] = {};
    // A whole MAC address fills every box at once through the parent control; any other text, or a
    // parent that is not that control, falls through to inserting only the text's hexadecimal
    // digits.
    if (ParsePastedMacAddress(text, mac)) {
        if (auto* control = dynamic_cast<CMacAddressCtrl*>(CWindow::FromHandle(GetParent(m_hWnd)))) {
            control->SetAddress(mac);
            return;
        }
    }
    const std::wstring digits = HexDigitsOf(text);
    if (digits.empty()) return;
    SendMessageW(m_hWnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(digits.c_str()));
}

bool CHexEdit::OnReflectedMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result)
{
    if (message != WM_COMMAND) return false;
    const int length = Length(), caret = Caret();
    switch (HIWORD(wParam)) {
    case EN_CHANGE:
        PostMove(MoveOf(HexBoxMoveAfterChange(caret, length)), 0x20002);
        if (auto* control = dynamic_cast<CMacAddressCtrl*>(CWindow::FromHandle(GetParent(m_hWnd)))) {
            control->NotifyChange();
        }
        break;
    case EN_MAXTEXT:
        if (caret == 0) {
            PostMove(-1, static_cast<WPARAM>(length) << 16);
        } else {
            PostMove(MoveOf(HexBoxMoveAtLimit(caret, length)), 0x20002);
        }
        break;
    default:
        return false;
    }
    result = 0;
    return true;
}
