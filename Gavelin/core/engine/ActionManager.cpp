#include "ActionManager.h"

#include "ActionExecuter.h"
#include "ActionLogFileWriter.h"
#include "ActionLogWriterThread.h"

#include "config/AppConfig.h"
#include "model/ResultCodes.h"

#include "base/LastError.h"
#include "base/Thread.h"

#include <algorithm>
#include <ctime>
#include <new>

namespace {

CriticalSection g_faultLock;
unsigned g_passThreadStarts = 0;
unsigned g_failThreadStarts = 0;

__int64 Now()
{
    return static_cast<__int64>(_time64(nullptr));
}

constexpr UINT kMaxWorkers = 15;

// A suspended thread; the fault injector can refuse it as exhausted memory would.
HRESULT StartSuspendedThread(ThreadProcedure procedure, void* argument, ScopedHandle& thread)
{
    if (ActionThreadFaultInjector::TakeThreadStartFailure()) return HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY);
    return StartThread(procedure, argument, thread, 0, true);
}

} // namespace

void ActionThreadFaultInjector::FailThreadStarts(unsigned count, unsigned after)
{
    ScopedLock lock(g_faultLock);
    g_passThreadStarts = after;
    g_failThreadStarts = count;
}

void ActionThreadFaultInjector::Clear()
{
    FailThreadStarts(0, 0);
}

bool ActionThreadFaultInjector::TakeThreadStartFailure()
{
    ScopedLock lock(g_faultLock);
    if (g_failThreadStarts == 0) return false;
    if (g_passThreadStarts > 0) {
        --g_passThreadStarts;
        return false;
    }
    --g_failThreadStarts;
    return true;
}

CActionManager::CActionManager(const CAppConfig* config, const CGavelinModuleManager* moduleManager,
                               const CMagicPacketSenderManager* senderManager,
                               const CVirtualMachineControllerManager* controllerManager,
                               const CAssetMasterDB* assetMaster)
    : m_config(config),
      m_moduleManager(moduleManager),
      m_senderManager(senderManager),
      m_controllerManager(controllerManager),
      m_assetMaster(assetMaster),
      m_cancelEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_runningEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    // No exception leaves the constructor: a manager without its events refuses to start instead.
    if (!m_cancelEvent.IsValid() || !m_runningEvent.IsValid()) m_createResult = HResultFromLastError();
}

CActionManager::~CActionManager()
{
    Stop();
}

