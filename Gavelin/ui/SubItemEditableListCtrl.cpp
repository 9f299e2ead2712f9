#include "SubItemEditableListCtrl.h"

#include "ListViewCtrl.h"
#include "ListViewText.h"

#include <commctrl.h>

#include <vector>

LRESULT CSubItemEditableListCtrl::CLabelEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        // Esc keeps the typed text too: the list ends the edit when it gets the focus.
        HWND parent = GetParent(m_hWnd);
        if (parent) SetFocus(parent);
    }
    return CWindow::WindowProc(message, wParam, lParam);
}

bool CSubItemEditableListCtrl::SubclassList(HWND list)
{
    if (!list) return false;
    SetWindowLongPtrW(list, GWL_STYLE, GetWindowLongPtrW(list, GWL_STYLE) & ~static_cast<LONG_PTR>(LVS_EDITLABELS));
    return SubclassControl(list);
}

bool CSubItemEditableListCtrl::CreateList(DWORD style, const RECT& rect, HWND parent, UINT id)
{
    return CreateControl(WC_LISTVIEWW, (style | WS_CHILD) & ~static_cast<DWORD>(LVS_EDITLABELS), rect, parent, id);
}

CSubItemEditableListCtrl::CLabelEdit* CSubItemEditableListCtrl::EditSubItem(int row, int column)
{
    // The open edit keeps its cell: its text must not land in another one.
    if (m_edit.m_hWnd) return nullptr;
    m_editRow = row;
    m_editColumn = column;
    return BeginEdit();
}

CSubItemEditableListCtrl::CLabelEdit* CSubItemEditableListCtrl::BeginEdit()
{
    if (m_editRow < 0 || m_editColumn < 0) return nullptr;
    std::wstring text = GetListViewItemText(m_hWnd, m_editRow, m_editColumn);
    if (m_edit.m_hWnd) return nullptr;

    RECT rect = {};
    if (m_editColumn == 0) {
        rect.left = LVIR_LABEL;
        if (!SendMessageW(m_hWnd, LVM_GETITEMRECT, m_editRow, reinterpret_cast<LPARAM>(&rect))) return nullptr;
    } else {
        rect.top = m_editColumn;
        rect.left = LVIR_LABEL;
        if (!SendMessageW(m_hWnd, LVM_GETSUBITEMRECT, m_editRow, reinterpret_cast<LPARAM>(&rect))) return nullptr;
    }
    if (!m_edit.CreateControl(L"EDIT", WS_CHILD | WS_BORDER | ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL, rect,
                              m_hWnd, kEditId)) {
        return nullptr;
    }
    HWND edit = m_edit.m_hWnd;
    SendMessageW(edit, WM_SETFONT, SendMessageW(m_hWnd, WM_GETFONT, 0, 0), FALSE);
    SetWindowTextW(edit, text.c_str());
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);

    // The parent is asked before the edit takes the focus: a refused edit is gone at once, so that nothing typed
    // lands in a hidden edit and another edit can begin.
    if (!NotifyParent(LVN_BEGINLABELEDITW, text)) {
        m_edit.DestroyWindow();
        return nullptr;
    }
    ShowWindow(edit, SW_SHOW);
    SetFocus(edit);
    return &m_edit;
}

bool CSubItemEditableListCtrl::NotifyParent(UINT code, const std::wstring& text)
{
    HWND parent = GetParent(m_hWnd);
    if (!parent) return true;
    std::wstring buffer = text;
    NMLVDISPINFOW info = {};
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_hWnd));
    info.hdr.code = code;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = m_editRow;
    info.item.iSubItem = m_editColumn;
    info.item.pszText = buffer.data();
    info.item.cchTextMax = static_cast<int>(buffer.size());
    return SendMessageW(parent, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info)) != 0;
}

void CSubItemEditableListCtrl::OnLButtonDblClk(LPARAM point)
{
    if (m_edit.m_hWnd) return;  // one edit at a time, and the open one keeps its cell
    LVHITTESTINFO hit = {};
    hit.pt.x = static_cast<short>(LOWORD(point));
    hit.pt.y = static_cast<short>(HIWORD(point));
    m_editRow = static_cast<int>(SendMessageW(m_hWnd, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    m_editColumn = m_editRow < 0 ? -1 : hit.iSubItem;
    BeginEdit();
}

void CSubItemEditableListCtrl::OnEditKillFocus()
{
    if (!m_edit.m_hWnd) return;
    HWND edit = m_edit.m_hWnd;
    std::vector<wchar_t> buffer(GetWindowTextLengthW(edit) + 1);
    int length = GetWindowTextW(edit, buffer.data(), static_cast<int>(buffer.size()));
    std::wstring text(buffer.data(), length > 0 ? length : 0);
    m_edit.DestroyWindow();
    if (!NotifyParent(LVN_ENDLABELEDITW, text)) return;
    LVITEMW item = {};
    item.iSubItem = m_editColumn;
    item.pszText = text.data();
    SendMessageW(m_hWnd, LVM_SETITEMTEXTW, m_editRow, reinterpret_cast<LPARAM>(&item));
}

LRESULT CSubItemEditableListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    CListViewCtrl(m_hWnd).OnListMessage(message, wParam);
    switch (message) {
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(lParam);
        return 0;  // not passed on: the list's own handling would start its label edit or activate the row
    case WM_COMMAND:
        if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_KILLFOCUS) {
            OnEditKillFocus();
            return 0;
        }
        break;
    default:
        break;
    }
    return CWindow::WindowProc(message, wParam, lParam);
}
