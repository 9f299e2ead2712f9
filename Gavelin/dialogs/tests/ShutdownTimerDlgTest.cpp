// The shutdown timer dialog on a timer whose clock the test holds: its checks as tables, the controls by the running
// state, a countdown of a few seconds shown and stopped. The timer posts to no window, so nothing is carried out.
#include "dialogs/ShutdownTimerRules.h"
#include "dialogs/ShutdownTimerSettingDlg.h"
#include "power/ShutdownTimer.h"
#include "res/Resource.h"
#include "testing/DialogDriver.h"
#include "ui/DpiInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>

using namespace DialogDriver;

namespace {

// Runs the thread's messages until the condition holds, at most the time.
template <typename Condition>
bool PumpUntil(Condition condition, DWORD timeoutMs = 10000)
{
    // DWORD subtraction wraps modulo 2^32, so the elapsed time stays right even if the tick count
    // wraps during the wait.
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs) return false;
        // Waits up to 20 ms or until input arrives, then runs pending messages, so the dialog's
        // timers and posted messages are handled on this thread.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        PumpPending();
    }
    return true;
}

}  // namespace

TEST(ShutdownTimerRules, StartRefusesTimesOutsideAMinuteToADayAndBadNotices)
{
    const struct {
        const wchar_t* delay;
        bool notice;
        const wchar_t* noticeText;
        UINT refusal;
        DWORD minutes, noticeMinutes;
    } cases[] = {
        {L"0", false, L"5", IDS_TIMER_TOO_SOON},
        {L"", false, L"5", IDS_TIMER_TOO_SOON},
        {L"1", false, L"5", 0, 1, 0},
        {L"1439", false, L"5", 0, 1439, 0},
        {L"1440", false, L"5", IDS_TIMER_TOO_LATE},
        {L"9999", false, L"5", IDS_TIMER_TOO_LATE},
        {L"10", true, L"0", 0, 10, 0},
        {L"10", true, L"60", 0, 10, 60},
        {L"10", true, L"61", IDS_BAD_NOTICE_MINUTES},
        {L"10", true, L"", IDS_BAD_NOTICE_MINUTES},
        {L"10", false, L"61", 0, 10, 0},   // a notice not asked for is not read
        {L"10", false, L"", 0, 10, 0},
    };
    for (const auto& c : cases) {
        // Both fields start at 77, so a refused check can be seen to leave them untouched.
        TimerStart start{77, 77};
        EXPECT_EQ(c.refusal, CheckTimerStart(c.delay, c.notice, c.noticeText, start))
            << "delay " << c.delay << " notice " << c.noticeText;
        if (c.refusal) {
            EXPECT_EQ(77u, start.minutes);
            continue;
        }
        EXPECT_EQ(c.minutes, start.minutes) << c.delay;
        EXPECT_EQ(c.noticeMinutes, start.noticeMinutes) << c.noticeText;
    }
}

TEST(ShutdownTimerRules, ControlsFollowTheRunningStateAndTheNoticeBox)
{
    // When idle, every control except the second is enabled, and the last one follows the notice
    // box. When running, only the second is enabled, whatever the notice box says.
    EXPECT_EQ((TimerControlState{true, false, true, true, true, true}), GetTimerControlState(false, true));
    EXPECT_EQ((TimerControlState{true, false, true, true, true, false}), GetTimerControlState(false, false));
    EXPECT_EQ((TimerControlState{false, true, false, false, false, false}), GetTimerControlState(true, true));
    EXPECT_EQ((TimerControlState{false, true, false, false, false, false}), GetTimerControlState(true, false));
}

