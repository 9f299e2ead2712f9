/*
 * A dialog that configures, starts and stops a CShutdownTimer, leaving input checks, countdown
 * text and control enabling to the rules functions. OnInitDialog fills the two combo boxes, shows
 * the picture for the DPI and starts a one-second window timer. Each tick, OnSecond refreshes the
 * remaining time and re-applies the control state when the timer's running state differs from
 * m_shownRunning. Start and Stop clicks reach OnStart and OnStop through OnCommand; these act on
 * the timer and then enable controls from what it reports. The window timer is killed on WM_CLOSE
 * and in OnDestroy, and the shutdown timer is left as it is.
 */
#include "ShutdownTimerSettingDlg.h"

#include "ShutdownTimerRules.h"
#include "base/ResourceString.h"
#include "power/ShutdownTimer.h"
#include "res/Resource.h"
#include "ui/DpiInfo.h"

#include <ctime>

// These are the delay choices in minutes, listed in this order; the first one is selected on
// opening.
const DWORD CShutdownTimerSettingDlg::kDelays[11] = {1, 5, 10, 15, 20, 30, 60, 90, 120, 180, 360};
// The selected index is passed to the timer's Set as the action, so reordering these entries
// changes which action runs.
const wchar_t* const CShutdownTimerSettingDlg::kActions[10] = {
    L"シャットダウン", L"シャットダウン（強制的)", L"再起動", L"再起動(強制的)", L"ログオフ",
    L"ログオフ(強制的)", L"サスペンド", L"サスペンド(強制的)", L"休止状態", L"休止状態(強制的)"};

CShutdownTimerSettingDlg::CShutdownTimerSettingDlg(CShutdownTimer* timer)
    : CDialog(IDD_SHUTDOWN_TIMER, nullptr), m_timer(timer)
{
}

BOOL CShutdownTimerSettingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShowPicture();
    // The delay's edit takes digits only, four at most.
    if (HWND edit = FindWindowExW(GetItem(IDC_TIMER_DELAY), nullptr, L"Edit", nullptr)) {
        SetWindowLongPtrW(edit, GWL_STYLE, GetWindowLongPtrW(edit, GWL_STYLE) | ES_NUMBER);
    }
    // Four digits allow up to 9999 minutes, and CheckTimerStart refuses anything from 1440 up.
    SendDlgItemMessageW(m_hWnd, IDC_TIMER_DELAY, CB_LIMITTEXT, 4, 0);
    for (DWORD minutes : kDelays) AddComboItem(IDC_TIMER_DELAY, std::to_wstring(minutes));
    for (const wchar_t* action : kActions) AddComboItem(IDC_TIMER_ACTION, action);
    SetComboSelection(IDC_TIMER_DELAY, 0);
    SetComboSelection(IDC_TIMER_ACTION, 0);
    SetItemUInt(IDC_TIMER_NOTICE_MINUTES, 5);
    // The control state shown starts as idle. If the timer is already running, the first tick
    // notices the difference and switches the controls.
    m_shownRunning = false;
    ApplyControlState(false);
    // The first tick comes after one second, so the remaining time stays blank until then.
    SetTimer(m_hWnd, kSecondTimer, 1000, nullptr);
    return TRUE;
}

void CShutdownTimerSettingDlg::ShowPicture()
{
    HWND picture = GetItem(IDC_TIMER_PICTURE);
    const UINT id = TimerPictureForDpi(GetDpiInfo().SnappedDpiX);
    m_picture.Reset(static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
    RECT frame = {};
    GetWindowRect(picture, &frame);
    // The picture's screen rectangle, given as two points, is converted into the dialog's client
    // coordinates.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&frame), 2);
    if (HGDIOBJ previous = reinterpret_cast<HGDIOBJ>(
            SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_picture.Get())))) {
        // STM_SETIMAGE returns the image the control held before. It is deleted unless it is the
        // bitmap m_picture still owns.
        if (previous != m_picture.Get()) DeleteObject(previous);
    }
    // The picture spans the client area's height; its width keeps the template's proportions.
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    const int height = frame.bottom - frame.top;
    // The width is scaled by client height over frame height. For example, a 100×200 frame in a
    // client area 300 tall becomes 150 wide. A zero-height frame keeps its width, which avoids
    // dividing by zero.
    const int width = height > 0 ? MulDiv(frame.right - frame.left, client.bottom, height) : frame.right - frame.left;
    MoveWindow(picture, frame.left, 0, width, client.bottom, TRUE);
}

