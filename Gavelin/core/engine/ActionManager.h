#pragma once
#include "ActionItem.h"
#include "ActionListener.h"
#include "ActionLogTally.h"

#include "base/CriticalSection.h"
#include "base/ScopedHandle.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

class CActionLogFileWriter;
class CAppConfig;
class CAssetMasterDB;
class CGavelinModuleManager;
class CMagicPacketSenderManager;
class CVirtualMachineControllerManager;

// Lets tests make the manager's thread starts fail, as exhausted memory or handles would: after `after` more starts
// succeed, the next `count` fail.
class ActionThreadFaultInjector {
public:
    static void FailThreadStarts(unsigned count, unsigned after = 0);
    static void Clear();
    // Called before each thread start: true when this one is to fail.
    static bool TakeThreadStartFailure();
};

// Runs a queue of action items in parallel: one controller thread starts up to 15 workers; each worker takes the next
// waiting item, has it executed, stores the outcome back into the queue, tells the listener and, when logging is on,
// hands the item's log line to the process's log writer and goes on. A manager serves one run: its cancel event is
// never reset.
//
// The run ends (RunFinished) only after each of its log lines is written or has failed, whichever thread writes it,
// and it waits for them at most kActionLogLinesBoundMs after its last item: a log mutex held by someone else, or a
// log folder that does not answer, never stops a run. Lines kept from the log by another process's hold of the mutex
// stay in the process's log writer and go out when it lets go.
//
// The run works on a copy of the settings taken at Start, under the settings' lock; the caller's object may change
// meanwhile. Plug-in calls of different items run in parallel without any lock of ours.
class CActionManager {
public:
    // The settings, the plug-in managers and the asset master data stay the caller's and must outlive the manager.
    CActionManager(const CAppConfig* config, const CGavelinModuleManager* moduleManager,
                   const CMagicPacketSenderManager* senderManager,
                   const CVirtualMachineControllerManager* controllerManager, const CAssetMasterDB* assetMaster);
    // Stops a run that is still going (cancelling what has not started) and waits for it.
    virtual ~CActionManager();
    CActionManager(const CActionManager&) = delete;
    CActionManager& operator=(const CActionManager&) = delete;

    // Appends one waiting item per host, in array order. parameter null gives an empty text. E_OUTOFMEMORY adds
    // nothing.
    HRESULT AddAction(DWORD type, const std::vector<CHost>& hosts, const wchar_t* parameter);
    // Lets items come while the run goes on, so that a run can start on the first items while the rest are still
    // being read: from OpenQueue until CloseQueue a worker that finds no waiting item waits for one instead of ending.
    // Open the queue before Start; the run ends only after CloseQueue (Stop closes it too).
    void OpenQueue();
    // No more items will come: the workers run what is waiting and end. With runWaiting false no item starts any
    // more: the waiting ones stay Waiting, without an event, and the running ones finish.
    void CloseQueue(bool runWaiting = true);
    // Null detaches. Taken under the item lock, so no callback is running when this returns.
    void SetListener(CActionListener* listener);

    UINT GetItemCount();
    // E_FAIL for an index past the end.
    HRESULT GetActionItem(UINT index, CActionItem& item);
    // Items that are no longer waiting; kept as items change, so asking costs nothing.
    UINT GetStartedItemCount();
    BOOL HasFailedItem();
    BOOL IsRunning();

    // Starts the controller thread; E_FAIL when one exists (until Wait or Stop), or the failure to start it.
    HRESULT Start();
    // Waits for the run's end; S_OK.
    HRESULT Wait();
    // Waits at most that long: S_OK when the run has ended, HRESULT_FROM_WIN32(ERROR_TIMEOUT) while it goes on.
    HRESULT Wait(DWORD timeoutMs);
    // Cancels a run that is still going and waits for its end; S_OK.
    HRESULT Stop();
    // Items that have not started end Cancelled; running items finish.
    void Cancel();

    // Hands the item's line to the action log writer for the run's log folder; S_OK once handed over.
    HRESULT WriteActionLog(const CActionItem& item);
    // What became of the log lines of the last run: written, lost and why, still waiting for the log mutex. Lines
    // that wait at the run's end are counted as they go out later.
    ActionLogCounts GetActionLogCounts();

private:
    static unsigned __stdcall ControllerThreadProc(void* argument);
    static unsigned __stdcall WorkerThreadProc(void* argument);

    void RunController();
    void RunWorkers();
    void RunWorker();
    // S_OK with the item set Running and copied out, S_FALSE when none is waiting at or after *position (while the
    // queue is open, once it has been closed).
    HRESULT TakeNextWaitingItem(UINT& position, CActionItem& item);
    // Returns once the queue is closed: true when its waiting items are still to run.
    bool WaitForClosedQueue();
    void ExecuteItem(CActionItem& item, UINT index);
    // Stores the outcome, sends ItemUpdated and ItemFinished (EndTime set in between, in the worker's copy only) and
    // writes the log line.
    void FinishItem(CActionItem& item, UINT index);
    static DWORD StateFromResult(HRESULT hr);
    bool IsCancelled() const;
    // Ends every waiting item Failed with the code: the run had no worker to run them.
    void FailWaitingItems(HRESULT reason);
    // Waits, within the bound, until every log line of the run is written or has failed.
    void WaitForLogLines();
    // Stores the worker's copy into the queue (when the index is still inside it), keeping the counters.
    void StoreItem(UINT index, const CActionItem& item);
    void Notify(ActionEvent event, UINT index);
    void CountState(DWORD state, int delta);
    const CAppConfig& RunConfig() const;

    const CAppConfig* m_config;
    const CGavelinModuleManager* m_moduleManager;
    const CMagicPacketSenderManager* m_senderManager;
    const CVirtualMachineControllerManager* m_controllerManager;
    const CAssetMasterDB* m_assetMaster;

    CriticalSection m_itemLock;  // Items, Listener, the counters; held around every listener call
    std::vector<CActionItem> m_items;
    CActionListener* m_listener = nullptr;
    UINT m_startedCount = 0;
    UINT m_failedCount = 0;
    bool m_queueOpen = false;       // OpenQueue until CloseQueue
    bool m_takeNoMore = false;      // CloseQueue without running the waiting items
    CONDITION_VARIABLE m_queueChanged = CONDITION_VARIABLE_INIT;  // items added, or the queue closed

    CriticalSection m_threadLock;  // the controller thread; never taken together with the item lock
    ScopedHandle m_controllerThread;
    std::unique_ptr<CAppConfig> m_runConfig;  // the run's settings, taken at Start
    std::shared_ptr<CActionLogTally> m_logTally;  // the run's log lines, made at Start
    std::unique_ptr<CActionLogFileWriter> m_logWriter;  // the run's log folder, made at Start

    ScopedHandle m_cancelEvent;   // manual reset, never reset; the plug-ins wait on it
    std::atomic<bool> m_cancelled{false};  // set with the event; what the workers read
    ScopedHandle m_runningEvent;  // signalled while the controller thread runs
    HRESULT m_createResult = S_OK;
};
