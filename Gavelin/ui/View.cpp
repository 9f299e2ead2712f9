/*
 * Gives a view a registered child window class whose WM_PAINT calls the virtual OnDraw between
 * BeginPaint and EndPaint. The base OnDraw draws nothing, so only the class brush's window-colour
 * background shows.
 */
#include "View.h"

#include "ScopedGdi.h"

namespace {

const wchar_t kViewClass[] = L"GavelinView";

}  // namespace

bool CView::CreateView(HWND parent, UINT id, DWORD style, CDocument* document)
{
    m_document = document;
    RegisterClass(kViewClass, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW),
                  reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    RECT rect = {};
    // The window starts with an empty rectangle and has no size until it is moved.
    return Create(kViewClass, L"", style | WS_CHILD, 0, rect, parent, id) != nullptr;
}

void CView::OnDraw(HDC) {}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        // ScopedPaint calls EndPaint when it goes out of scope. That validates the update region,
        // so no further WM_PAINT comes for the same area.
        ScopedPaint paint(m_hWnd);
        OnDraw(paint.Dc());
        return 0;
    }
    return CWindow::WindowProc(message, wParam, lParam);
}
