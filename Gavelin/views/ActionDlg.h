#pragma once
#include "ui/Dialog.h"
#include "ui/ListViewCtrl.h"
#include "ui/WorkerEvents.h"

#include "engine/ActionListener.h"

#include "base/ComPtr.h"
#include "base/ScopedGdi.h"

#include <shobjidl.h>

#include <set>
#include <string>
#include <vector>

class CActionManager;

// The display texts of action types and item states; empty for values without one (Noop among the types).
std::wstring GetActionTypeText(DWORD type);
std::wstring GetActionStateText(DWORD state);
// The six-image strip of the item states (waiting, failed, succeeded, cancelled, running, skipped) at the screen's DPI.
ScopedImageList LoadActionStateImages();
// A time of an action item (seconds since 1970-01-01 UTC) in local time, in the wcsftime format of that string; empty
// for a time the C runtime cannot convert.
std::wstring FormatActionTime(__int64 seconds, UINT formatId);

// The small flat button in the progress dialog's corner that minimizes the main window, with its tooltip.
class CActionDlgMinimizeButton : public CWindow {
public:
    // A non-empty text shows it as the button's tooltip; an empty text removes the tool.
    void SetToolTipText(const std::wstring& text);
    bool IsHovered() const { return m_hovered; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void DrawItem(const DRAWITEMSTRUCT& draw);

    HWND m_toolTip = nullptr;  // a child of the dialog's window: destroyed with it
    bool m_toolAdded = false;
    bool m_hovered = false;
};

// The modal window that runs one action manager and shows its progress: status line, progress bar, taskbar progress
// and, behind the details button, one row per item. It starts the run itself and closes itself at the end of a run
// without failures; the caller owns the manager and destroys it after DoModal.
class CActionDlg : public CDialog, public CActionListener {
public:
    // The parent is accepted and not used: the dialog's owner is the main window's last active popup.
    explicit CActionDlg(CActionManager* manager, HWND parent = nullptr);
    ~CActionDlg() override;

    // Only posts the event to the dialog's thread.
    void OnActionEvent(ActionEvent event, UINT itemIndex) override;

    // A failed run closes the dialog all the same (the start-up power-on with IgnoreError).
    BOOL m_ignoreFailures = FALSE;

    // The six cells of an item's row.
    static std::vector<std::wstring> RowTexts(const CActionItem& item);
    // The error cell: for a failure code "<message> (0x%08X)" without the blank when there is no message, else the
    // message; line breaks removed.
    static std::wstring FormatErrorColumn(HRESULT result, const std::wstring& message);
    // Whether the dialog closes by itself at the end of a run. Items still waiting then (no worker could run them)
    // count as failures.
    static bool ShouldCloseAfterRun(bool hasFailedItem, UINT waitingItems, bool ignoreFailures);

    bool IsExpanded() const { return m_expanded; }
    bool IsFinished() const { return m_finished; }
    // The result of starting the run; a failure means no item ran.
    HRESULT GetStartResult() const { return m_startResult; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;
    void OnDestroy() override;
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // One event of the run on its way from the manager's threads.
    struct ItemEvent {
        ActionEvent Event;
        UINT Index;
    };
    void OnActionEvents();
    void OnStartFailed(HRESULT hr);
    void FillRows();
    // Appends the next rows, a batch at a time, so that a long run's list does not hold the window.
    void FillMoreRows();
    // Shows what the events since the last refresh changed: the progress once, each changed row once.
    void RefreshPending();
    void ScheduleRefresh();
    // Handles the run's end once every row and the progress show it.
    void FinishWhenShown();
    void UpdateRow(UINT index);
    void UpdateProgress();
    static ListViewRow RowOf(const CActionItem& item);
    void OnRunFinished();
    void OnCancelButton();
    void OnDetails();
    void OnListRClick();
    void OnCopy();
    void OnSelectAll();
    void ResizeTo(LONG bottom);
    UINT CountWaitingItems();
    CListViewCtrl List() const { return CListViewCtrl(GetItem(1024)); }  // the result list

    CActionManager* m_manager;
    CWorkerEvents<ItemEvent> m_events;
    UINT m_run = 0;
    HRESULT m_startResult = S_OK;
    CActionDlgMinimizeButton m_minimize;
    ComPtr<ITaskbarList3> m_taskbar;
    ScopedIcon m_warningIcon;
    RECT m_separatorRect = {};
    RECT m_fullRect = {};
    bool m_expanded = false;
    bool m_finished = false;
    std::wstring m_progressFormat;
    UINT m_filledRows = 0;
    bool m_filling = false;
    bool m_progressPending = false;
    std::set<UINT> m_pendingRows;
    bool m_refreshPosted = false;
    bool m_runEnded = false;
};
