/*
 * Builds a frame whose rebar holds a toolbar, then checks that idle updates set each button's
 * state from the frame's command route and that a click reaches the frame. The frame answers only
 * for button 32772 and gives its update handler only to 32776, so each button ends up with a
 * different state. Hiding the rebar through its bar command must also give its space back to the
 * view area.
 */
#include "ui/FrameWnd.h"
#include "ui/ReBar.h"
#include "views/GavelinToolBar.h"

#include <commctrl.h>
#include <gtest/gtest.h>

namespace {

struct ToolFrame : CFrameWnd {
    CReBar rebar;
    CGavelinToolBar toolbar;
    // Counts the commands 32772 that reached the frame.
    int runs = 0;

    bool Build()
    {
        if (!CreateFrame(L"GavelinToolFrame", L"Gavelin", WS_OVERLAPPEDWINDOW, nullptr, nullptr)) return false;
        SetWindowPos(m_hWnd, nullptr, 0, 0, 600, 400, SWP_NOZORDER);
        if (!rebar.Create(m_hWnd, WS_VISIBLE, 59396)) return false;
        if (!toolbar.Create(m_hWnd, WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TRANSPARENT | CCS_NORESIZE, 59392)) return false;
        toolbar.SetButtons({32772, 32776, 0, 32945});
        if (!rebar.AddBar(toolbar.m_hWnd, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP)) return false;
        AddBar(&rebar, 59392);
        ShowWindow(m_hWnd, SW_SHOW);
        RecalcLayout();
        return true;
    }
    bool OnCommand(UINT id) override
    {
        // Returns the new count, which is nonzero and so true, marking the command handled.
        if (id == 32772) return ++runs;
        return CFrameWnd::OnCommand(id);
    }
    bool OnUpdateCommandUI(CCmdUI& ui) override
    {
        if (ui.m_nID == 32776) {
            ui.Enable(true);
            ui.SetCheck(1);
            return true;
        }
        return CFrameWnd::OnUpdateCommandUI(ui);
    }
    // Only 32772 has a handler, so an idle update enables it without an update handler, while
    // 32945 has neither and stays disabled.
    bool HasCommand(UINT id) const override { return id == 32772; }
};

bool ButtonEnabled(HWND toolbar, UINT id)
{
    return SendMessageW(toolbar, TB_ISBUTTONENABLED, id, 0) != 0;
}

}  // namespace

TEST(ToolBar, ButtonsFollowTheRouteWhileIdleAndRunTheirCommands)
{
    ToolFrame frame;
    ASSERT_TRUE(frame.Build());
    // A positive height means the rebar measured the toolbar band added in Build.
    EXPECT_GT(frame.rebar.CalcFixedLayout(TRUE, TRUE).cy, 0);
    EXPECT_EQ(GetParent(frame.toolbar.m_hWnd), frame.rebar.m_hWnd);

    // Button states change only on an idle pass, so they are read after it.
    frame.OnIdle();
    EXPECT_TRUE(ButtonEnabled(frame.toolbar.m_hWnd, 32772));   // run without an update handler
    EXPECT_TRUE(ButtonEnabled(frame.toolbar.m_hWnd, 32776));   // its update handler enables and checks it
    EXPECT_TRUE(SendMessageW(frame.toolbar.m_hWnd, TB_ISBUTTONCHECKED, 32776, 0));
    EXPECT_FALSE(ButtonEnabled(frame.toolbar.m_hWnd, 32945));  // nobody runs it

    // A button press reaches the frame through the rebar.
    SendMessageW(frame.m_hWnd, WM_COMMAND, MAKEWPARAM(32772, BN_CLICKED), reinterpret_cast<LPARAM>(frame.toolbar.m_hWnd));
    EXPECT_EQ(1, frame.runs);

    // The bar's command hides the rebar with the toolbar in it.
    EXPECT_TRUE(frame.RouteCommand(59392));
    EXPECT_FALSE(IsWindowVisible(frame.rebar.m_hWnd));
    // With the rebar hidden, the view area starts at the top of the client area.
    EXPECT_EQ(0, frame.GetViewArea().top);
}
