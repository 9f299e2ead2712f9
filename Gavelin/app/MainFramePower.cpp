// The main window's half that meets the system: power broadcasts, the end of the session, away mode, the local
// shutdown timer's events, the settings being applied and the group power commands sent on to the host list.
#include "MainFrame.h"

#include "AppRules.h"
#include "config/AppConfig.h"
#include "plugin/PluginManagerSet.h"
#include "ui/GuiApp.h"
#include "base/ResourceString.h"
#include "dialogs/ErrorMessageBox.h"
#include "power/LocalPower.h"
#include "res/Resource.h"
#include "ui/View.h"
#include "views/HostList.h"

namespace {

constexpr UINT kShutdownTimerFailed = 13038;

}  // namespace

bool CMainFrame::KeepsAwayMode() const
{
    return Settings().LogoffLinkedActionBySuspend != 0 && IsAwayModePlatform();
}

bool CMainFrame::ShowsTrayIcon()
{
    return Settings().StayTasktray != 0 || m_shutdownTimer.IsRunning();
}

bool CMainFrame::OnPowerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_POWERBROADCAST:
        result = OnPowerBroadcast(wParam, lParam);
        return true;
    case WM_QUERYENDSESSION:
        result = OnQueryEndSession();
        return true;
    case WM_ENDSESSION:
        OnEndSession(static_cast<BOOL>(wParam), lParam);
        result = 0;
        return true;
    case WM_LINKED_ACTIONS_DONE:
        OnLinkedActionsDone(lParam);
        result = 0;
        return true;
    case WM_SHUTDOWN_TIMER:
        OnShutdownTimerEvent(wParam, lParam);
        result = 0;
        return true;
    default:
        return false;
    }
}

void CMainFrame::RunLinkedActions(LPARAM lParam)
{
    // A call, not a post: the suspend, the session end or the timer's power action waits until the actions have
    // ended (or their bound has passed). The list answers with LinkedActionsDone through its site.
    if (m_hostList) m_hostList->RunLinkedActions(lParam);
}

BOOL CMainFrame::OnPowerBroadcast(WPARAM event, LPARAM data)
{
    switch (ReactionToPowerBroadcast(event, data, Settings().LogoffLinkedActionBySuspend != 0, IsAwayModePlatform())) {
    case PowerBroadcastReaction::RunLinkedActions:
        RunLinkedActions(1);
        break;
    case PowerBroadcastReaction::PostStartupPowerOn:
        // Posted to the frame itself: the system has its answer before the start-up run opens its modal dialog.
        PostMessageW(m_hWnd, WM_RUN_STARTUP_POWER_ON, 0, 0);
        break;
    case PowerBroadcastReaction::RequestAwayMode:
        RequestAwayMode();
        break;
    case PowerBroadcastReaction::None:
        break;
    }
    // A suspend is never refused.
    return TRUE;
}

BOOL CMainFrame::OnQueryEndSession()
{
    CreateShutdownBlockReason(m_hWnd, LoadResourceString(IDS_LINKED_ACTIONS_RUNNING).c_str());
    return TRUE;
}

void CMainFrame::OnEndSession(BOOL ending, LPARAM flags)
{
    CAppConfig& settings = Settings();
    settings.SaveToRegistry();
    if (!ending) {
        DestroyShutdownBlockReason(m_hWnd);
        return;
    }
    if (RunsLinkedActionsAtSessionEnd(settings.StayTasktray, settings.SkipLogoffLinkedActionByLogoff, flags)) {
        ShowWindow(m_hWnd, SW_HIDE);
        RunLinkedActions(0);
    }
    DestroyShutdownBlockReason(m_hWnd);
    // The session ends: the frame closes for good (also when it would stay in the tray), saving its state.
    DestroyWindow();
}

void CMainFrame::OnLinkedActionsDone(LPARAM lParam)
{
    // The actions of a sleep request caught in away mode have ended: now this computer sleeps for real.
    if (lParam == 1 && KeepsAwayMode()) SuspendFromAwayMode();
}

void CMainFrame::OnShutdownTimerEvent(WPARAM code, LPARAM minutes)
{
    switch (code) {
    case ShutdownTimerStarted:
        // The tray shows the timer's icon while it runs, also for a program that does not stay in the tray.
        if (Settings().StayTasktray) {
            UpdateTrayIcon();
        } else {
            AddTrayIcon();
        }
        break;
    case ShutdownTimerStopped:
        m_statusBar.SetPaneText(2, std::wstring());
        if (Settings().StayTasktray) {
            UpdateTrayIcon();
        } else {
            NotifyTrayIcon(NIM_DELETE, nullptr, nullptr, nullptr, nullptr);
        }
        break;
    case ShutdownTimerTick: {
        const __time64_t remaining = m_shutdownTimer.GetRemainingTime();
        const std::wstring time = FormatRemainingTime(remaining, LoadResourceString(IDS_SHUTDOWN_TIMER_REMAINING));
        // The tabs right-align the text in its pane.
        m_statusBar.SetPaneText(2, remaining > 0 ? L"\t\t" + time : std::wstring(L"\t\t"));
        if (m_statusBar.m_hWnd) UpdateWindow(m_statusBar.m_hWnd);
        const std::wstring tip = GetAppName() + L" (" + time + L")";
        NotifyTrayIcon(NIM_MODIFY, nullptr, tip.c_str(), nullptr, nullptr);
        break;
    }
    case ShutdownTimerNotice: {
        const std::wstring text =
            FormatNoticeText(LoadResourceString(IDS_SHUTDOWN_TIMER_NOTICE), static_cast<DWORD>(minutes));
        NotifyTrayIcon(NIM_MODIFY, nullptr, nullptr, GetAppName().c_str(), text.c_str());
        break;
    }
    case ShutdownTimerExpired: {
        const DWORD action = m_shutdownTimer.GetAction();
        // A forced operation asks no program before the computer goes down: the linked actions run first.
        if (IsForcedShutdownTimerAction(action)) RunLinkedActions(0);
        const HRESULT hr = PerformShutdownTimerAction(action);
        if (FAILED(hr)) ShowErrorMessage(m_hWnd, kShutdownTimerFailed, hr);
        break;
    }
    default:
        break;
    }
}

void CMainFrame::OnGroupPowerCommand(UINT id)
{
    // The host list carries out group commands whichever view is shown.
    if (m_hostList) m_hostList->RunGroupCommand(id);
}

void CMainFrame::ApplySettings()
{
    CAppConfig& settings = Settings();
    if (ShowsTrayIcon()) {
        AddTrayIcon();   // an icon already there stays
    } else {
        NotifyTrayIcon(NIM_DELETE, nullptr, nullptr, nullptr, nullptr);
    }
    if (KeepsAwayMode()) {
        RequestAwayMode();
    } else {
        DropAwayMode();
    }
    SetRefreshTimer(settings.AutoRefresh);
    settings.SaveToRegistry();
    if (m_services.UpdateAutorunEntry) m_services.UpdateAutorunEntry(settings);
    if (m_hostList) m_hostList->OnSettingsChanged();
    if (CView* startPage = GetView(1); startPage && startPage->m_hWnd) {
        SendMessageW(startPage->m_hWnd, WM_COMMAND, ID_NEWS_REFRESH, 0);
    }
}
