/*
 * Turns an edit from a dialog template into a MAC address entry made of six child hexadecimal
 * boxes, with colons painted between them. Attach subclasses the edit, copies its parent's font,
 * computes the layout from the font height and client size, and creates the boxes as its children
 * with ids 1 to 6. WM_HEXEDIT_PREV and WM_HEXEDIT_NEXT carry a box id in lParam and move the focus
 * to the neighbouring box. Reading, classifying and formatting the address are delegated to the
 * plain functions of MacAddressRules, applied to the boxes' text.
 */
#include "MacAddressCtrl.h"

#include "res/WindowMessages.h"

#include <cstdlib>
#include <string>

CMacAddressCtrl::~CMacAddressCtrl()
{
    // The boxes are the control's children: they go with it, before their objects do.
    DestroyWindow();
}

bool CMacAddressCtrl::Attach(HWND edit)
{
    // A null edit or failed subclassing returns false at once. A box that fails to create also
    // returns false, leaving any boxes made before it in place.
    if (!edit || !SubclassControl(edit)) return false;
    // The parent's font, copied: the boxes keep it whatever happens to the dialog's own.
    LOGFONTW logFont = {};
    HFONT parentFont = reinterpret_cast<HFONT>(SendMessageW(GetParent(edit), WM_GETFONT, 0, 0));
    if (!parentFont) parentFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // If GetObjectW fails, logFont stays zeroed: m_font stays empty, no box gets WM_SETFONT, and
    // the layout is computed for height 0.
    if (GetObjectW(parentFont, sizeof(logFont), &logFont)) m_font.Reset(CreateFontIndirectW(&logFont));
    RECT client = {};
    GetClientRect(edit, &client);
    m_layout = ComputeMacBoxLayout(logFont.lfHeight, client.right, client.bottom, m_layout);
    for (int i = 0; i < 6; ++i) {
        const DWORD style = WS_CHILD | WS_VISIBLE | ES_CENTER | ES_UPPERCASE | ES_AUTOHSCROLL;
        if (!m_boxes[i].CreateControl(L"EDIT", style, MacBoxRect(m_layout, i), edit, i + 1)) return false;
        // Two characters per box, the two hexadecimal digits of one byte.
        SendMessageW(m_boxes[i].m_hWnd, EM_SETLIMITTEXT, 2, 0);
        if (m_font) SendMessageW(m_boxes[i].m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), FALSE);
    }
    return true;
}

void CMacAddressCtrl::SetAddress(const BYTE address[6])
{
    for (int i = 0; i < 6; ++i) SetWindowTextW(m_boxes[i].m_hWnd, FormatHexBox(address[i]).c_str());
}

void CMacAddressCtrl::ReadBoxes(std::wstring (&boxes)[6]) const
{
    for (int i = 0; i < 6; ++i) {
        // The boxes are limited to two characters, so eight is ample; longer text would be cut to
        // seven.
        wchar_t text[8] = {};
        GetWindowTextW(m_boxes[i].m_hWnd, text, ARRAYSIZE(text));
        boxes[i] = text;
    }
}

void CMacAddressCtrl::GetAddress(BYTE address[6]) const
{
    if (!address) return;
    std::wstring boxes[6];
    ReadBoxes(boxes);
    for (int i = 0; i < 6; ++i) address[i] = ParseHexBox(boxes[i]);
}

MacEntry CMacAddressCtrl::GetEntry() const
{
    std::wstring boxes[6];
    ReadBoxes(boxes);
    return ClassifyMacEntry(boxes);
}

void CMacAddressCtrl::FocusFirstEmptyBox()
{
    std::wstring boxes[6];
    ReadBoxes(boxes);
    const int index = FirstEmptyMacBox(boxes);
    // FirstEmptyMacBox is 0-based while box ids are 1-based; with no empty box, the focus goes to
    // box 1.
    FocusBox(index < 0 ? 1 : index + 1);
}

bool CMacAddressCtrl::IsBlank() const
{
    for (const CHexEdit& box : m_boxes) {
        if (GetWindowTextLengthW(box.m_hWnd) > 0) return false;
    }
    return true;
}

void CMacAddressCtrl::Clear()
{
    for (CHexEdit& box : m_boxes) SetWindowTextW(box.m_hWnd, L"");
}

void CMacAddressCtrl::NotifyChange()
{
    // Sent synchronously with the control's own id and window, so the parent handles it like a
    // change of the edit it replaced.
    SendMessageW(GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(m_hWnd), EN_CHANGE),
                 reinterpret_cast<LPARAM>(m_hWnd));
}

void CMacAddressCtrl::FocusBox(int id)
{
    if (id < 1 || id > 6) return;
    HWND box = m_boxes[id - 1].m_hWnd;
    m_lastFocusedBox = id;
    SetFocus(box);
    // Arriving from the right the caret stands at the end, from the left at the start.
    SendMessageW(box, EM_SETSEL, 0, 0);
}

void CMacAddressCtrl::OnPaint()
{
    ScopedPaint paint(m_hWnd);
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    FillRect(paint.Dc(), &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ScopedSelect font(paint.Dc(), m_font ? static_cast<HGDIOBJ>(m_font.Get()) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(paint.Dc(), TRANSPARENT);
    // Centred on the gap: drawn from its left edge, the colon would fall under the next box.
    SetTextAlign(paint.Dc(), TA_CENTER | TA_TOP);
    // Colons before boxes 1 to 5, five in all, each drawn at x as given by MacSeparatorX.
    for (int i = 1; i < 6; ++i) TextOutW(paint.Dc(), MacSeparatorX(m_layout, i), m_layout.TopMargin, L":", 1);
}

LRESULT CMacAddressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        // Claiming arrows, Tab and all keys keeps the dialog manager from acting on them, so the
        // boxes get them instead.
        return CWindow::WindowProc(message, wParam, lParam) | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
    case WM_SETFOCUS:
        FocusBox(1);
        // Repaints without erasing; WM_ERASEBKGND is swallowed because OnPaint fills the whole
        // client area itself.
        InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(m_hWnd, nullptr, FALSE);
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_HEXEDIT_PREV: {
        const int id = static_cast<int>(lParam);
        // Box 1 has no previous box, and ids outside 2 to 6 are ignored.
        if (id < 2 || id > 6) return 0;
        FocusBox(id - 1);
        // The caret goes behind the previous box's digits, where Backspace and Left go on.
        HWND box = m_boxes[id - 2].m_hWnd;
        const int length = GetWindowTextLengthW(box);
        SendMessageW(box, EM_SETSEL, length, length);
        return 0;
    }
    case WM_HEXEDIT_NEXT: {
        const int id = static_cast<int>(lParam);
        if (id >= 1 && id <= 5) FocusBox(id + 1);
        return 0;
    }
    case WM_DESTROY:
        // The boxes are destroyed while the control's window still exists, ahead of its own
        // destruction.
        for (CHexEdit& box : m_boxes) box.DestroyWindow();
        break;
    default:
        break;
    }
    return CWindow::WindowProc(message, wParam, lParam);
}
