/*
 * Tests the splash screen: its single shared instance in s_splash, which messages end and swallow
 * it, the on/off switch, and how the picture and the window size follow the DPI and the OEM
 * resource library. Each test that changes the switch, the DPI or the OEM module sets it back for
 * the tests after it.
 */
#include "ui/DpiInfo.h"
#include "ui/GuiApp.h"
#include "ui/OemResources.h"
#include "views/SplashWnd.h"
#include "base/Module.h"
#include "base/ProgramPaths.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

SIZE WindowSize(HWND window)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

MSG Message(UINT message)
{
    MSG msg = {};
    msg.message = message;
    return msg;
}

}  // namespace

TEST(SplashWnd, ShowsOnceAndAnyKeyOrButtonEndsItAndIsEaten)
{
    CSplashWnd::ShowSplashScreen(nullptr);
    ASSERT_NE(nullptr, CSplashWnd::s_splash);
    CSplashWnd* first = CSplashWnd::s_splash;
    HWND window = first->m_hWnd;
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(310u, first->GetBitmapId());
    SIZE size = WindowSize(window);
    EXPECT_EQ(400, size.cx);  // the 96-dpi picture's size at 96 dpi
    EXPECT_EQ(250, size.cy);
    CSplashWnd::ShowSplashScreen(nullptr);
    // A second call while the splash is up keeps the same instance.
    EXPECT_EQ(first, CSplashWnd::s_splash);

    for (UINT passes : {WM_MOUSEMOVE, WM_KEYUP, WM_CHAR, WM_PAINT}) {
        EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(Message(passes))) << passes;
    }
    EXPECT_TRUE(IsWindow(window));
    // A non-client button press destroys the window, clears s_splash and is reported as eaten.
    EXPECT_TRUE(CSplashWnd::PreTranslateAppMessage(Message(WM_NCRBUTTONDOWN)));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(nullptr, CSplashWnd::s_splash);
    EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(Message(WM_KEYDOWN)));  // no splash: nothing is eaten
}

TEST(SplashWnd, EveryKeyAndButtonThatEndsIt)
{
    for (UINT ends : {WM_KEYDOWN, WM_SYSKEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_NCLBUTTONDOWN,
                      WM_NCRBUTTONDOWN, WM_NCMBUTTONDOWN}) {
        CSplashWnd::ShowSplashScreen(nullptr);
        ASSERT_NE(nullptr, CSplashWnd::s_splash);
        // Each message must clear s_splash, or the next pass would reuse the old splash and test
        // nothing.
        EXPECT_TRUE(CSplashWnd::PreTranslateAppMessage(Message(ends))) << ends;
        EXPECT_EQ(nullptr, CSplashWnd::s_splash) << ends;
    }
}

TEST(SplashWnd, StaysAwayWhenSwitchedOff)
{
    CSplashWnd::s_showSplash = FALSE;
    CSplashWnd::ShowSplashScreen(nullptr);
    EXPECT_EQ(nullptr, CSplashWnd::s_splash);
    // The switch is set back on for later tests.
    CSplashWnd::s_showSplash = TRUE;
}

TEST(SplashWnd, At168DpiUsesThe144PictureAndScalesTheSizeBy168)
{
    SetDpiInfoForTest(168, 168);
    CSplashWnd::ShowSplashScreen(nullptr);
    ASSERT_NE(nullptr, CSplashWnd::s_splash);
    // 268 is the 144-dpi entry of the splash strip in the pictures test.
    EXPECT_EQ(268u, CSplashWnd::s_splash->GetBitmapId());
    SIZE size = WindowSize(CSplashWnd::s_splash->m_hWnd);
    // The window size is scaled from the 96-dpi 400x250: 400*168/96 = 700 and 250*168/96 = 437.5,
    // shown as 438.
    EXPECT_EQ(700, size.cx);
    EXPECT_EQ(438, size.cy);
    CSplashWnd::s_splash->DestroyWindow();
    SetDpiInfoForTest(96, 96);
}

TEST(SplashWnd, ThePictureComesFromTheOemLibraryWhenItHasOneElseFromTheProgram)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    // Keeps the path up to and including the last backslash.
    folder = folder.substr(0, folder.find_last_of(L'\\') + 1);
    const struct {
        std::wstring library;
        LONG pictureWidth;
    } cases[] = {
        // The resource library beside the programs holds texts only: an OEM library without pictures.
        {BinPath(L"GavelinResource.dll"), 500},
        // A stand-in OEM library with its own 120-dpi picture (96 pixels wide).
        {folder + L"OemFixture.dll", 96},
    };
    for (const auto& c : cases) {
        CModule oem;
        ASSERT_EQ(S_OK, oem.Load(c.library.c_str(), LOAD_LIBRARY_AS_DATAFILE));
        SetOemResourceModule(oem.Get());
        SetDpiInfoForTest(120, 120);
        CSplashWnd::ShowSplashScreen(nullptr);
        ASSERT_NE(nullptr, CSplashWnd::s_splash);
        // At 120 dpi the 120-dpi entry is chosen from whichever module supplies it.
        EXPECT_EQ(269u, CSplashWnd::s_splash->GetBitmapId());
        BITMAP picture = {};
        ASSERT_TRUE(GetObjectW(CSplashWnd::s_splash->GetBitmap(), sizeof(picture), &picture));
        // 500 means the picture came from the program, scaled from 400 at 120 dpi. 96 means it
        // came from the fixture library.
        EXPECT_EQ(c.pictureWidth, picture.bmWidth);
        EXPECT_EQ(500, WindowSize(CSplashWnd::s_splash->m_hWnd).cx);  // the size always from picture 310
        CSplashWnd::s_splash->DestroyWindow();
        SetOemResourceModule(nullptr);
    }
    SetDpiInfoForTest(96, 96);
}
