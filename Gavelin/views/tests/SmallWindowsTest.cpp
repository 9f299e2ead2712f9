/*
 * Tests the frame's smaller windows: the pure bar layout, the caption bar, the status bar with its
 * progress pane, the closable side bar and its splitter, frame command routing with prompts and
 * tooltips, and the empty view. Most tests build a TestFrame, then drive it by sending messages
 * directly and reading back window rectangles, styles, texts and pixels. Rectangles are compared
 * in the coordinates of the window that holds them.
 */
#include "testing/DialogDriver.h"
#include "ui/FrameLayout.h"
#include "ui/DpiInfo.h"
#include "ui/GuiApp.h"
#include "res/Resource.h"
#include "TestFrame.h"

#include <gtest/gtest.h>

namespace {

bool NeedsPaint(HWND window)
{
    RECT dirty = {};
    // Non-zero when the window has a pending update region. FALSE asks for no erase.
    return GetUpdateRect(window, &dirty, FALSE) != FALSE;
}

RECT WindowRectIn(HWND window, HWND parent)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    // Two points convert both corners from screen coordinates to the parent's client coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}

}  // namespace

TEST(FrameLayout, TopAndBottomBarsSpanTheWidthAndSideBarsStandBetweenThem)
{
    RECT client = {0, 0, 600, 400};
    FrameLayoutResult layout = LayoutFrame(
        client, {{BarSide::Top, 30}, {BarSide::Top, 28}, {BarSide::Bottom, 22}, {BarSide::Left, 200}});
    EXPECT_TRUE(SameRect({0, 0, 600, 30}, layout.bars[0]));
    EXPECT_TRUE(SameRect({0, 30, 600, 58}, layout.bars[1]));
    EXPECT_TRUE(SameRect({0, 378, 600, 400}, layout.bars[2]));
    EXPECT_TRUE(SameRect({0, 58, 200, 378}, layout.bars[3]));
    EXPECT_TRUE(SameRect({200, 58, 600, 378}, layout.view));

    // A window too small for its bars: nothing gets a negative size and the view may be empty.
    FrameLayoutResult tiny = LayoutFrame({0, 0, 100, 40}, {{BarSide::Top, 30}, {BarSide::Bottom, 22},
                                                            {BarSide::Left, 200}, {BarSide::Right, 10}});
    // The bottom bar gets only the 10 pixels left under the 30-pixel top bar, the left bar is
    // clamped to zero height at the full width of 100, the right bar to zero width, and the view's
    // width is zero.
    EXPECT_TRUE(SameRect({0, 30, 100, 40}, tiny.bars[1]));
    EXPECT_TRUE(SameRect({0, 30, 100, 30}, tiny.bars[2]));
    EXPECT_TRUE(SameRect({100, 30, 100, 30}, tiny.bars[3]));
    EXPECT_EQ(tiny.view.left, tiny.view.right);
}

TEST(StaticBar, RepaintsOnlyForADifferentTextAndSizesByItsFont)
{
    TestFrame frame;
    ASSERT_TRUE(frame.Build());
    HWND bar = frame.caption.m_hWnd;
    // At 96 dpi: a 20-pixel font, 2 pixels of box, 4 above and 4 below.
    EXPECT_EQ(30, frame.caption.CalcFixedLayout(TRUE, TRUE).cy);
    RECT rect = WindowRectIn(bar, frame.m_hWnd);
    EXPECT_EQ(30, rect.bottom - rect.top);

    frame.caption.SetText(L"すべてのホスト");
    // Clears any pending paint, so the next check sees only what the repeated SetText does.
    ValidateRect(bar, nullptr);
    frame.caption.SetText(L"すべてのホスト");
    EXPECT_FALSE(NeedsPaint(bar));
    frame.caption.SetText(L"すべてのホスト ");  // one blank more is another text
    EXPECT_TRUE(NeedsPaint(bar));
    EXPECT_EQ(L"すべてのホスト ", frame.caption.GetText());
}

TEST(StaticBar, TheTextSitsInItsBoxAtEveryDpi)
{
    for (int dpi : {96, 120, 144, 168, 192, 240}) {
        SCOPED_TRACE(dpi);
        DpiInfo info = {dpi, dpi, dpi, dpi};
        // At 144 dpi, for example, the font is 30, the border 6 and the strip spans 6..39, and the
        // box is expected at top 12 with height 33.
        const int fontHeight = MulDiv(dpi, 20, 96);
        const int border = MulDiv(dpi, 4, 96);
        // The strip as the frame sizes it, its top and bottom borders taken off.
        const RECT inside = {0, border, 600, border + fontHeight + MulDiv(dpi, 2, 96)};
        StaticBarPaintLayout layout = CStaticBar::LayoutPaint(inside, fontHeight, info);
        EXPECT_EQ(layout.Box.top, inside.top + MulDiv(dpi, 4, 96));
        EXPECT_EQ(layout.Box.bottom - layout.Box.top, fontHeight + MulDiv(dpi, 2, 96));
        EXPECT_GT(layout.Text.x, layout.Box.left);
        EXPECT_GT(layout.Text.y, layout.Box.top);
        EXPECT_LE(layout.Text.y + fontHeight, layout.Box.bottom);
    }
}

