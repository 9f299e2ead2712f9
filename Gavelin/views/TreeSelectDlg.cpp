/*
 * Runs a resizable choice dialog around a navigation tree. OnInitDialog gives the tree its data
 * source before creating it, because the tree fills itself on creation. It then adds the edges and
 * lays out the tree and buttons, and WM_SIZE repeats that layout and moves the drawn size grip.
 * Each selection change enables OK only for a kind the accepts rule takes. OnOK checks the current
 * selection again before storing its id and closing, so GetSelectedId is the node selected when OK
 * was pressed.
 */
#include "TreeSelectDlg.h"

#include "TreeSelectRules.h"
#include "res/Resource.h"
#include "ui/DpiInfo.h"

namespace {

// The outer size, borders included, which LayoutTreeSelect keeps for each button.
SIZE WindowSize(HWND window)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// A child's rectangle in its parent's client coordinates.
RECT ChildRect(HWND parent, HWND child)
{
    RECT rect = {};
    GetWindowRect(child, &rect);
    // Converts both corners at once from screen coordinates to the parent's client coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace

CTreeSelectDlg::CTreeSelectDlg(UINT templateId, DWORD nodeMask, KindRule accepts, ITreeDataSource* source,
                               HWND parent)
    : CDialog(templateId, parent), m_accepts(accepts), m_source(source)
{
    // The mask is set before the tree window exists, so the fill at creation already sees it.
    m_tree.m_nodeMask = nodeMask;
}

BOOL CTreeSelectDlg::OnInitDialog()
{
    // The tree fills itself as it is created, so its source and mask come first.
    m_tree.SetDataSource(m_source);
    const DWORD style = WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS |
                        TVS_DISABLEDRAGDROP;
    if (m_tree.Create(style, RECT{}, m_hWnd, IDW_FOLDER_TREE)) {
        // The client edge is added after creation. SWP_FRAMECHANGED then makes the tree recompute
        // its frame so the border is drawn.
        SetWindowLongPtrW(m_tree.m_hWnd, GWL_EXSTYLE, GetWindowLongPtrW(m_tree.m_hWnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
        SetWindowPos(m_tree.m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        // Rows are 20 units high, scaled by the vertical DPI.
        TreeView_SetItemHeight(m_tree.m_hWnd, ScaleByDpiY(20));
        // Under the prompt in the tab order, before the buttons.
        SetWindowPos(m_tree.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    // Same pattern as for the tree: the extended style changes, and then a frame-changed
    // SetWindowPos makes the new frame take effect.
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_DLGMODALFRAME);
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    // Runs before the base OnInitDialog. It does nothing if the tree or either button is missing.
    Layout();
    CDialog::OnInitDialog();
    // Returning FALSE after SetFocus keeps the dialog manager from moving focus to the first
    // control. If the tree failed to create, TRUE lets the dialog manager choose.
    if (m_tree.m_hWnd) {
        SetFocus(m_tree.m_hWnd);
        return FALSE;
    }
    return TRUE;
}

void CTreeSelectDlg::Layout()
{
    HWND ok = GetItem(IDOK);
    HWND cancel = GetItem(IDCANCEL);
    if (!m_tree.m_hWnd || !ok || !cancel) return;
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    const DpiInfo& dpi = GetDpiInfo();
    const TreeSelectLayout layout =
        LayoutTreeSelect({client.right, client.bottom}, WindowSize(ok), WindowSize(cancel), dpi.DpiX, dpi.DpiY);
    const RECT& t = layout.tree;
    MoveWindow(m_tree.m_hWnd, t.left, t.top, t.right - t.left, t.bottom - t.top, TRUE);
    // The buttons are repainted where they were and where they go.
    for (auto [button, place] : {std::pair{ok, layout.ok}, std::pair{cancel, layout.cancel}}) {
        RECT old = ChildRect(m_hWnd, button);
        InvalidateRect(m_hWnd, &old, TRUE);
        MoveWindow(button, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    }
}

RECT CTreeSelectDlg::GripRect() const
{
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    const int height = GetSystemMetrics(SM_CYHSCROLL);
    // A square in the bottom-right corner, as wide as a vertical scroll bar and as tall as a
    // horizontal one.
    return {client.right - width, client.bottom - height, client.right, client.bottom};
}

void CTreeSelectDlg::OnSelectionChanged()
{
    const CGavelinTreeItem* record = m_tree.GetItemRecord(m_tree.GetSelectedNode());
    // A null record (no selection, or a node without a record) disables OK.
    const bool accepted = record && m_accepts(record->Kind);
    // Another kind keeps the last accepted id, but OK waits for a new choice.
    if (accepted) m_selectedId = record->Id;
    EnableItem(IDOK, accepted);
}

void CTreeSelectDlg::OnOK()
{
    // Only an accepted node closes the dialog: Enter on a node of another kind must not return the id of the node
    // chosen before it.
    const CGavelinTreeItem* record = m_tree.GetItemRecord(m_tree.GetSelectedNode());
    // Returning without EndDialog leaves the dialog open, with the previously stored id unchanged.
    if (!record || !m_accepts(record->Kind)) return;
    m_selectedId = record->Id;
    EndDialog(IDOK);
}

bool CTreeSelectDlg::OnNotify(NMHDR& header, LRESULT& result)
{
    // Only selection changes of this dialog's own tree are handled here. Every other notification
    // goes to the base.
    if (header.hwndFrom == m_tree.m_hWnd && header.code == TVN_SELCHANGEDW) {
        OnSelectionChanged();
        result = 0;
        return true;
    }
    return CDialog::OnNotify(header, result);
}

INT_PTR CTreeSelectDlg::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // Invalidates the old grip, redoes the layout, then invalidates the new grip, so both the
        // old and the new corner repaint after a resize.
        InvalidateRect(m_hWnd, &m_grip, TRUE);
        Layout();
        m_grip = GripRect();
        InvalidateRect(m_hWnd, &m_grip, TRUE);
        return FALSE;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // The dialog can never be tracked smaller than 300 pixels either way, and a larger minimum
        // from the system is kept.
        info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, kTreeSelectMinTrack);
        info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, kTreeSelectMinTrack);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(m_hWnd, &paint);
        // A maximized dialog gets no grip. m_grip then keeps its last value, which the next
        // WM_SIZE invalidates.
        if (!IsZoomed(m_hWnd)) {
            m_grip = GripRect();
            DrawFrameControl(dc, &m_grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        }
        EndPaint(m_hWnd, &paint);
        return TRUE;
    }
    default:
        return CDialog::DialogProc(message, wParam, lParam);
    }
}
