/*
 * Rules for the shutdown timer dialog that need no window: formatting the countdown text, choosing
 * a bitmap resource for a DPI, deciding which controls are enabled, and checking the start input.
 * They share no state, and the dialog calls each one on its own.
 */
#include "ShutdownTimerRules.h"

#include "base/Text.h"
#include "res/Resource.h"

#include <cwchar>

std::wstring FormatRemainingTime(__time64_t seconds, const std::wstring& format)
{
    if (seconds < 0) seconds = 0;
    std::wstring text;
    for (size_t i = 0; i < format.size(); ++i) {
        // A '%' that ends the format has no directive after it and is copied as it is, so "50%"
        // stays "50%".
        if (format[i] != L'%' || i + 1 == format.size()) {
            text += format[i];
            continue;
        }
        switch (format[++i]) {
        // Hours do not wrap at a day. For example, 90061 seconds gives "25" here, and then "01"
        // minutes and "01" seconds.
        case L'H': text += Format(L"%02lld", static_cast<long long>(seconds / 3600)); break;
        case L'M': text += Format(L"%02d", static_cast<int>(seconds / 60 % 60)); break;
        case L'S': text += Format(L"%02d", static_cast<int>(seconds % 60)); break;
        case L'%': text += L'%'; break;
        // An unknown directive is kept word for word, so "%X" stays "%X".
        default:
            text += L'%';
            text += format[i];
            break;
        }
    }
    return text;
}

UINT TimerPictureForDpi(int snappedDpi)
{
    switch (snappedDpi) {
    case 96: return IDB_TIMER_96;
    case 120: return IDB_TIMER_120;
    case 144: return IDB_TIMER_144;
    case 192: return IDB_TIMER_192;
    case 240: return IDB_TIMER_240;
    // An unlisted DPI above 240 uses the largest picture, and any other value, such as 72 or 200,
    // uses the 96 one.
    default: return snappedDpi > 240 ? IDB_TIMER_240 : IDB_TIMER_96;
    }
}

TimerControlState GetTimerControlState(bool running, bool noticeChecked)
{
    // The values are in field order: start, stop, delay, action, notice, noticeMinutes. An idle
    // timer enables all of them except stop, and a running one enables only stop. Notice minutes
    // are enabled only when the timer is idle and the notice box is checked.
    return {!running, running, !running, !running, !running, !running && noticeChecked};
}

namespace {

// "%lu" as the delay and the notice are read: leading blanks, then digits; false when there are none.
bool ReadUnsigned(const std::wstring& text, DWORD& value)
{
    unsigned long number = 0;
    // A return of 1 means a number was read. Text after the digits is ignored, so "15min" reads as
    // 15.
    if (swscanf(text.c_str(), L"%lu", &number) != 1) return false;
    value = static_cast<DWORD>(number);
    return true;
}

}  // namespace

UINT CheckTimerStart(const std::wstring& delayText, bool noticeChecked, const std::wstring& noticeText,
                     TimerStart& start)
{
    DWORD minutes = 0;
    // Text with no number leaves minutes at 0, which the next check refuses as too soon.
    ReadUnsigned(delayText, minutes);   // no number is no delay
    if (minutes < 1) return IDS_TIMER_TOO_SOON;
    // Accepted delays run from 1 to 1439 minutes, which is anything under a day.
    if (minutes >= 1440) return IDS_TIMER_TOO_LATE;
    DWORD notice = 0;
    // The notice text is read only while its box is checked, and 0 to 60 is accepted. For example,
    // "61" and "abc" are refused.
    if (noticeChecked && (!ReadUnsigned(noticeText, notice) || notice >= 61)) return IDS_BAD_NOTICE_MINUTES;
    // start is written only on success, so a refusal leaves the caller's value unchanged.
    start = {minutes, noticeChecked ? notice : 0};
    return 0;
}