HRESULT CActionManager::AddAction(DWORD type, const std::vector<CHost>& hosts, const wchar_t* parameter)
{
    try {
        std::vector<CActionItem> added(hosts.size());
        for (size_t i = 0; i < hosts.size(); ++i) {
            added[i].Host = hosts[i];
            added[i].Type = type;
            added[i].Parameter = parameter ? parameter : L"";
        }
        ScopedLock lock(m_itemLock);
        // Room for all of them first, so that the items go in whole or not at all; growing by at least half keeps
        // a run queued one host at a time linear instead of moving every queued item again per call.
        const size_t needed = m_items.size() + added.size();
        if (needed > m_items.capacity()) m_items.reserve(std::max(needed, m_items.capacity() + m_items.capacity() / 2));
        for (auto& item : added) m_items.push_back(std::move(item));
        if (m_queueOpen && !added.empty()) WakeAllConditionVariable(&m_queueChanged);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

void CActionManager::OpenQueue()
{
    ScopedLock lock(m_itemLock);
    m_queueOpen = true;
}

void CActionManager::CloseQueue(bool runWaiting)
{
    ScopedLock lock(m_itemLock);
    m_queueOpen = false;
    if (!runWaiting) m_takeNoMore = true;
    WakeAllConditionVariable(&m_queueChanged);
}

bool CActionManager::WaitForClosedQueue()
{
    ScopedLock lock(m_itemLock);
    while (m_queueOpen) m_itemLock.Wait(m_queueChanged);
    return !m_takeNoMore;
}

void CActionManager::SetListener(CActionListener* listener)
{
    ScopedLock lock(m_itemLock);
    m_listener = listener;
}

UINT CActionManager::GetItemCount()
{
    ScopedLock lock(m_itemLock);
    return static_cast<UINT>(m_items.size());
}

HRESULT CActionManager::GetActionItem(UINT index, CActionItem& item)
{
    ScopedLock lock(m_itemLock);
    if (index >= m_items.size()) return E_FAIL;
    try {
        item = m_items[index];
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

UINT CActionManager::GetStartedItemCount()
{
    ScopedLock lock(m_itemLock);
    return m_startedCount;
}

BOOL CActionManager::HasFailedItem()
{
    ScopedLock lock(m_itemLock);
    return m_failedCount > 0;
}

BOOL CActionManager::IsRunning()
{
    return m_runningEvent.IsValid() && WaitForSingleObject(m_runningEvent.Get(), 0) == WAIT_OBJECT_0;
}

HRESULT CActionManager::Start()
{
    ScopedLock lock(m_threadLock);
    if (FAILED(m_createResult)) return m_createResult;
    if (m_controllerThread.IsValid()) return E_FAIL;
    if (!m_config) return E_POINTER;
    try {
        // The run's own settings: the copy is taken under the source's lock, and the workers never look at the
        // caller's object, which the GUI may replace while the run goes on.
        m_runConfig = std::make_unique<CAppConfig>(*m_config);
        m_logTally = std::make_shared<CActionLogTally>();
        m_logWriter = std::make_unique<CActionLogFileWriter>(m_runConfig->LogOutputFolder.c_str(),
                                                             m_runConfig->ActionLogFileSizeLimitMB);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    ScopedHandle thread;
    const HRESULT hr = StartSuspendedThread(ControllerThreadProc, this, thread);
    if (FAILED(hr)) return hr;
    m_controllerThread = std::move(thread);
    // Running from the moment Start returns: a caller that asks at once must not see the run as ended before the
    // controller thread got going (the controller sets it again and resets it when the run ends).
    SetEvent(m_runningEvent.Get());
    ResumeThread(m_controllerThread.Get());
    return S_OK;
}

HRESULT CActionManager::Wait()
{
    return Wait(INFINITE);
}

HRESULT CActionManager::Wait(DWORD timeoutMs)
{
    ScopedLock lock(m_threadLock);
    if (!m_controllerThread.IsValid()) return S_OK;
    if (WaitForSingleObject(m_controllerThread.Get(), timeoutMs) == WAIT_TIMEOUT) return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    m_controllerThread.Reset();
    return S_OK;
}

HRESULT CActionManager::Stop()
{
    // A run whose queue is still open would wait for items that no one is going to add. Closed before the thread
    // lock is taken, since the two locks are never held together.
    CloseQueue();
    ScopedLock lock(m_threadLock);
    if (!m_controllerThread.IsValid()) return S_OK;
    if (WaitForSingleObject(m_controllerThread.Get(), 0) == WAIT_TIMEOUT) Cancel();
    WaitForSingleObject(m_controllerThread.Get(), INFINITE);
    m_controllerThread.Reset();
    return S_OK;
}

void CActionManager::Cancel()
{
    m_cancelled = true;
    if (m_cancelEvent.IsValid()) SetEvent(m_cancelEvent.Get());
}

const CAppConfig& CActionManager::RunConfig() const
{
    return m_runConfig ? *m_runConfig : *m_config;
}

HRESULT CActionManager::WriteActionLog(const CActionItem& item)
{
    // The run's writer, made at Start: its folder is expanded once, not per line.
    if (!m_logWriter) return E_POINTER;
    // Handed over, not waited for: the controller waits for the run's lines before RunFinished.
    return m_logWriter->Post(item, m_logTally);
}

ActionLogCounts CActionManager::GetActionLogCounts()
{
    return m_logTally ? m_logTally->Counts() : ActionLogCounts();
}

void CActionManager::WaitForLogLines()
{
    if (!m_logTally || m_logTally->Counts().Posted == 0) return;
    CActionLogWriterThread::Instance().Flush();
    m_logTally->WaitForLines(kActionLogLinesBoundMs);
}

unsigned __stdcall CActionManager::ControllerThreadProc(void* argument)
{
    if (!argument) return static_cast<unsigned>(E_POINTER);
    try {
        static_cast<CActionManager*>(argument)->RunController();
    } catch (...) {
    }
    return 0;
}

unsigned __stdcall CActionManager::WorkerThreadProc(void* argument)
{
    if (!argument) return static_cast<unsigned>(E_POINTER);
    try {
        static_cast<CActionManager*>(argument)->RunWorker();
    } catch (...) {
    }
    return 0;
}

void CActionManager::RunController()
{
    SetEvent(m_runningEvent.Get());
    Notify(ActionEventRunStarted, 0);
    try {
        RunWorkers();
    } catch (...) {
        // The run still ends with RunFinished and the running event reset.
    }
    WaitForLogLines();
    Notify(ActionEventRunFinished, 0);
    ResetEvent(m_runningEvent.Get());
}

void CActionManager::RunWorkers()
{
    const UINT wanted = std::min<UINT>(RunConfig().ActionThreads, kMaxWorkers);
    std::vector<ScopedHandle> workers;
    workers.reserve(wanted);
    HRESULT startFailure = S_OK;
    for (UINT i = 0; i < wanted; ++i) {
        ScopedHandle worker;
        const HRESULT hr = StartSuspendedThread(WorkerThreadProc, this, worker);
        if (FAILED(hr)) {
            // The run goes on with the workers it has.
            startFailure = hr;
            continue;
        }
        workers.push_back(std::move(worker));
    }
    if (workers.empty()) {
        // Without a worker the run would end with every item still waiting and nothing failed, which the front
        // ends would report as success. Items may still come while the queue is open.
        if (WaitForClosedQueue()) FailWaitingItems(wanted == 0 ? E_INVALIDARG : startFailure);
        return;
    }

    HANDLE handles[kMaxWorkers] = {};
    for (size_t i = 0; i < workers.size(); ++i) {
        handles[i] = workers[i].Get();
        ResumeThread(handles[i]);
    }
    WaitForMultipleObjects(static_cast<DWORD>(workers.size()), handles, TRUE, INFINITE);
}

void CActionManager::RunWorker()
{
    // Every lock round trip here is paid per item by every worker, and under contention each one costs: the item
    // lock is taken four times per item (take, start, running, end), each time for everything due at that point.
    UINT position = 0;
    for (;;) {
        CActionItem item;
        if (TakeNextWaitingItem(position, item) != S_OK) return;
        ExecuteItem(item, position);
        ++position;
    }
}

HRESULT CActionManager::TakeNextWaitingItem(UINT& position, CActionItem& item)
{
    ScopedLock lock(m_itemLock);
    for (;;) {
        if (m_takeNoMore) return S_FALSE;
        for (UINT i = position; i < m_items.size(); ++i) {
            if (m_items[i].State != ActionItemWaiting) continue;
            item = m_items[i];
            CountState(m_items[i].State, -1);
            m_items[i].State = ActionItemRunning;
            CountState(ActionItemRunning, +1);
            position = i;
            return S_OK;
        }
        if (!m_queueOpen) return position >= m_items.size() ? E_INVALIDARG : S_FALSE;
        // Waiting lets the lock go, so the caller of AddAction can come in.
        m_itemLock.Wait(m_queueChanged);
    }
}

void CActionManager::ExecuteItem(CActionItem& item, UINT index)
{
    item.StartTime = Now();
    Notify(ActionEventItemStarted, index);

    if (!IsCancelled()) {
        item.State = ActionItemRunning;
        {
            // The queue entry differs from the worker's copy only in these two fields until the executer has run,
            // so they are all that is stored: a whole host record less to copy per item.
            ScopedLock lock(m_itemLock);
            if (index < m_items.size()) {
                CountState(m_items[index].State, -1);
                m_items[index].State = item.State;
                m_items[index].StartTime = item.StartTime;
                CountState(item.State, +1);
            }
            Notify(ActionEventItemUpdated, index);
        }

        CActionExecuter executer(&RunConfig(), m_moduleManager, m_senderManager, m_controllerManager, m_assetMaster,
                                 m_cancelEvent.Get());
        HRESULT hr = E_OUTOFMEMORY;
        try {
            hr = executer.Execute(item);
        } catch (const std::bad_alloc&) {
            item.Result = hr;
        }
        item.State = StateFromResult(hr);
    } else {
        item.State = ActionItemCancelled;
    }
    FinishItem(item, index);
}

void CActionManager::FinishItem(CActionItem& item, UINT index)
{
    {
        ScopedLock lock(m_itemLock);
        StoreItem(index, item);
        Notify(ActionEventItemUpdated, index);
        item.EndTime = Now();  // the worker's copy only: the log line carries it
        Notify(ActionEventItemFinished, index);
    }
    if (RunConfig().EnableActionLog) WriteActionLog(item);
}

DWORD CActionManager::StateFromResult(HRESULT hr)
{
    if (hr == S_OK) return ActionItemSucceeded;
    if (hr == S_FALSE) return ActionItemCancelled;
    if (hr == S_ACTION_SKIPPED) return ActionItemSkipped;
    return ActionItemFailed;  // every other code, success codes included
}

bool CActionManager::IsCancelled() const
{
    // Only Cancel sets the event, and it sets the flag first: reading the flag spares a trip to the server per item.
    return m_cancelled.load();
}

void CActionManager::FailWaitingItems(HRESULT reason)
{
    const std::wstring message = GetResultMessage(reason);
    const UINT count = GetItemCount();
    for (UINT index = 0; index < count; ++index) {
        CActionItem item;
        {
            ScopedLock lock(m_itemLock);
            if (index >= m_items.size() || m_items[index].State != ActionItemWaiting) continue;
            item = m_items[index];
        }
        item.StartTime = Now();
        Notify(ActionEventItemStarted, index);
        item.State = ActionItemFailed;
        item.Result = reason;
        item.Message = message;
        FinishItem(item, index);
    }
}

void CActionManager::StoreItem(UINT index, const CActionItem& item)
{
    ScopedLock lock(m_itemLock);
    if (index >= m_items.size()) return;
    CountState(m_items[index].State, -1);
    m_items[index] = item;
    CountState(item.State, +1);
}

void CActionManager::CountState(DWORD state, int delta)
{
    if (state != ActionItemWaiting) m_startedCount += delta;
    if (state == ActionItemFailed) m_failedCount += delta;
}

void CActionManager::Notify(ActionEvent event, UINT index)
{
    ScopedLock lock(m_itemLock);
    if (!m_listener) return;
    try {
        m_listener->OnActionEvent(event, index);
    } catch (...) {
        // A listener's failure must not end the worker with its item half done.
    }
}