TEST(StaticBar, TakesItsTextFromTheUpdateRouteWithoutBeingDisabled)
{
    TestFrame frame;
    ASSERT_TRUE(frame.Build());
    struct Target : CCmdTarget {
        // Answers only the bar's update id and returns true to say it handled the update.
        bool OnUpdateCommandUI(CCmdUI& ui) override
        {
            if (ui.m_nID != CStaticBar::kUpdateId) return false;
            ui.SetText(L"フォルダ");
            return true;
        }
    } target;
    frame.caption.OnUpdateCmdUI(CommandRoute{&target});
    EXPECT_EQ(L"フォルダ", frame.caption.GetText());
    frame.caption.OnUpdateCmdUI(CommandRoute{});  // nobody answers: the bar keeps its text and stays enabled
    EXPECT_EQ(L"フォルダ", frame.caption.GetText());
    EXPECT_TRUE(IsWindowEnabled(frame.caption.m_hWnd));
}

TEST(ProgressStatusBar, KeepsItsProgressControlOnItsPane)
{
    TestFrame frame;
    ASSERT_TRUE(frame.Build());
    HWND progress = frame.status.GetProgressCtrl();
    ASSERT_NE(nullptr, progress);
    // The progress control is a child of the status bar with id 1 and smooth style.
    EXPECT_EQ(1, GetDlgCtrlID(progress));
    EXPECT_TRUE(GetWindowLongW(progress, GWL_STYLE) & PBS_SMOOTH);
    for (int width : {640, 500, 900}) {
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, width, 480, SWP_NOZORDER | SWP_NOMOVE);
        RECT pane = {};
        ASSERT_TRUE(frame.status.GetItemRect(1, pane));
        // After each resize, the progress control must cover pane 1 exactly.
        EXPECT_TRUE(SameRect(pane, WindowRectIn(progress, frame.status.m_hWnd))) << width;
        int edges[3] = {};
        ASSERT_EQ(3, SendMessageW(frame.status.m_hWnd, SB_GETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
        // Pane 1 stays 120 pixels wide whatever the frame width.
        EXPECT_EQ(120, edges[1] - edges[0]) << width;
    }
    frame.status.DestroyWindow();
    // Destroying the status bar must also destroy its progress child.
    EXPECT_FALSE(IsWindow(progress));
}

TEST(ShellStyleSideToolBar, DockedItShowsACaptionWithACloseBoxThatHidesTheBar)
{
    TestFrame frame;
    ASSERT_TRUE(frame.Build());
    HWND bar = frame.folderBar.m_hWnd;
    RECT window = {}, client = {};
    GetWindowRect(bar, &window);
    GetClientRect(bar, &client);
    EXPECT_EQ(200, window.right - window.left);
    EXPECT_EQ(200 - CSizingControlBar::kSplitterWidth, client.right);
    // The client area loses the splitter on the right and the caption on top.
    EXPECT_EQ((window.bottom - window.top) - 18, client.bottom);  // the 18-pixel caption is off the client area
    RECT box = frame.folderBar.GetCloseBoxRect();
    // 17 wide and 16 high, ending 5 pixels left of the bar's outer right edge: left 178, right
    // 194.
    EXPECT_TRUE(SameRect({200 - 5 - 17, 0, 200 - 5 - 1, 16}, box));

    auto hit = [&](int x, int y) {
        // WM_NCHITTEST takes screen coordinates, so offsets within the bar are added to its window
        // origin.
        return SendMessageW(bar, WM_NCHITTEST, 0, MAKELPARAM(window.left + x, window.top + y));
    };
    EXPECT_EQ(HTCLOSE, hit(box.left + 8, box.top + 8));
    EXPECT_EQ(HTCLIENT, hit(20, 8));   // the caption elsewhere
    EXPECT_EQ(HTCLIENT, hit(20, 100)); // the tree's area
    EXPECT_EQ(HTRIGHT, hit(197, 100)); // the splitter

    RECT viewBefore = frame.GetViewArea();
    EXPECT_EQ(200, viewBefore.left);
    SendMessageW(bar, WM_NCLBUTTONDOWN, HTCLOSE, MAKELPARAM(window.left + box.left + 8, window.top + 8));
    // Pressing alone does not hide the bar. Only the release over the box does.
    EXPECT_TRUE(IsWindowVisible(bar));
    SendMessageW(bar, WM_NCLBUTTONUP, HTCLOSE, MAKELPARAM(window.left + box.left + 8, window.top + 8));
    EXPECT_FALSE(IsWindowVisible(bar));
    // With the bar hidden, the view widens to the frame's left edge.
    EXPECT_EQ(0, frame.GetViewArea().left);

    // The bar's command shows it again, with its check mark following.
    struct CheckUI : CCmdUI {
        using CCmdUI::CCmdUI;
        void SetCheck(int c) override { check = c; }
        int check = -1;
    } ui(TestFrame::kFolderBarCommand);
    frame.OnUpdateCommandUI(ui);
    EXPECT_EQ(0, ui.check);
    EXPECT_TRUE(frame.RouteCommand(TestFrame::kFolderBarCommand));
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_EQ(200, frame.GetViewArea().left);
    frame.OnUpdateCommandUI(ui);
    EXPECT_EQ(1, ui.check);
}

TEST(ShellStyleSideToolBar, TheCloseBoxIsPressedWhileTheButtonIsDownOverItAndHotOtherwise)
{
    TestFrame frame;
    ASSERT_TRUE(frame.Build());
    RECT box = frame.folderBar.GetCloseBoxRect();
    POINT inside = {box.left + 3, box.top + 3}, outside = {box.left - 30, box.top + 3};
    const struct {
        POINT cursor;
        bool down, changed, pressed, hot;
    } steps[] = {
        {inside, false, true, false, true},  {inside, false, false, false, true}, {inside, true, true, true, false},
        {outside, true, true, false, false}, {outside, false, false, false, false},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(s.changed, frame.folderBar.UpdateCloseBoxState(s.cursor, s.down));
        EXPECT_EQ(s.pressed, frame.folderBar.IsCloseBoxPressed());
        EXPECT_EQ(s.hot, frame.folderBar.IsCloseBoxHot());
    }
}

TEST(ShellStyleSideToolBar, FloatingItHasNoCaptionAndNoCloseBox)
{
    TestFrame frame;
    ASSERT_TRUE(frame.Build());
    // Dock bar id 0 marks the bar as floating. SWP_FRAMECHANGED makes the window recompute its
    // non-client area so the change takes effect.
    frame.folderBar.m_dockBarId = 0;
    SetWindowPos(frame.folderBar.m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    RECT window = {}, client = {};
    GetWindowRect(frame.folderBar.m_hWnd, &window);
    GetClientRect(frame.folderBar.m_hWnd, &client);
    // Floating, the caption is gone and the client area is the full window height.
    EXPECT_EQ(window.bottom - window.top, client.bottom);
    RECT box = frame.folderBar.GetCloseBoxRect();
    EXPECT_EQ(HTCLIENT, SendMessageW(frame.folderBar.m_hWnd, WM_NCHITTEST, 0,
                                     MAKELPARAM(window.left + box.left + 8, window.top + 8)));
}

TEST(SizingControlBar, DraggingTheSplitterResizesTheBarAndTheView)
{
    TestFrame frame;
    ASSERT_TRUE(frame.Build());
    HWND bar = frame.folderBar.m_hWnd;
    RECT window = {};
    GetWindowRect(bar, &window);
    // The press lands 2 pixels inside the right edge as a splitter hit and starts the drag.
    SendMessageW(bar, WM_NCLBUTTONDOWN, HTRIGHT, MAKELPARAM(window.right - 2, window.top + 100));
    // The mouse moves 60 pixels right (client coordinates of the bar).
    POINT moved = {window.right - 2 + 60, window.top + 100};
    // WM_MOUSEMOVE and WM_LBUTTONUP carry client coordinates, unlike the non-client press.
    ScreenToClient(bar, &moved);
    SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(moved.x, moved.y));
    SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(moved.x, moved.y));
    // 200 plus the 60-pixel drag.
    EXPECT_EQ(260, frame.folderBar.GetWidth());
    EXPECT_EQ(260, frame.GetViewArea().left);
    GetWindowRect(bar, &window);
    EXPECT_EQ(260, window.right - window.left);
}

