// The main window's settings command in this thread: the sheet runs modally on a copy, whose OK replaces the
// settings, stores them and applies them.
#include "app/MainFrame.h"
#include "res/Resource.h"
#include "store/GavelinRegistryDB.h"
#include "TestData.h"
#include "testing/DialogDriver.h"
#include "TestFrame.h"

#include <gtest/gtest.h>

TEST(MainFrameSettings, TheSettingsSheetChangesTheSettingsOnlyWithOk)
{
    for (int button : {PSBTN_CANCEL, PSBTN_OK}) {
        TestFrame fixture;
        fixture.settings.EnableActionLog = 1;
        fixture.settings.AutoRefresh = 0;
        ASSERT_EQ(S_OK, fixture.settings.SaveToRegistry());
        {
            // A store of its own: the program's initial data file is not beside the tests.
            CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) { return LoadTestGroups(data, 2); });
            ASSERT_EQ(S_OK, store.Initialize());
        }
        fixture.Open();
        int pagesShown = 0;
        CDialog::SetInitHook([&](CDialog& page) {
            if (page.m_templateId != IDD_CONFIG_GENERAL) return;
            ++pagesShown;
            DialogDriver::Click(page.m_hWnd, IDC_ENABLE_ACTION_LOG);
            PostMessageW(GetParent(page.m_hWnd), PSM_PRESSBUTTON, button, 0);
        });
        SendMessageW(fixture.frame->m_hWnd, WM_COMMAND, ID_SETTINGS, 0);
        CDialog::SetInitHook(nullptr);
        EXPECT_EQ(1, pagesShown);
        const DWORD expected = button == PSBTN_OK ? 0 : 1;
        EXPECT_EQ(expected, fixture.settings.EnableActionLog) << button;
        CAppConfig saved;
        ASSERT_EQ(S_OK, saved.LoadFromRegistry());
        EXPECT_EQ(expected, saved.EnableActionLog) << button;
    }
}

TEST(MainFrameSettings, TheTimerDialogOpensOnceOnTheFramesTimerAndItsItemIsGreyMeanwhile)
{
    TestFrame fixture;
    {
        CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) { return LoadTestGroups(data, 2); });
        ASSERT_EQ(S_OK, store.Initialize());
    }
    fixture.Open();
    EXPECT_TRUE(fixture.Enabled(ID_SHUTDOWN_TIMER_SETTING));
    int opened = 0;
    bool enabledWhileOpen = true;
    CDialog::SetInitHook([&](CDialog& dialog) {
        if (dialog.m_templateId != IDD_SHUTDOWN_TIMER) return;
        ++opened;
        enabledWhileOpen = fixture.Enabled(ID_SHUTDOWN_TIMER_SETTING);
        // A second command while it is open opens nothing more.
        SendMessageW(fixture.frame->m_hWnd, WM_COMMAND, ID_SHUTDOWN_TIMER_SETTING, 0);
        DialogDriver::Click(dialog.m_hWnd, IDCANCEL);
    });
    SendMessageW(fixture.frame->m_hWnd, WM_COMMAND, ID_SHUTDOWN_TIMER_SETTING, 0);
    CDialog::SetInitHook(nullptr);
    EXPECT_EQ(1, opened);
    EXPECT_FALSE(enabledWhileOpen);
    EXPECT_TRUE(fixture.Enabled(ID_SHUTDOWN_TIMER_SETTING));
    EXPECT_FALSE(fixture.frame->ShutdownTimer().IsRunning());
}
