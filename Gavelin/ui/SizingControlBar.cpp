/*
 * A left-docked bar that the user widens by dragging a splitter strip along its right edge.
 * WM_NCCALCSIZE, WM_NCPAINT and WM_NCHITTEST all place that strip through SplitterRect, and a
 * derived class's NcCalcClient can also take a caption off the client area. A press on the
 * splitter captures the mouse and records where it grabbed. Each move then sets m_width through
 * TrackSplitter and has the parent frame lay out again, and the frame reads the width back through
 * CalcFixedLayout. Button release or loss of capture ends tracking.
 */
#include "SizingControlBar.h"

#include "DpiInfo.h"
#include "FrameWnd.h"

#include <windowsx.h>

#include <algorithm>

namespace {

const wchar_t kSizingBarClass[] = L"GavelinSizingBar";

}  // namespace

bool CSizingControlBar::Create(const wchar_t* title, HWND parent, SIZE defaultSize, bool hasGripper, UINT id,
                               DWORD style)
{
    // These are set before the window exists because WM_NCCALCSIZE, sent while the window is being
    // created, already reads m_dockBarId.
    m_side = BarSide::Left;
    m_dockBarId = IDW_DOCKBAR_LEFT;
    m_width = defaultSize.cx;
    m_hasGripper = hasGripper;
    // COLOR_BTNFACE + 1 is the Win32 way to name a system colour as a class background brush.
    RegisterClass(kSizingBarClass, CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW),
                  reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    RECT rect = {0, 0, defaultSize.cx, defaultSize.cy};
    return CWindow::Create(kSizingBarClass, title, style | WS_CHILD | WS_CLIPCHILDREN, 0, rect, parent, id) != nullptr;
}

SIZE CSizingControlBar::CalcFixedLayout(BOOL, BOOL)
{
    // The height of 32767 lets the frame stretch the bar to the full height of its dock side.
    return {m_width, 32767};
}

void CSizingControlBar::SetWidth(int width)
{
    // The width never drops below the splitter plus one pixel. At 96 dpi that is 6, so there is
    // always room for the strip.
    m_width = std::max(width, ScaleByDpi(kSplitterWidth) + 1);
}

void CSizingControlBar::NcCalcClient(RECT&, UINT) {}

void CSizingControlBar::NcPaintGripper(HDC, const RECT&) {}

RECT CSizingControlBar::SplitterRect() const
{
    RECT window = {};
    GetWindowRect(m_hWnd, &window);
    int width = window.right - window.left, height = window.bottom - window.top;
    // This is in window coordinates. For a window 200 wide at 96 dpi, the strip is {195, 0, 200,
    // height}.
    return {width - ScaleByDpi(kSplitterWidth), 0, width, height};
}

void CSizingControlBar::TrackSplitter(POINT screenPoint)
{
    RECT window = {};
    GetWindowRect(m_hWnd, &window);
    // m_trackOffset is the gap between the grab point and the old right edge. Example: grabbed 2
    // px left of the edge, mouse now 300 px right of the window's left, gives a width of 302, so
    // the edge stays under the same spot of the cursor.
    SetWidth(screenPoint.x - window.left + m_trackOffset);
    if (auto* frame = dynamic_cast<CFrameWnd*>(CWindow::FromHandle(GetParent(m_hWnd)))) frame->RecalcLayout();
}

LRESULT CSizingControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCALCSIZE: {
        // The rectangle is moved to origin 0 so the splitter and caption can be taken off in
        // window coordinates. It is moved back to the parent's coordinates at the end.
        auto* rect = reinterpret_cast<RECT*>(lParam);  // window rectangle in the parent's coordinates
        RECT local = {0, 0, rect->right - rect->left, rect->bottom - rect->top};
        local.right -= ScaleByDpi(kSplitterWidth);
        // A dock bar id of zero means no caption space is taken.
        if (m_dockBarId != 0) NcCalcClient(local, m_dockBarId);
        // Clamping keeps the client rectangle from turning inside out when the bar is narrower
        // than the splitter and caption.
        if (local.right < local.left) local.right = local.left;
        if (local.bottom < local.top) local.bottom = local.top;
        POINT origin = {rect->left, rect->top};
        *rect = {origin.x + local.left, origin.y + local.top, origin.x + local.right, origin.y + local.bottom};
        return 0;
    }
    case WM_NCPAINT: {
        HDC dc = GetWindowDC(m_hWnd);
        if (!dc) return 0;
        RECT window = {}, client = {};
        GetWindowRect(m_hWnd, &window);
        GetClientRect(m_hWnd, &client);
        POINT topLeft = {0, 0};
        ClientToScreen(m_hWnd, &topLeft);
        // This moves the client rectangle into window coordinates, the same space as the window
        // DC.
        OffsetRect(&client, topLeft.x - window.left, topLeft.y - window.top);
        // Everything outside the client area: the caption strip and the splitter.
        RECT all = {0, 0, window.right - window.left, window.bottom - window.top};
        // Clipping out the client area lets the fill cover only the caption and splitter, leaving
        // the client's own painting alone.
        ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
        FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
        RECT splitter = SplitterRect();
        DrawEdge(dc, &splitter, EDGE_RAISED, BF_LEFT | BF_RIGHT);
        if (HasGripper() && m_dockBarId != 0) NcPaintGripper(dc, client);
        ReleaseDC(m_hWnd, dc);
        return 0;
    }
    case WM_NCHITTEST: {
        RECT window = {};
        GetWindowRect(m_hWnd, &window);
        POINT point = {GET_X_LPARAM(lParam) - window.left, GET_Y_LPARAM(lParam) - window.top};
        RECT splitter = SplitterRect();
        // The splitter is tested first. HTRIGHT is the code that WM_NCLBUTTONDOWN and WM_SETCURSOR
        // below look for.
        if (PtInRect(&splitter, point)) return HTRIGHT;
        if (point.x < 0 || point.y < 0 || point.x >= window.right - window.left ||
            point.y >= window.bottom - window.top) {
            return HTNOWHERE;
        }
        return HTCLIENT;
    }
    case WM_NCLBUTTONDOWN:
        if (wParam == HTRIGHT) {
            RECT window = {};
            GetWindowRect(m_hWnd, &window);
            m_trackOffset = window.right - GET_X_LPARAM(lParam);
            m_tracking = true;
            // Capture keeps WM_MOUSEMOVE coming while the cursor is outside the bar. Those
            // coordinates are client-relative, which is why they are turned into screen
            // coordinates below.
            SetCapture(m_hWnd);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (m_tracking) {
            POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(m_hWnd, &point);
            TrackSplitter(point);
            return 0;
        }
        break;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (m_tracking) {
            m_tracking = false;
            // On WM_CAPTURECHANGED the capture is already gone, so only a button release gives it
            // back.
            if (message == WM_LBUTTONUP) ReleaseCapture();
            return 0;
        }
        break;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTRIGHT) {
            // Returning TRUE keeps the default handler from replacing the sizing cursor.
            SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        break;
    default:
        break;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}