void CShutdownTimerSettingDlg::ApplyControlState(bool running)
{
    // The notice box is read on every call, so toggling it enables the minutes field only while
    // the timer is idle.
    const TimerControlState state = GetTimerControlState(running, IsItemChecked(IDC_TIMER_NOTICE));
    EnableItem(IDC_TIMER_START, state.start);
    EnableItem(IDC_TIMER_STOP, state.stop);
    EnableItem(IDC_TIMER_DELAY, state.delay);
    EnableItem(IDC_TIMER_ACTION, state.action);
    EnableItem(IDC_TIMER_NOTICE, state.notice);
    EnableItem(IDC_TIMER_NOTICE_MINUTES, state.noticeMinutes);
}

bool CShutdownTimerSettingDlg::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    if (notifyCode == BN_CLICKED) {
        switch (id) {
        case IDC_TIMER_NOTICE:
            // This uses the state last shown rather than asking the timer again.
            ApplyControlState(m_shownRunning);
            return true;
        case IDC_TIMER_START:
            OnStart();
            return true;
        case IDC_TIMER_STOP:
            OnStop();
            return true;
        default:
            break;
        }
    }
    return CDialog::OnCommand(id, notifyCode, control);
}

INT_PTR CShutdownTimerSettingDlg::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only this dialog's one-second timer ID is handled here; other timer messages go to the base
    // class.
    if (message == WM_TIMER && wParam == kSecondTimer) {
        OnSecond();
        return TRUE;
    }
    if (message == WM_CLOSE) {
        // The window timer is killed before the dialog ends so that no tick runs during closing.
        // The shutdown timer itself is not stopped.
        KillTimer(m_hWnd, kSecondTimer);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    return CDialog::DialogProc(message, wParam, lParam);
}

void CShutdownTimerSettingDlg::OnDestroy()
{
    // The timer is killed here as well, for a dialog destroyed without going through WM_CLOSE.
    KillTimer(m_hWnd, kSecondTimer);
    CDialog::OnDestroy();
}

void CShutdownTimerSettingDlg::OnSecond()
{
    const __time64_t remaining = m_timer->GetRemainingTime();
    // A time of zero or less clears the text. The format string is loaded from the resources on
    // each tick.
    SetItemText(IDC_TIMER_REMAINING, remaining > 0 ? FormatRemainingTime(
                                                         remaining, LoadResourceString(IDS_SHUTDOWN_TIMER_REMAINING))
                                                   : std::wstring());
    const bool running = m_timer->IsRunning() != FALSE;
    // The controls are re-enabled only when the running state changes, for example when the timer
    // fires or is stopped elsewhere.
    if (running != m_shownRunning) {
        ApplyControlState(running);
        m_shownRunning = running;
    }
}

void CShutdownTimerSettingDlg::OnStart()
{
    TimerStart start;
    // A nonzero result is a string ID that explains the refusal. The timer is left untouched, and
    // the typed values stay.
    if (UINT refusal = CheckTimerStart(GetItemText(IDC_TIMER_DELAY), IsItemChecked(IDC_TIMER_NOTICE),
                                       GetItemText(IDC_TIMER_NOTICE_MINUTES), start)) {
        ShowMessage(refusal);
        return;
    }
    const int action = GetComboSelection(IDC_TIMER_ACTION);
    // With no action selected, the click does nothing and shows no message.
    if (action < 0) return;
    // The deadline is absolute: now plus minutes × 60. For example, 15 minutes gives now + 900
    // seconds. The cast comes before the multiply.
    m_timer->Set(_time64(nullptr) + static_cast<__time64_t>(start.minutes) * 60, static_cast<DWORD>(action),
                 start.noticeMinutes);
    m_timer->Start();
    EnableItem(IDC_TIMER_START, false);
    // Enabling follows what the timer reports, so a timer that did not start leaves the idle
    // controls usable. m_shownRunning is left for the next tick, which reapplies the same state.
    ApplyControlState(m_timer->IsRunning() != FALSE);
}

void CShutdownTimerSettingDlg::OnStop()
{
    m_timer->Stop();
    EnableItem(IDC_TIMER_STOP, false);
    // As with starting, m_shownRunning catches up on the next tick.
    ApplyControlState(m_timer->IsRunning() != FALSE);
}
