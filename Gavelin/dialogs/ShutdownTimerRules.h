#pragma once
#include <windows.h>

#include <string>

// The shutdown timer dialog's rules that need no window.

// The remaining time of the shutdown timer in the format of its string (2075 "%H時間%M分%S秒"): %H hours (all of
// them: a countdown can run longer than a day), %M minutes, %S seconds, each at least two digits; %% a percent sign.
// A negative time shows as 0.
std::wstring FormatRemainingTime(__time64_t seconds, const std::wstring& format);

// The picture beside the dialog for a snapped DPI: 96 -> 309, 120 -> 252, 144 -> 194, 192 -> 254, 240 -> 255; other
// values 309 up to 240 and 255 above.
UINT TimerPictureForDpi(int snappedDpi);

// Which controls can be used, for a running or idle timer and the notice box's state.
struct TimerControlState {
    bool start = false, stop = false, delay = false, action = false, notice = false, noticeMinutes = false;
    bool operator==(const TimerControlState&) const = default;
};
TimerControlState GetTimerControlState(bool running, bool noticeChecked);

// What the start button sets: the delay in minutes and the notice minutes (0: no notice). The check of the start
// button: 0 when the timer may start with these, else the message that refuses them (14006 less than a minute ahead,
// 14010 a day or more, 14004 a notice that is no number or above 60 minutes while the notice box is checked).
struct TimerStart {
    DWORD minutes = 0;
    DWORD noticeMinutes = 0;
};
UINT CheckTimerStart(const std::wstring& delayText, bool noticeChecked, const std::wstring& noticeText,
                     TimerStart& start);
