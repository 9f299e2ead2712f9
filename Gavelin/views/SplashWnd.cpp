#include "SplashWnd.h"

#include "ui/DpiInfo.h"
#include "ui/GuiApp.h"
#include "ui/OemResources.h"
#include "base/FileVersionInfo.h"
#include "base/Text.h"

namespace {

const wchar_t kSplashClass[] = L"GavelinSplash";
const UINT kSplashBitmap = 310;

SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info = {};
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info)) return {0, 0};
    return {info.bmWidth, info.bmHeight};
}

}  // namespace

BOOL CSplashWnd::s_showSplash = TRUE;
CSplashWnd* CSplashWnd::s_splash = nullptr;

void CSplashWnd::ShowSplashScreen(HWND parent)
{
    // Nothing happens when the splash is turned off or one is already shown.
    if (!s_showSplash || s_splash) return;
    auto* splash = new CSplashWnd;
    // s_splash is set before Create, so a failed Create, which deletes the object, clears it again
    // through the destructor.
    s_splash = splash;
    if (!splash->Create(parent)) {
        delete splash;
        return;
    }
    // From here the window owns the object.
    splash->m_ownedByWindow = true;
    // The splash is painted at once, without waiting for the message loop to deliver WM_PAINT.
    UpdateWindow(splash->m_hWnd);
}

CSplashWnd::~CSplashWnd()
{
    if (s_splash == this) s_splash = nullptr;
}

bool CSplashWnd::Create(HWND parent)
{
    // The 96-dpi picture gives the size; the one for the screen is stretched over it.
    ScopedBitmap base(LoadOemFirstBitmap(kSplashBitmap));
    SIZE size = BitmapSize(base.Get());
    // Without the 96-dpi picture, no window is made.
    if (size.cx == 0) return false;
    const DpiInfo& dpi = GetDpiInfo();
    m_bitmapId = SplashBitmapForDpi(dpi.SnappedDpiX);
    // When the DPI selects the base id, or that bitmap fails to load, the already loaded base
    // bitmap is moved in and used instead.
    m_bitmap.Reset(m_bitmapId == kSplashBitmap ? nullptr : LoadOemFirstBitmap(m_bitmapId));
    if (!m_bitmap) {
        m_bitmapId = kSplashBitmap;
        m_bitmap = std::move(base);
    }
    RegisterClass(kSplashClass, 0, LoadCursorW(nullptr, IDC_ARROW), nullptr);
    // The window is the base picture's size scaled to the screen: 400 by 300 at 144 dpi becomes
    // 600 by 450.
    RECT rect = {0, 0, MulDiv(dpi.DpiX, size.cx, 96), MulDiv(dpi.DpiY, size.cy, 96)};
    return CWindow::Create(kSplashClass, L"", WS_POPUP | WS_VISIBLE, 0, rect, parent, 0) != nullptr;
}

BOOL CSplashWnd::PreTranslateAppMessage(const MSG& message)
{
    // Once the window is gone, every message passes on untouched.
    if (!s_splash || !s_splash->m_hWnd) return FALSE;
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        CloseSplashScreen();
        // Returning TRUE consumes the key or click that closed the splash.
        return TRUE;
    default:
        return FALSE;
    }
}

void CSplashWnd::CloseSplashScreen()
{
    if (!s_splash || !s_splash->m_hWnd) return;
    s_splash->DestroyWindow();
    // The main window is repainted at once where the splash covered it.
    if (HWND main = GetAppMainWindow()) UpdateWindow(main);
}

void CSplashWnd::Paint(HDC dc)
{
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    SIZE size = BitmapSize(m_bitmap.Get());
    HDC memory = CreateCompatibleDC(dc);
    if (memory) {
        ScopedSelect selected(memory, m_bitmap.Get());
        SetStretchBltMode(dc, HALFTONE);
        // The chosen bitmap is stretched over the whole client area with halftone smoothing,
        // whatever its own size.
        StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, size.cx, size.cy, SRCCOPY);
    }
    if (memory) DeleteDC(memory);

    CFileVersionInfo version;
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    // Without readable version data, only the picture is drawn.
    if (!version.Load(path)) return;
    const VS_FIXEDFILEINFO* fixed = version.GetFixedFileInfo();
    if (!fixed) return;
    const DpiInfo& dpi = GetDpiInfo();
    int fontHeight = MulDiv(dpi.DpiY, 14, 96);
    LOGFONTW logFont = {};
    logFont.lfHeight = fontHeight;
    logFont.lfWeight = FW_LIGHT;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfQuality = CLEARTYPE_NATURAL_QUALITY;
    lstrcpynW(logFont.lfFaceName, L"Segoe UI", LF_FACESIZE);
    ScopedFont font(CreateFontIndirectW(&logFont));
    ScopedSelect selected(dc, font.Get());
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    std::wstring line1 = Format(L"Version %d.%02d (%d.%d.%d.%d)", HIWORD(fixed->dwFileVersionMS),
                                LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionMS),
                                LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                                LOWORD(fixed->dwFileVersionLS));
    int right = client.right - MulDiv(dpi.DpiX, 8, 96);
    RECT first = {0, client.bottom - 2 * fontHeight - MulDiv(dpi.DpiY, 6, 96), right, client.bottom};
    DrawTextW(dc, line1.c_str(), -1, &first, DT_RIGHT);
    std::wstring copyright = version.GetStringValue(L"LegalCopyright");
    RECT second = {0, client.bottom - fontHeight - MulDiv(dpi.DpiY, 6, 96), right, client.bottom};
    DrawTextW(dc, copyright.c_str(), -1, &second, DT_RIGHT);
}

LRESULT CSplashWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // Centred on the owner, or on the screen without one.
        RECT window = {}, area = {};
        GetWindowRect(m_hWnd, &window);
        HWND owner = GetWindow(m_hWnd, GW_OWNER);
        // A missing, hidden or unreadable owner falls back to the work area.
        if (!owner || !IsWindowVisible(owner) || !GetWindowRect(owner, &area)) {
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        }
        int width = window.right - window.left, height = window.bottom - window.top;
        SetWindowPos(m_hWnd, nullptr, area.left + (area.right - area.left - width) / 2,
                     area.top + (area.bottom - area.top - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_PAINT:
        Paint(ScopedPaint(m_hWnd).Dc());
        return 0;
    default:
        return CWindow::WindowProc(message, wParam, lParam);
    }
}

void CSplashWnd::PostNcDestroy()
{
    // Only a window whose Create succeeded in ShowSplashScreen frees its object here; a failed
    // Create is cleaned up by ShowSplashScreen itself.
    if (m_ownedByWindow) delete this;
}
