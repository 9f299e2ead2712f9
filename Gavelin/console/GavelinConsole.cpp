#include "GavelinConsole.h"

#include <winsock2.h>

#include "base/FileVersionInfo.h"
#include "base/ResourceString.h"
#include "engine/ActionExecuter.h"
#include "engine/ActionLogWriterThread.h"
#include "model/ResultCodes.h"
#include "store/GavelinRegistryDB.h"
#include "ConsoleResource.h"
#include "ConsoleText.h"

#include <atomic>
#include <new>
#include <vector>

namespace {

std::atomic<CGavelinConsole*> g_controlTarget{nullptr};

// Sets the event when a run ends, however RunQueuedItems is left.
class RunIdleSignal {
public:
    explicit RunIdleSignal(HANDLE event) : m_event(event) {}
    ~RunIdleSignal() { SetEvent(m_event); }
    RunIdleSignal(const RunIdleSignal&) = delete;
    RunIdleSignal& operator=(const RunIdleSignal&) = delete;

private:
    HANDLE m_event;
};

} // namespace

std::wstring ActionTypeText(DWORD type)
{
    const UINT id = GetActionTypeTextId(type);
    return id ? LoadResourceString(id) : std::wstring();
}

std::wstring ActionStateText(DWORD state)
{
    const UINT id = GetActionStateTextId(state);
    return id ? LoadResourceString(id) : std::wstring();
}

CGavelinConsole::CGavelinConsole() : m_runIdle(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}

CGavelinConsole::~CGavelinConsole()
{
    ScopedLock lock(m_managerLock);
    if (!m_manager) return;
    m_manager->SetListener(nullptr);
    m_manager->Stop();
    m_manager.reset();
}