TEST(FrameWnd, MenuAndToolbarPromptsAndToolTipsComeFromTheCommandsString)
{
    TestFrame frame;
    ASSERT_TRUE(frame.Build());
    SendMessageW(frame.m_hWnd, WM_MENUSELECT, MAKEWPARAM(57665, MF_STRING), 1);
    EXPECT_EQ(L"アプリケーションを終了します。", frame.status.GetPaneText(0));
    // Flags 0xFFFF with no menu means the menu closed, which brings back the idle text.
    SendMessageW(frame.m_hWnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(L"準備完了", frame.status.GetPaneText(0));

    NMTBHOTITEM hot = {};
    hot.hdr.idFrom = 59392;
    hot.hdr.code = TBN_HOTITEMCHANGE;
    hot.idNew = 57664;
    hot.dwFlags = HICF_MOUSE | HICF_ENTERING;
    // The hot item entering puts its command's prompt in pane 0, and leaving restores the idle
    // text.
    SendMessageW(frame.m_hWnd, WM_NOTIFY, 59392, reinterpret_cast<LPARAM>(&hot));
    EXPECT_EQ(L"プログラム情報、バージョン、著作権を表示します。", frame.status.GetPaneText(0));
    hot.dwFlags = HICF_MOUSE | HICF_LEAVING;
    SendMessageW(frame.m_hWnd, WM_NOTIFY, 59392, reinterpret_cast<LPARAM>(&hot));
    EXPECT_EQ(L"準備完了", frame.status.GetPaneText(0));

    NMTTDISPINFOW info = {};
    info.hdr.hwndFrom = nullptr;
    info.hdr.idFrom = 57665;
    info.hdr.code = TTN_GETDISPINFOW;
    // The frame fills lpszText with the tooltip text of the command named in idFrom.
    SendMessageW(frame.m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(L"終了", info.lpszText);
}

TEST(FrameWnd, CommandsRunOnTheActiveViewAfterTheFrameAndAcceleratorsReachThem)
{
    struct CountingView : CEmptyView {
        int runs = 0;
        // Handles only this command. ++runs is never zero here, so a handled command returns true.
        bool OnCommand(UINT id) override { return id == 32772 && ++runs; }
    };
    TestFrame frame;
    ASSERT_TRUE(frame.Build());
    CountingView view;
    ASSERT_TRUE(view.CreateView(frame.m_hWnd, 59649, 0, nullptr));
    // SetActiveView returns the view it replaced and swaps which view is shown.
    EXPECT_EQ(&frame.view, frame.SetActiveView(&view));
    EXPECT_FALSE(IsWindowVisible(frame.view.m_hWnd));
    EXPECT_TRUE(IsWindowVisible(view.m_hWnd));

    // The frame does not take this command, so it reaches the active view.
    SendMessageW(frame.m_hWnd, WM_COMMAND, MAKEWPARAM(32772, 0), 0);
    EXPECT_EQ(1, view.runs);

    ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'N', 32772}};
    HACCEL table = CreateAcceleratorTableW(keys, 1);
    frame.SetAccelerators(table);
    SetFocus(frame.m_hWnd);
    MSG message = {frame.m_hWnd, WM_KEYDOWN, 'N', 0};
    // The accelerator needs Ctrl down in the thread's key state.
    BYTE state[256] = {};
    // The rest of the keyboard state is read first, so only Ctrl changes, and Ctrl is cleared
    // again after the call.
    GetKeyboardState(state);
    state[VK_CONTROL] = 0x80;
    SetKeyboardState(state);
    EXPECT_TRUE(frame.PreTranslateMessage(message));
    state[VK_CONTROL] = 0;
    SetKeyboardState(state);
    EXPECT_EQ(2, view.runs);
    // The frame drops the table before it is destroyed.
    frame.SetAccelerators(nullptr);
    DestroyAcceleratorTable(table);
}

TEST(EmptyView, DrawsItsLineInTheMiddle)
{
    TestFrame frame;
    ASSERT_TRUE(frame.Build());
    HWND view = frame.view.m_hWnd;
    RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT client = {};
    GetClientRect(view, &client);
    HDC dc = GetDC(view);
    COLORREF background = GetSysColor(COLOR_WINDOW);
    int marks = 0, outside = 0;
    int middle = client.bottom / 2;
    // Every other pixel in 21 rows around the vertical middle is sampled. More than 20 must differ
    // from the window colour, and none may differ on row 5.
    for (int y = middle - 10; y <= middle + 10; ++y) {
        for (int x = 0; x < client.right; x += 2) {
            if (GetPixel(dc, x, y) != background) ++marks;
        }
    }
    for (int x = 0; x < client.right; x += 2) {
        if (GetPixel(dc, x, 5) != background) ++outside;
    }
    ReleaseDC(view, dc);
    EXPECT_GT(marks, 20);
    EXPECT_EQ(0, outside);
}
