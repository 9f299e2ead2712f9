/*
 * Paints a caption strip: a box filled with the workspace colour and outlined in the button-shadow
 * colour, holding one line of white bold text. Create sets the top and bottom borders to 4 units
 * scaled by the vertical DPI. WM_CREATE then makes the font 20 units high, and CalcFixedLayout and
 * Paint both size from that height.
 */
#include "StaticBar.h"

#include "ui/DpiInfo.h"

namespace {

const wchar_t kStaticBarClass[] = L"GavelinStaticBar";

}  // namespace

bool CStaticBar::Create(HWND parent, DWORD style, UINT id)
{
    m_side = BarSide::Top;
    const DpiInfo& dpi = GetDpiInfo();
    // Four pixels at 96 dpi. At 144 dpi, MulDiv(144, 4, 96) gives 6.
    m_topBorder = m_bottomBorder = MulDiv(dpi.DpiY, 4, 96);
    RegisterClass(kStaticBarClass, CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW), nullptr);
    RECT rect = {};
    return CWindow::Create(kStaticBarClass, L"", style | WS_CHILD, 0, rect, parent, id) != nullptr;
}

void CStaticBar::SetText(const std::wstring& text)
{
    // An equal text returns early, so a repeated update-UI pass that sets the same text causes no
    // repaint.
    if (text == m_text) return;
    m_text = text;
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
}

SIZE CStaticBar::CalcFixedLayout(BOOL, BOOL)
{
    // The height is the font, plus 2 scaled units, plus both borders. At 96 dpi that is 20 + 2 + 4
    // + 4 = 30 pixels.
    return {32767, m_fontHeight + MulDiv(GetDpiInfo().DpiX, 2, 96) + m_topBorder + m_bottomBorder};
}

void CStaticBar::OnUpdateCmdUI(const CommandRoute& route)
{
    CStaticCmdUI ui(*this, kUpdateId);
    // Routes the update of kUpdateId through a CStaticCmdUI, so a handler's SetText lands in this
    // bar's SetText.
    RouteCommandUI(route, ui, false);
}

StaticBarPaintLayout CStaticBar::LayoutPaint(const RECT& inside, int fontHeight, const DpiInfo& dpi)
{
    StaticBarPaintLayout layout;
    layout.Box = {inside.left + MulDiv(dpi.DpiX, 3, 96), inside.top + MulDiv(dpi.DpiY, 4, 96),
                  inside.right - MulDiv(dpi.DpiX, 2, 96), 0};
    // The box is the font height plus 2 units tall. At 96 dpi with a 20-pixel font and inside
    // starting at (0,0), the box runs from (3,4) to 26, and the text starts at (4,5).
    layout.Box.bottom = layout.Box.top + fontHeight + MulDiv(dpi.DpiY, 2, 96);
    // Measured from the inside rectangle as the box is, so that the text sits in the box whatever the borders.
    layout.Text = {inside.left + MulDiv(dpi.DpiX, 4, 96), inside.top + MulDiv(dpi.DpiY, 5, 96)};
    return layout;
}

void CStaticBar::Paint(HDC dc)
{
    const DpiInfo& dpi = GetDpiInfo();
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    // Removes the bar's borders, because LayoutPaint expects the inside rectangle.
    CalcInsideRect(client, TRUE);
    const StaticBarPaintLayout layout = LayoutPaint(client, m_fontHeight, dpi);
    const RECT& box = layout.Box;
    ScopedBrush fill(CreateSolidBrush(GetSysColor(COLOR_APPWORKSPACE)));
    ScopedPen outline(CreatePen(PS_SOLID, MulDiv(dpi.DpiX, 1, 96), GetSysColor(COLOR_BTNSHADOW)));
    {
        ScopedSelect brush(dc, fill.Get());
        ScopedSelect pen(dc, outline.Get());
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
    }
    ScopedSelect font(dc, m_font.Get());
    SetTextColor(dc, RGB(255, 255, 255));
    // The text is drawn straight over the box's fill, with no background rectangle behind it.
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, layout.Text.x, layout.Text.y, m_text.c_str(), static_cast<int>(m_text.size()));
}

LRESULT CStaticBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        m_fontHeight = MulDiv(GetDpiInfo().DpiY, 20, 96);
        m_font.Reset(CreateMessageFont(m_fontHeight, FW_BOLD));
        // Returning -1 from WM_CREATE fails the window's creation, so Create returns false when
        // the font cannot be made.
        return m_font ? 0 : -1;
    case WM_ERASEBKGND: {
        RECT client = {};
        GetClientRect(m_hWnd, &client);
        // Fills the whole client area with the face colour. Returning 1 tells the system the
        // background is erased.
        FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_3DFACE));
        return 1;
    }
    case WM_PAINT:
        Paint(ScopedPaint(m_hWnd).Dc());
        return 0;
    default:
        return CControlBar::WindowProc(message, wParam, lParam);
    }
}