HRESULT CGavelinConsole::RunConsole(int argc, const wchar_t* const* argv)
{
    // A missing settings key is a failure here: the console never runs on defaults the user did not choose.
    HRESULT hr = Config.LoadFromRegistry();
    if (FAILED(hr)) return hr;

    Plugins.LoadAll();

    {
        auto manager = std::make_unique<CActionManager>(&Config, &Plugins.ModuleManager, &Plugins.SenderManager,
                                                        &Plugins.ControllerManager, &AssetMaster);
        manager->SetListener(this);
        ScopedLock lock(m_managerLock);
        // A control event that came while the settings and plug-ins were loading asked for the run not to happen.
        if (m_cancelRequested) manager->Cancel();
        m_manager = std::move(manager);
    }

    // The whole command line before the first host is read: a "/?" anywhere means that nothing runs, and the
    // switches hold for every line.
    std::vector<Target> targets;
    ConsoleSwitches switches{m_output.Silent, m_output.Unicode};
    try {
        hr = ParseConsoleCommandLine(argc, argv, switches,
                                     [&targets](DWORD type, ConsoleTargetKind kind, const wchar_t* target) {
                                         targets.push_back(MakeTarget(type, kind, target));
                                         return S_OK;
                                     });
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (hr == 1) {
        // Help. The options before the "/?" are queued as ever, so that a store that cannot be read still ends the
        // program with its failure instead of the help; nothing runs.
        hr = ParseCommandLine(argc, argv);
        return hr == 1 ? S_OK : hr;
    }
    m_output.Silent = switches.Silent;
    m_output.Unicode = switches.Unicode;
    return RunTargets(targets);
}

HRESULT CGavelinConsole::RunTargets(const std::vector<Target>& targets)
{
    // Every target is read before the first item runs: a read that fails, on whichever host of whichever option,
    // ends the program with its failure and nothing printed, and no host has been acted on. A script that sees the
    // failure can take it that nothing happened.
    for (const Target& target : targets) {
        HRESULT hr = QueueTargetHosts(target);
        if (FAILED(hr)) return hr;
    }
    RunIdleSignal idle(m_runIdle.Get());
    HRESULT hr = StartRun();
    if (FAILED(hr)) return hr;
    hr = m_manager->Wait();
    if (FAILED(hr)) return hr;
    return ReadExitCode();
}

HRESULT CGavelinConsole::StartRun()
{
    PrintVersionBanner();
    // From here a close event has a run to wait for.
    ResetEvent(m_runIdle.Get());
    return m_manager->Start();
}

HRESULT CGavelinConsole::ReadExitCode()
{
    const UINT count = m_manager->GetItemCount();
    for (UINT index = 0; index < count; ++index) {
        CActionItem item;
        HRESULT hr = m_manager->GetActionItem(index, item);
        if (FAILED(hr)) return hr;
        // A failed item fails the run whatever code it carries: an executer can refuse an item with a result of 0 or
        // a positive code, and a script must still see that something did not happen.
        if (item.Result < 0 || item.State == ActionItemFailed) return 1;
    }
    return S_OK;
}

HRESULT CGavelinConsole::ParseCommandLine(int argc, const wchar_t* const* argv)
{
    ConsoleSwitches switches{m_output.Silent, m_output.Unicode};
    HRESULT hr = ParseConsoleCommandLine(argc, argv, switches,
                                         [this](DWORD type, ConsoleTargetKind kind, const wchar_t* target) {
                                             return QueueTarget(type, kind, target);
                                         });
    m_output.Silent = switches.Silent;
    m_output.Unicode = switches.Unicode;
    if (hr == 1) {
        PrintVersionBanner();
        PrintUsage();
    }
    return hr;
}

CGavelinConsole::Target CGavelinConsole::MakeTarget(DWORD type, ConsoleTargetKind kind, const wchar_t* text)
{
    Target target;
    target.Type = type;
    target.Kind = kind;
    if (kind == ConsoleTargetKind::Group) {
        target.Mask = GroupLettersToMask(text ? text : L"");
    } else {
        target.Path = text ? text : L"";
    }
    return target;
}

HRESULT CGavelinConsole::QueueTarget(DWORD type, ConsoleTargetKind kind, const wchar_t* target)
{
    if (kind == ConsoleTargetKind::Group) return QueueGroupActions(type, GroupLettersToMask(target));
    return QueueHostActions(type, target);
}

HRESULT CGavelinConsole::QueueHostActions(DWORD type, const wchar_t* target)
{
    return QueueTargetHosts(MakeTarget(type, ConsoleTargetKind::Host, target));
}

HRESULT CGavelinConsole::QueueGroupActions(DWORD type, DWORD mask)
{
    Target target = MakeTarget(type, ConsoleTargetKind::Group, L"");
    target.Mask = mask;
    return QueueTargetHosts(target);
}

HRESULT CGavelinConsole::QueueTargetHosts(const Target& target)
{
    std::vector<CHost> hosts;
    HRESULT hr = ReadTargetHosts(target, [&hosts](CHost& host) {
        try {
            hosts.push_back(std::move(host));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    hr = m_manager->AddAction(target.Type, hosts, nullptr);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CGavelinConsole::ReadTargetHosts(const Target& target, const HostSink& sink)
{
    if (Config.DatabaseType != 0) return E_DATABASE_NOT_AVAILABLE;
    // Each option opens the store anew and reads it as it is now; the console never initialises or writes it. A run
    // needs each host's own values alone, not its program placements or its asset information.
    std::unique_ptr<CGavelinDB> store;
    try {
        store = OpenStore();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (target.Kind == ConsoleTargetKind::Group) return store->ReadHostsByGroupMask(target.Mask, HostParts::Key, sink);
    return store->ReadHostsByPath(target.Path.c_str(), HostParts::Key, sink);
}

std::unique_ptr<CGavelinDB> CGavelinConsole::OpenStore()
{
    return std::make_unique<CGavelinRegistryDB>(kStoreVersion2015);
}

void CGavelinConsole::PrintUsage()
{
    ConsoleWrite(LoadResourceString(IDS_CONSOLE_USAGE));
}

void CGavelinConsole::PrintVersionBanner()
{
    CFileVersionInfo version;
    DWORD fileVersionMS = 0;
    std::wstring copyright;
    if (version.Load(nullptr)) {
        if (const VS_FIXEDFILEINFO* fixed = version.GetFixedFileInfo()) fileVersionMS = fixed->dwFileVersionMS;
        copyright = version.GetStringValue(L"LegalCopyright");
    }
    ConsoleWrite(FormatVersionBanner(fileVersionMS, copyright));
}

void CGavelinConsole::PrintFinishedAction(UINT index)
{
    CActionItem item;
    if (!m_manager || FAILED(m_manager->GetActionItem(index, item))) return;
    if (item.State == ActionItemWaiting || item.State == ActionItemRunning) return;
    ResultLineFields fields;
    fields.Time = FormatLocalTime(item.StartTime, LoadResourceString(IDS_CONSOLE_TIME_FORMAT).c_str());
    fields.TypeText = ActionTypeText(item.Type);
    fields.DisplayName = item.Host.DisplayName;
    fields.HostName = item.Host.HostName;
    fields.StateText = ActionStateText(item.State);
    fields.Message = FormatResultMessage(item.Message, item.Result);
    ConsoleWrite(FormatResultLine(fields));
}

void CGavelinConsole::ConsoleWrite(const std::wstring& text)
{
    m_output.Write(text);
}

void CGavelinConsole::OnActionEvent(ActionEvent event, UINT itemIndex)
{
    if (event == ActionEventItemFinished) PrintFinishedAction(itemIndex);
}

void CGavelinConsole::ReportUnwrittenLogLines()
{
    const std::vector<ActionLogLoss> losses = CActionLogWriterThread::Instance().FinishLines(kActionLogFinalWaitMs);
    if (losses.empty()) return;
    const std::wstring pattern = LoadResourceString(IDS_CONSOLE_LOG_LINES_UNWRITTEN);
    m_errors.Unicode = m_output.Unicode;
    for (const ActionLogLoss& loss : losses) {
        m_errors.Write(FormatUnwrittenLogLines(pattern, loss.Lines, GetResultMessage(loss.Reason), loss.Reason));
    }
}

void CGavelinConsole::OnControlEvent(DWORD controlType)
{
    {
        ScopedLock lock(m_managerLock);
        m_cancelRequested = true;
        if (m_manager) m_manager->Cancel();
    }
    // After these three the system ends the process as soon as the handler returns.
    if (controlType == CTRL_CLOSE_EVENT || controlType == CTRL_LOGOFF_EVENT || controlType == CTRL_SHUTDOWN_EVENT) {
        WaitForSingleObject(m_runIdle.Get(), kControlEventGraceMs);
    }
}

void SetConsoleControlTarget(CGavelinConsole* console)
{
    g_controlTarget = console;
}

BOOL WINAPI ConsoleCtrlHandler(DWORD controlType)
{
    try {
        if (CGavelinConsole* console = g_controlTarget.load()) console->OnControlEvent(controlType);
    } catch (...) {
        // The handler thread belongs to the system; nothing may leave it.
    }
    return TRUE;
}

HRESULT StartWinsock()
{
    WSADATA data = {};
    const int error = WSAStartup(MAKEWORD(2, 2), &data);
    if (error != 0) return HRESULT_FROM_WIN32(error);
    if (data.wVersion != MAKEWORD(2, 2)) {
        WSACleanup();
        return E_FAIL;
    }
    return S_OK;
}

HRESULT ConsoleMain(CGavelinConsole& console, int argc, const wchar_t* const* argv)
{
    SetConsoleControlTarget(&console);
    SetConsoleCtrlHandler(ConsoleCtrlHandler, TRUE);
    HRESULT hr = StartWinsock();
    if (SUCCEEDED(hr)) {
        hr = console.RunConsole(argc, argv);
        console.ReportUnwrittenLogLines();
        WSACleanup();
    }
    SetConsoleCtrlHandler(ConsoleCtrlHandler, FALSE);
    SetConsoleControlTarget(nullptr);
    return hr;
}
