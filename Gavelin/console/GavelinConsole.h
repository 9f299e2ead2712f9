#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/CriticalSection.h"
#include "base/ScopedHandle.h"
#include "config/AppConfig.h"
#include "engine/ActionListener.h"
#include "engine/ActionManager.h"
#include "model/AssetMasterDB.h"
#include "plugin/PluginManagerSet.h"
#include "store/GavelinDB.h"
#include "ConsoleCommandLine.h"
#include "ConsoleOutput.h"

// How long a close, log-off or shutdown event may keep the process while the cancelled run ends: the system ends a
// console process about five seconds after such an event, so the wait stays below that.
constexpr DWORD kControlEventGraceMs = 4500;

// The console program: reads the user's settings and the registry store read-only, loads the plug-ins beside the
// program, turns the command line into the items of one action manager, runs them and prints one line per finished
// item. Result lines are written from the worker threads inside the listener call, under the manager's item lock.
class CGavelinConsole : public CActionListener {
public:
    CGavelinConsole();
    // Clears the listener, stops the run, then destroys the settings and unloads the plug-ins (controllers, senders,
    // power modules).
    virtual ~CGavelinConsole();
    CGavelinConsole(const CGavelinConsole&) = delete;
    CGavelinConsole& operator=(const CGavelinConsole&) = delete;

    // Everything after Winsock: settings, plug-ins, manager, command line, banner, run, exit code. 0 when every
    // queued item ran without failing (or help was shown), 1 when an item failed, else the failure before or while
    // queuing, starting or reading the run.
    HRESULT RunConsole(int argc, const wchar_t* const* argv);
    // 0, 1 (help shown) or the first failure of queuing.
    HRESULT ParseCommandLine(int argc, const wchar_t* const* argv);
    HRESULT QueueHostActions(DWORD type, const wchar_t* target);
    HRESULT QueueGroupActions(DWORD type, DWORD mask);

    void PrintUsage();
    void PrintVersionBanner();
    void PrintFinishedAction(UINT index);
    void ConsoleWrite(const std::wstring& text);

    void OnActionEvent(ActionEvent event, UINT itemIndex) override;

    // The end of the program: waits, within kActionLogFinalWaitMs, for the action log lines still in the log writer
    // (another process may hold the log mutex), then prints on the error output how many lines never reached the
    // log and why, one line per reason. Also under "/S": it is a failure, not output; the exit code stays.
    void ReportUnwrittenLogLines();

    // The console control handler's work: cancels the run (also one that is still being set up); for the events after which the system ends the process
    // (close, log-off, shutdown) also waits, within kControlEventGraceMs, until the run has ended, so that finished
    // items keep their result and log lines.
    void OnControlEvent(DWORD controlType);

    // Tests: where the text goes (default: standard output).
    void SetOutputHandle(HANDLE handle) { m_output.SetHandle(handle); }
    // Tests: where the error output goes (default: standard error).
    void SetErrorOutputHandle(HANDLE handle) { m_errors.SetHandle(handle); }
    bool Silent() const { return m_output.Silent; }
    bool Unicode() const { return m_output.Unicode; }

    CPluginManagerSet Plugins;
    CAssetMasterDB AssetMaster;  // never loaded; the manager only hands it on
    CAppConfig Config{AppConfigVariant::Console};

protected:
    // The store that one action option reads, opened anew for it; tests put a store of their own in its place.
    virtual std::unique_ptr<CGavelinDB> OpenStore();

private:
    // One action option of the command line: a host path, or a group mask.
    struct Target {
        DWORD Type = 0;
        ConsoleTargetKind Kind = ConsoleTargetKind::Host;
        std::wstring Path;
        DWORD Mask = 0;
    };
    static Target MakeTarget(DWORD type, ConsoleTargetKind kind, const wchar_t* text);

    HRESULT QueueTarget(DWORD type, ConsoleTargetKind kind, const wchar_t* target);
    // Reads all of the target's hosts, then queues them: a read that fails queues nothing.
    HRESULT QueueTargetHosts(const Target& target);
    // Reads the target's hosts from a store opened for this option alone, handing each to the sink as it is read.
    HRESULT ReadTargetHosts(const Target& target, const HostSink& sink);
    // Reads and queues the hosts of every target, then runs their items: a read that fails runs nothing.
    HRESULT RunTargets(const std::vector<Target>& targets);
    HRESULT StartRun();
    HRESULT ReadExitCode();

    CConsoleOutput m_output;
    CConsoleOutput m_errors{STD_ERROR_HANDLE};
    CriticalSection m_managerLock;  // the pointer and the request, against the control handler's thread
    std::unique_ptr<CActionManager> m_manager;
    bool m_cancelRequested = false;
    ScopedHandle m_runIdle;  // manual reset; signalled while no run is going
};

// The text of an action type or item state from the program's string table; empty for values without text.
std::wstring ActionTypeText(DWORD type);
std::wstring ActionStateText(DWORD state);

// The object the control handler reaches; null detaches.
void SetConsoleControlTarget(CGavelinConsole* console);
// Installed with SetConsoleCtrlHandler: passes every event to the control target and returns TRUE.
BOOL WINAPI ConsoleCtrlHandler(DWORD controlType);

// Winsock 2.2: HRESULT_FROM_WIN32 of a failed start, E_FAIL for another version (Winsock cleaned up in both cases).
HRESULT StartWinsock();

// The program: handler, Winsock, RunConsole, the report of unwritten action log lines, Winsock cleanup, handler
// removed; the result is the exit code.
HRESULT ConsoleMain(CGavelinConsole& console, int argc, const wchar_t* const* argv);
