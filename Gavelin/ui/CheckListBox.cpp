/*
 * Turns an owner-drawn list box into a check list. A vector of per-item check and enabled state is
 * kept in step with the list by intercepting the add, insert, delete and reset messages in
 * WindowProc. Items are painted from that vector when WM_DRAWITEM is reflected back to the
 * control. Attach must run first, and the list box may already hold items when it does. Clicks and
 * the space key go through Toggle, which stores the new state, repaints the item and sends the
 * parent a WM_COMMAND carrying CLBN_CHKCHANGE.
 */
#include "CheckListBox.h"

#include <windowsx.h>

#include <algorithm>

#include <vector>

bool CCheckListBox::Attach(HWND listBox, bool threeState, bool toggleOnItemClick, int itemHeight)
{
    m_threeState = threeState;
    m_toggleOnItemClick = toggleOnItemClick;
    m_itemHeight = itemHeight;
    if (!SubclassControl(listBox)) return false;
    // LB_GETCOUNT returns a negative LB_ERR on failure, so the count is clamped to zero; items
    // already in the list start unchecked and enabled.
    m_items.assign(static_cast<size_t>(std::max<LRESULT>(0, SendMessageW(listBox, LB_GETCOUNT, 0, 0))), ItemState());
    SendMessageW(listBox, LB_SETITEMHEIGHT, 0, itemHeight);
    return true;
}

int CCheckListBox::GetCheck(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return -1;
    return m_items[index].check;
}

void CCheckListBox::SetCheck(int index, int check)
{
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return;
    m_items[index].check = check;
    RECT rect = {};
    // Only this item's rectangle is repainted; if LB_GETITEMRECT rejects the index, the state is
    // still stored.
    if (SendMessageW(m_hWnd, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect)) != LB_ERR) {
        InvalidateRect(m_hWnd, &rect, FALSE);
    }
}

bool CCheckListBox::IsEnabled(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_items.size() && m_items[index].enabled;
}

void CCheckListBox::Enable(int index, bool enabled)
{
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return;
    m_items[index].enabled = enabled;
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CCheckListBox::Toggle(int index)
{
    // Disabled items and out-of-range indices are ignored, and the parent is not notified for
    // them.
    if (!IsEnabled(index)) return;
    // Three-state cycles 0→1→2→0; two-state maps any nonzero value, including a 2 set through
    // SetCheck, to 0 and maps 0 to 1.
    int next = m_threeState ? (m_items[index].check + 1) % 3 : (m_items[index].check ? 0 : 1);
    SetCheck(index, next);
    // The parent gets the control ID in the low word and CLBN_CHKCHANGE in the high word, after
    // the new state is already stored.
    SendMessageW(GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(m_hWnd), CLBN_CHKCHANGE),
                 reinterpret_cast<LPARAM>(m_hWnd));
}

RECT CCheckListBox::CheckBoxRect(const RECT& itemRect) const
{
    // The box is 13/16 of the configured height plus one, capped at the real row height; with
    // m_itemHeight 16 and a 16-pixel row, size is 14, top is the row top + 1, and left is 2 pixels
    // in.
    int size = std::min<int>(itemRect.bottom - itemRect.top, 13 * m_itemHeight / 16 + 1);
    int top = itemRect.top + (itemRect.bottom - itemRect.top - size) / 2;
    return {itemRect.left + 2, top, itemRect.left + 2 + size, top + size};
}

void CCheckListBox::DrawItem(const DRAWITEMSTRUCT& item)
{
    // itemID is -1 when there is no item to draw, for example in an empty list, and nothing is
    // painted then.
    if (item.itemID == static_cast<UINT>(-1)) return;
    int index = static_cast<int>(item.itemID);
    bool selected = (item.itemState & ODS_SELECTED) != 0;
    RECT rect = item.rcItem;
    FillRect(item.hDC, &rect, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    RECT box = CheckBoxRect(rect);
    UINT state = DFCS_BUTTONCHECK;
    if (GetCheck(index) == 1) state |= DFCS_CHECKED;
    // Indeterminate replaces the state rather than adding to it, so a three-state button is drawn
    // checked.
    if (GetCheck(index) == 2) state = DFCS_BUTTON3STATE | DFCS_CHECKED;
    if (!IsEnabled(index)) state |= DFCS_INACTIVE;
    DrawFrameControl(item.hDC, &box, DFC_BUTTON, state);
    // A negative LB_ERR here skips the text, but the box has already been drawn.
    LRESULT length = SendMessageW(m_hWnd, LB_GETTEXTLEN, index, 0);
    if (length < 0) return;
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
    SendMessageW(m_hWnd, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    RECT textRect = {box.right + 4, rect.top, rect.right, rect.bottom};
    int oldMode = SetBkMode(item.hDC, TRANSPARENT);
    COLORREF color = !IsEnabled(index) ? GetSysColor(COLOR_GRAYTEXT)
                                       : GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    COLORREF oldColor = SetTextColor(item.hDC, color);
    DrawTextW(item.hDC, text.data(), -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SetTextColor(item.hDC, oldColor);
    SetBkMode(item.hDC, oldMode);
    if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &textRect);
}

bool CCheckListBox::OnReflectedMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_DRAWITEM:
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        result = TRUE;
        return true;
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = static_cast<UINT>(m_itemHeight);
        result = TRUE;
        return true;
    default:
        return false;
    }
}

LRESULT CCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The low word holds the nearest item index, and a nonzero high word means the point is
        // outside the items.
        LRESULT hit = SendMessageW(m_hWnd, LB_ITEMFROMPOINT, 0, lParam);
        int index = LOWORD(hit);
        bool outside = HIWORD(hit) != 0;
        // Default processing runs first, so the selection and caret move to the clicked item
        // before Toggle notifies the parent.
        LRESULT result = CWindow::WindowProc(message, wParam, lParam);
        if (!outside) {
            RECT rect = {};
            SendMessageW(m_hWnd, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
            RECT box = CheckBoxRect(rect);
            POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Without toggleOnItemClick, only a hit inside the box, computed the same way as in
            // DrawItem, toggles the item.
            if (m_toggleOnItemClick || PtInRect(&box, point)) Toggle(index);
        }
        return result;
    }
    case WM_CHAR:
        // Space toggles the caret item and returns 0, so the list box never sees it as a typed
        // character.
        if (wParam == L' ') {
            int index = static_cast<int>(SendMessageW(m_hWnd, LB_GETCARETINDEX, 0, 0));
            Toggle(index);
            return 0;
        }
        break;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        // The default handler returns where the string actually landed, which in a sorted list may
        // differ from wParam, or a negative error. State is inserted only at a valid position, so
        // the vector stays aligned with the list.
        LRESULT index = CWindow::WindowProc(message, wParam, lParam);
        if (index >= 0 && static_cast<size_t>(index) <= m_items.size()) m_items.insert(m_items.begin() + index, ItemState());
        return index;
    }
    case LB_DELETESTRING: {
        LRESULT left = CWindow::WindowProc(message, wParam, lParam);
        // The state entry is removed only after the list has accepted the deletion.
        if (left != LB_ERR && wParam < m_items.size()) m_items.erase(m_items.begin() + static_cast<ptrdiff_t>(wParam));
        return left;
    }
    case LB_RESETCONTENT:
        m_items.clear();
        break;
    default:
        break;
    }
    return CWindow::WindowProc(message, wParam, lParam);
}
