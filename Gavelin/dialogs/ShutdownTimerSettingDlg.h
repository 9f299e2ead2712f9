#pragma once
#include "ui/Dialog.h"
#include "ui/ScopedGdi.h"

class CShutdownTimer;

// Sets, starts and stops the shutdown timer of this computer, and shows the time left every second while it is
// open. Closing it leaves a running timer running.
class CShutdownTimerSettingDlg : public CDialog {
public:
    explicit CShutdownTimerSettingDlg(CShutdownTimer* timer);

    // The delay list in minutes and the actions, index = the timer's action code.
    static const DWORD kDelays[11];
    static const wchar_t* const kActions[10];
    enum : UINT_PTR { kSecondTimer = 1 };

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    void ShowPicture();
    void ApplyControlState(bool running);
    void OnSecond();
    void OnStart();
    void OnStop();

    CShutdownTimer* m_timer;
    bool m_shownRunning = false;
    ScopedBitmap m_picture;
};