TEST(ShutdownTimerRules, ThePictureFollowsTheDpiAndTheTimeShowsAllHours)
{
    // 72 and 200 dpi map to the same picture as 96, and 288 to the same one as 240.
    const std::pair<int, UINT> cases[] = {{96, 309}, {120, 252}, {144, 194}, {192, 254}, {240, 255},
                                          {72, 309}, {200, 309}, {288, 255}};
    for (const auto& [dpi, id] : cases) EXPECT_EQ(id, TimerPictureForDpi(dpi)) << dpi;
    // 3723 s = 1 h 2 min 3 s.
    EXPECT_EQ(L"01時間02分03秒", FormatRemainingTime(3723, L"%H時間%M分%S秒"));
    // 90000 s is 25 hours; the hours do not wrap at 24.
    EXPECT_EQ(L"25時間00分00秒", FormatRemainingTime(90000, L"%H時間%M分%S秒"));
    // A negative time shows as all zeros.
    EXPECT_EQ(L"00時間00分00秒", FormatRemainingTime(-5, L"%H時間%M分%S秒"));
}

TEST(ShutdownTimerSettingDlg, StartsTheTimerShowsTheTimeLeftAndStopsIt)
{
    // The timer's clock stands still at the dialog's "now" until the test moves it.
    std::atomic<__time64_t> now{_time64(nullptr)};
    CShutdownTimer timer([&] { return now.load(); }, 10);
    CShutdownTimerSettingDlg dialog(&timer);
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    EXPECT_EQ(L"シャットダウンタイマーの設定", Text(hwnd));
    EXPECT_EQ(L"1", ItemText(hwnd, IDC_TIMER_DELAY));
    // The action combo holds ten actions, with shutdown first.
    EXPECT_EQ(10u, ComboItems(hwnd, IDC_TIMER_ACTION).size());
    EXPECT_EQ(L"シャットダウン", ComboItems(hwnd, IDC_TIMER_ACTION)[0]);
    EXPECT_EQ(L"5", ItemText(hwnd, IDC_TIMER_NOTICE_MINUTES));
    EXPECT_TRUE(IsEnabled(hwnd, IDC_TIMER_START));
    EXPECT_FALSE(IsEnabled(hwnd, IDC_TIMER_STOP));
    EXPECT_FALSE(IsEnabled(hwnd, IDC_TIMER_NOTICE_MINUTES));
    Click(hwnd, IDC_TIMER_NOTICE);
    EXPECT_TRUE(IsEnabled(hwnd, IDC_TIMER_NOTICE_MINUTES));
    // The picture fills the client area's height.
    RECT client = {}, picture = {};
    GetClientRect(hwnd, &client);
    GetClientRect(GetDlgItem(hwnd, IDC_TIMER_PICTURE), &picture);
    EXPECT_EQ(client.bottom, picture.bottom);
    EXPECT_NE(0, SendDlgItemMessageW(hwnd, IDC_TIMER_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0));

    // More than four digits cannot be typed.
    Clear(hwnd, IDC_TIMER_DELAY);
    TypeInto(hwnd, IDC_TIMER_DELAY, L"123456");
    // The delay edit is limited to four characters, so "123456" keeps only "1234".
    EXPECT_EQ(L"1234", ItemText(hwnd, IDC_TIMER_DELAY));

    // Refusals leave the timer idle.
    MessageBoxRecorder boxes;
    Clear(hwnd, IDC_TIMER_DELAY);
    TypeInto(hwnd, IDC_TIMER_DELAY, L"1440");
    Click(hwnd, IDC_TIMER_START);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(L"アクションの実施時刻は、1439分以下で設定してください。", boxes.boxes[0].text);
    Clear(hwnd, IDC_TIMER_DELAY);
    TypeInto(hwnd, IDC_TIMER_DELAY, L"2");
    Clear(hwnd, IDC_TIMER_NOTICE_MINUTES);
    TypeInto(hwnd, IDC_TIMER_NOTICE_MINUTES, L"61");
    Click(hwnd, IDC_TIMER_START);
    ASSERT_EQ(2u, boxes.boxes.size());
    EXPECT_EQ(L"通知時間は、 1分 から 60分 の間で設定してください。", boxes.boxes[1].text);
    EXPECT_FALSE(timer.IsRunning());

    // Two minutes, reboot (forced), a notice a minute before.
    Clear(hwnd, IDC_TIMER_NOTICE_MINUTES);
    TypeInto(hwnd, IDC_TIMER_NOTICE_MINUTES, L"1");
    SelectComboItem(hwnd, IDC_TIMER_ACTION, 3);
    // Taken before the click. The target is bracketed by the real time before and after the click,
    // each plus 120 s for the two minutes.
    const __time64_t started = _time64(nullptr);
    Click(hwnd, IDC_TIMER_START);
    ASSERT_TRUE(PumpUntil([&] { return timer.IsRunning() != FALSE; }, 3000));
    EXPECT_EQ(3u, timer.GetAction());
    EXPECT_EQ(1u, timer.GetNoticeMinutes());
    EXPECT_GE(timer.GetTargetTime(), started + 120);
    EXPECT_LE(timer.GetTargetTime(), _time64(nullptr) + 120);
    // The timer's thread marks it running; the dialog follows within a second.
    EXPECT_TRUE(PumpUntil([&] { return IsEnabled(hwnd, IDC_TIMER_STOP); }, 3000));
    EXPECT_FALSE(IsEnabled(hwnd, IDC_TIMER_START));
    EXPECT_FALSE(IsEnabled(hwnd, IDC_TIMER_DELAY));
    EXPECT_FALSE(IsEnabled(hwnd, IDC_TIMER_NOTICE_MINUTES));

    // Each second the time left shows.
    now = timer.GetTargetTime() - 65;
    EXPECT_TRUE(PumpUntil([&] { return ItemText(hwnd, IDC_TIMER_REMAINING) == L"00時間01分05秒"; }))
        << ItemText(hwnd, IDC_TIMER_REMAINING);

    Click(hwnd, IDC_TIMER_STOP);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_TRUE(IsEnabled(hwnd, IDC_TIMER_START));
    EXPECT_FALSE(IsEnabled(hwnd, IDC_TIMER_STOP));
    // After Stop, the time-left text is cleared.
    EXPECT_TRUE(PumpUntil([&] { return ItemText(hwnd, IDC_TIMER_REMAINING).empty(); }));
    Click(hwnd, IDCANCEL);
    // Cancel destroys the dialog's window.
    EXPECT_EQ(nullptr, dialog.m_hWnd);
}

