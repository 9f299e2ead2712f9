#pragma once
#include "ui/FrameWnd.h"
#include "ui/ReBar.h"
#include "ui/ScopedGdi.h"

#include "base/SystemInfo.h"
#include "engine/ActionListener.h"
#include "power/ShutdownTimer.h"
#include "res/WindowMessages.h"
#include "views/GavelinToolBar.h"
#include "views/GavelinTreeCtrlBar.h"
#include "views/ProgressStatusBar.h"
#include "views/SplashWnd.h"
#include "views/StaticBar.h"
#include "views/TreeDataSource.h"
#include "ui/WorkerEvents.h"
#include "AppRules.h"
#include "HostReadThread.h"

#include <shellapi.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CActionManager;
class CAppConfig;
class CAssetMasterDB;
class CFolder;
class CGavelinDoc;
class CNetwork;
class CPluginManagerSet;
class CView;
class CGavelinViewSite;
class CShutdownTimerSettingDlg;
class CHostListSite;
class IHostList;

// Creates the view of an index of the main window's view array: 0 host list (on the site), 1 start page (on the
// site's settings), 2 empty view, 3 action log (on the site).
std::unique_ptr<CView> CreateFrameView(int index, CGavelinViewSite& site);

// What the main window takes from the application: the settings, the plug-ins, the asset master data, the autorun
// switch and the writer of the user's Run value. They outlive the frame.
struct CFrameServices {
    CAppConfig& Settings;
    CPluginManagerSet& Plugins;
    const CAssetMasterDB& AssetMaster;
    bool Autorun = false;
    // Writes or deletes the Run value as the settings ask; FALSE when the Run key does not open.
    std::function<BOOL(const CAppConfig&)> UpdateAutorunEntry;
};

// The main window: rebar with the toolbar, caption bar, folder bar with the navigation tree, status bar with progress,
// one of four views, the notification-area icon, and the periodic background status run of every host.
class CMainFrame : public CFrameWnd, public ITreeDataSource {
public:
    enum : UINT { ID_REFRESH_TIMER = 100, kTrayIconId = 100 };

    CMainFrame(CGavelinDoc& document, const CFrameServices& services);
    ~CMainFrame() override;

    // Creates the window (hidden) with its bars and views, makes it the application's main window when there is none
    // yet, and then gives the host list its first update (with "/autorun", the start-up power-on).
    bool LoadFrame();

    CView* GetView(int index) const;
    CView* SwitchView(int index);
    bool SetRefreshTimer(UINT milliseconds);
    // Adds the tray icon. A shell too busy to answer is asked again a second later, from the message loop, five times
    // at most; a failure is shown (error 13006) when reportFailure says so.
    void AddTrayIcon(bool reportFailure = false);
    bool IsTrayIconAdded() const { return m_trayIconAdded; }
    DWORD NotifyTrayIcon(DWORD operation, HICON icon, const wchar_t* tip, const wchar_t* balloonTitle,
                         const wchar_t* balloonText);
    bool UpdateTrayIcon();
    // Brings the tray icon, away mode, the refresh timer, the stored settings, the autorun entry and the views in line
    // with the current settings.
    void ApplySettings();
    CShutdownTimer& ShutdownTimer() { return m_shutdownTimer; }

    CGavelinTreeCtrl& Tree() { return m_folderBar.Tree(); }
    CProgressStatusBar& StatusBar() { return m_statusBar; }
    CStaticBar& CaptionBar() { return m_captionBar; }
    bool IsRefreshRunning() const;
    // The serial number of the latest background status run (0 before the first).
    UINT GetRunSerial() const { return m_runSerial; }
    // Background runs whose end the frame has handled, and the host statuses it wrote for them (one per status check
    // that ran).
    unsigned GetFinishedRunCount() const { return m_finishedRuns; }
    unsigned GetStatusWriteCount() const { return m_statusWrites; }
    // Where the run's threads post their events; tests post stray ones.
    CWorkerEvents<RunEvent>& RunEvents() { return m_runEvents; }
    // Test hooks. The host list the frame talks to (view 0 unless a test puts a stand-in there); a notice hook that
    // answers FALSE loses the notice that run events are waiting, as a full message queue would.
    void SetHostList(IHostList* hostList) { m_hostList = hostList; }
    void SetRunNoticeHook(std::function<bool()> hook) { m_runNoticeHook = std::move(hook); }
    // Called on the run's reading thread once it has the ids of the hosts to read, before it reads any of them.
    void SetHostIdsTakenHook(std::function<void()> hook) { m_refreshHostRead.SetIdsTakenHook(std::move(hook)); }
    // Told of each wait the host list begins (the start-up power-on's delay), as it begins.
    void SetHostListWaitHook(std::function<void(DWORD milliseconds)> hook);
    // The shell's notification-area call, which tests replace.
    using ShellNotifyIconFunction = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);
    static ShellNotifyIconFunction s_shellNotifyIcon;
    // How long a pass of the background run may work on the window's thread before it lets the messages waiting
    // have their turn (up to three times that when no input, sent message or timer waits); every pass does at least
    // one step (a batch of statuses, a handful of items). Tests set 0 to see one step per pass.
    static DWORD s_passBudgetMs;

    bool PreTranslateMessage(MSG& message) override;

    CGavelinDB* GetTreeStore() override;
    HRESULT GetTreeLogFolders(std::vector<CLogFolder>& folders) override;
    void ReportTreeError(HWND owner, UINT messageId, HRESULT hr) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    const CCommandTableBase* GetCommandTable() const override;

