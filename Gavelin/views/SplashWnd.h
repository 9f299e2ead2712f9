#pragma once
#include "ui/MessageLoop.h"
#include "ui/ScopedGdi.h"
#include "ui/Window.h"

// The picture shown from the main window's creation until the first key or mouse button in the program (or the end
// of the first background status run). It owns itself and is deleted after its window is gone.
class CSplashWnd : public CWindow {
public:
    // Shows the one splash window unless the switch is off or one is shown already.
    static void ShowSplashScreen(HWND parent);
    // The application's message filter: a key or mouse button ends the splash and is eaten.
    static BOOL PreTranslateAppMessage(const MSG& message);
    // Ends the splash window, if one is shown, and repaints the main window under it.
    static void CloseSplashScreen();
    // TRUE unless the program started with "/autorun".
    static BOOL s_showSplash;
    static CSplashWnd* s_splash;

    ~CSplashWnd() override;

    // The bitmap that was chosen for the screen's DPI.
    UINT GetBitmapId() const { return m_bitmapId; }
    HBITMAP GetBitmap() const { return m_bitmap.Get(); }

protected:
    bool Create(HWND parent);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    CSplashWnd() = default;
    void Paint(HDC dc);

    ScopedBitmap m_bitmap;
    UINT m_bitmapId = 0;
    bool m_ownedByWindow = false;
};

// The filter object the frame puts into the message loop in front of its own translation.
class CSplashFilter : public CMessageFilter {
public:
    bool PreTranslateMessage(MSG& message) override { return CSplashWnd::PreTranslateAppMessage(message) != FALSE; }
};