TEST(ShutdownTimerSettingDlg, OpenedOnARunningTimerItOffersOnlyStopAndCloseAndLeavesTheTimerRunning)
{
    std::atomic<__time64_t> now{_time64(nullptr)};
    CShutdownTimer timer([&] { return now.load(); }, 10);
    // A target 600 s ahead with the clock held still shows exactly 10 minutes.
    timer.Set(now + 600, 0, 0);
    ASSERT_EQ(S_OK, timer.Start());
    {
        CShutdownTimerSettingDlg dialog(&timer);
        ASSERT_TRUE(dialog.Create());
        HWND hwnd = dialog.m_hWnd;
        // Within the first second.
        EXPECT_TRUE(PumpUntil([&] { return IsEnabled(hwnd, IDC_TIMER_STOP); }, 3000));
        EXPECT_FALSE(IsEnabled(hwnd, IDC_TIMER_START));
        EXPECT_FALSE(IsEnabled(hwnd, IDC_TIMER_ACTION));
        EXPECT_EQ(L"00時間10分00秒", ItemText(hwnd, IDC_TIMER_REMAINING));
        Click(hwnd, IDCANCEL);
    }
    // Closing the dialog does not stop the timer, so the test stops it itself.
    EXPECT_TRUE(timer.IsRunning());
    timer.Stop();
}

TEST(ShutdownTimerSettingDlg, ThePictureIsDrawnForEachDpiSet)
{
    // Every picture the rule names is among the program's resources.
    for (int dpi : {96, 120, 144, 192, 240}) {
        HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr),
                                                         MAKEINTRESOURCEW(TimerPictureForDpi(dpi)), IMAGE_BITMAP, 0,
                                                         0, LR_DEFAULTCOLOR));
        ASSERT_NE(nullptr, bitmap) << dpi;
        BITMAP info = {};
        GetObjectW(bitmap, sizeof(info), &info);
        // The width scales from 88 px at 96 dpi: 110 at 120, 132 at 144, 176 at 192, 220 at 240.
        EXPECT_EQ(88 * dpi / 96, info.bmWidth) << dpi;
        DeleteObject(bitmap);
    }
}
