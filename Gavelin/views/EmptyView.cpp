/*
 * Paints one centred line from IDS_NO_ITEMS across the client area in a message font sized for the
 * screen's DPI.
 */
#include "EmptyView.h"

#include "ui/DpiInfo.h"
#include "res/Resource.h"
#include "ui/ScopedGdi.h"
#include "base/ResourceString.h"

void CEmptyView::OnDraw(HDC dc)
{
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    // The font height is 16 at 96 dpi and is scaled to the vertical DPI: at 144 dpi it is 24.
    ScopedFont font(CreateMessageFont(MulDiv(GetDpiInfo().DpiY, 16, 96), FW_NORMAL));
    ScopedSelect selected(dc, font.Get());
    std::wstring text = LoadResourceString(IDS_NO_ITEMS);
    DrawTextW(dc, text.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