private:
    // Hands one run's events to the frame's queue on the run's threads; the work happens on the frame's thread.
    // Each item's end carries whether the user had stopped the run by then (RunEvent::RunStopped).
    class RunListener : public CActionListener {
    public:
        RunListener(CWorkerEvents<RunEvent>& events, UINT run) : m_events(events), m_run(run) {}
        void OnActionEvent(ActionEvent event, UINT itemIndex) override;
        // Before the run is cancelled: every item that finishes from now on may have been cut short by the stop.
        void Stop() { m_stopped = true; }

    private:
        CWorkerEvents<RunEvent>& m_events;
        UINT m_run;
        std::atomic<bool> m_stopped{false};
    };

    CAppConfig& Settings() const { return m_services.Settings; }

    // Commands (the table in MainFrame.cpp) and their rules.
    void OnStopShutdownTimer(UINT);
    // Settings and the shutdown timer dialog (MainFrameSettings.cpp).
    void OnSettings(UINT);
    void OnShutdownTimerSettings(UINT);
    bool IsTimerDialogClosed(UINT) const { return !m_timerDialog; }
    void OnRefreshTree(UINT);
    void OnOpenWindow(UINT);
    void OnCloseToTray(UINT);
    void OnAppExit(UINT);
    void OnRefreshAllHosts(UINT) { OnRefreshAllHosts(); }
    void OnStopRefresh(UINT);
    void OnShowAllHosts(UINT);
    void OnShowActionLog(UINT);
    void OnExternalPrograms(UINT);
    bool IsShutdownTimerRunning(UINT) const;
    bool IsWindowHidden(UINT) const;
    bool IsWindowShown(UINT) const;
    bool IsRefreshIdle(UINT) const { return !IsRefreshRunning(); }
    bool IsRefreshGoing(UINT) const { return IsRefreshRunning(); }

    int OnCreate();
    bool CreateBars();
    void ShowBars();
    void OnDestroy();
    void OnClose();
    void OnTreeSelChanged();
    void OnRefreshAllHosts();
    // Starts the run whose hosts have been read on their first batch of items; false when none started.
    bool OnRefreshHostsRead();
    // Queues the items of the next batch of hosts; false when one cannot be queued.
    bool QueueHosts();
    // The next batch from the message loop, or the end of the queue when every host is queued.
    void ContinueQueue();
    void EndQueue(bool runWaiting);
    // Takes up events of the run.
    void OnRunEvents(const std::vector<RunEvent>& events);
    // Writes the status of the next batch of finished items (all of them when asked), and handles the run's end once
    // none is left.
    void WriteRunStatus(bool all = false);
    void OnRunFinished();
    void DetachRefreshManager();
    void TryAddTrayIcon(int attempt, bool reportFailure);
    void OnTrayIconFailed(bool reportFailure);
    void ShowTrayMenu();
    void OnTrayNotify(WPARAM id, LPARAM mouseMessage);
    void OnToolbarDropDown(const NMTOOLBARW& info);
    // Sends a command to the active view, which runs it itself.
    void CommandActiveView(UINT id);
    HICON LoadTrayIcon();

    // Power, session and shutdown timer (MainFramePower.cpp).
    bool OnPowerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    BOOL OnPowerBroadcast(WPARAM event, LPARAM data);
    BOOL OnQueryEndSession();
    void OnEndSession(BOOL ending, LPARAM flags);
    void OnLinkedActionsDone(LPARAM lParam);
    void OnShutdownTimerEvent(WPARAM code, LPARAM minutes);
    void OnGroupPowerCommand(UINT id);
    // Runs the host list's linked actions to their end (lParam 1: a sleep request, 0: the end of the session).
    void RunLinkedActions(LPARAM lParam);
    // Away mode is kept while the frame exists, on Windows Vista or later, when a sleep request runs linked actions.
    bool KeepsAwayMode() const;
    bool ShowsTrayIcon();

    // Folders, networks, groups and the settings and data files (MainFrameCommands.cpp).
    void OnNewFolder(UINT);
    void OnFolderProperties(UINT);
    void OnDeleteFolder(UINT);
    void OnMoveFolder(UINT);
    void OnDropFolder(UINT);
    void OnNewNetwork(UINT);
    void OnNetworkProperties(UINT);
    void OnDeleteNetwork(UINT);
    void OnGroupProperties(UINT);
    void OnExportSettings(UINT);
    void OnImportSettings(UINT);
    void OnExportBackup(UINT);
    void OnImportBackup(UINT);
    // The host import wizard; the views show the new hosts after it.
    void OnImportHosts(UINT);
    // The caret node's kind decides (TreeCommandRules.h).
    bool IsTreeNodeCommandOffered(UINT id) const;
    // What a tree command acts on: the caret node, a copy of its record, and the store.
    struct CaretTarget {
        HTREEITEM Node = nullptr;
        CGavelinTreeItem Record;
        CGavelinDB* Store = nullptr;
    };
    // The caret node and a copy of its record; false when there is none.
    bool GetCaretNode(HTREEITEM& node, CGavelinTreeItem& record);
    // The caret target and the store's record of what it stands for; false when there is no caret node, and false
    // after showing the failure (no store counts as one) when the record cannot be read.
    template <typename Record>
    bool ReadCaretRecord(HRESULT (CGavelinDB::*read)(const GUID&, Record&), UINT failure, CaretTarget& target,
                         Record& record);
    // A failed store step shown with its message; true when it succeeded.
    bool Succeeded(HRESULT hr, UINT failure);
    // The folder dialog in that mode on the folder's name, or the network dialog on the network, until store takes
    // the result or the user cancels; a refusal is shown with failure and the dialog opens again on what was typed.
    bool EditFolderName(int mode, CFolder& folder, const std::function<HRESULT()>& store, UINT failure);
    bool EditNetwork(CNetwork& network, const std::function<HRESULT()>& store, UINT failure);
    // After a store change: the tree's own update of the node read before the dialog, when it is still the caret node
    // with that record; a rebuild otherwise (one while the dialog was open replaced every node).
    void UpdateCaretNode(const CaretTarget& target, const std::function<void(HTREEITEM)>& update);
    // The path the user chose in the file dialog of a file command; false when cancelled.
    bool ChooseFile(bool save, UINT filterId, const wchar_t* extension, std::wstring& path);
    // The host list and the tree read the store again, after every data import whatever its end.
    void RefreshAfterImport();
    // The first node of that kind and id, depth first; null when there is none.
    HTREEITEM FindTreeNode(DWORD kind, const GUID& id) const;

    CGavelinDoc& m_doc;
    CFrameServices m_services;
    CReBar m_rebar;
    CGavelinToolBar m_toolbar;
    CStaticBar m_captionBar;
    CProgressStatusBar m_statusBar;
    CGavelinTreeCtrlBar m_folderBar;
    std::unique_ptr<CHostListSite> m_hostListSite;
    std::vector<std::unique_ptr<CView>> m_views;
    IHostList* m_hostList = nullptr;
    std::wstring m_title;
    ScopedFont m_toolbarFont;
    ScopedImageList m_toolbarImages;  // the toolbar only borrows them
    ScopedImageList m_toolbarDisabledImages;
    UINT_PTR m_refreshTimer = 0;
    std::unique_ptr<CActionManager> m_refreshManager;
    std::unique_ptr<RunListener> m_refreshListener;
    // The hosts of the next background run, read off the UI thread.
    CHostReadThread m_refreshHostRead;
    CWorkerEvents<RunEvent> m_runEvents;
    UINT m_runSerial = 0;
    unsigned m_finishedRuns = 0;
    unsigned m_statusWrites = 0;
    // The hosts of the run being queued, the next of them to queue, and the items they make in all.
    std::vector<CHost> m_hostsToQueue;
    size_t m_nextHostToQueue = 0;
    UINT_PTR m_queueTimer = 0;
    UINT m_runItemTotal = 0;
    // The addresses of each queued item's host as they were read, by item index: what the run writes of an item is
    // what its check changed (CheckResultOfItem).
    std::vector<AddressesRead> m_itemAddresses;
    // Items of the run that have finished and whose host status is still to be written, oldest first, each with
    // whether the run had been stopped when it finished (a check the stop cut short writes nothing).
    std::vector<RunEvent> m_statusToWrite;
    UINT_PTR m_statusWriteTimer = 0;
    // The run has ended; its end is handled once its statuses are written.
    bool m_runEndToHandle = false;
    std::function<bool()> m_runNoticeHook;
    CSplashFilter m_splashFilter;
    bool m_trayIconAdded = false;
    UINT_PTR m_trayRetry = 0;
    CShutdownTimer m_shutdownTimer;
    // The timer dialog while it is open; one at a time.
    std::unique_ptr<CShutdownTimerSettingDlg> m_timerDialog;
    ScopedAwayModeNotification m_awayModeNotification;
};
