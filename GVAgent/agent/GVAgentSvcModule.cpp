/*
 * Runs the agent as a service. The command line is screened for the key-code switches before the
 * service frame sees it. At start, PreMessageLoop configures logging from the process's settings,
 * reports what the stored key code means, and starts the agent server; StopWork stops that server.
 */
#include "GVAgentSvcModule.h"

#include "GVAgentCommandDispatcher.h"
#include "KeyCodeInstaller.h"

#include "service/ServiceLog.h"

#include "base/Text.h"

namespace {

constexpr ServiceModuleIdentity kAgentIdentity = {
    L"{BE63BF00-7355-4094-BC13-93AEEB19EF6C}",
    L"GVAgentSvc",
    L"GVAgentSvc.EXE",
};

bool IsSwitch(const std::wstring& argument, const wchar_t* name)
{
    // A switch is '-' or '/' followed by the name in any ASCII case, so '-install' and '/INSTALL'
    // both match; a lone '-' matches nothing.
    return argument.size() > 1 && (argument[0] == L'-' || argument[0] == L'/') &&
           EqualsIgnoreAsciiCase(std::wstring_view(argument).substr(1), name);
}

} // namespace

void LogKeyCodeState(const CGVAgentSvrConfig& config)
{
    switch (config.KeyState) {
    case KeyCodeState::Undecipherable:
        LogMessage(LOG_LEVEL_ERROR, 2008,
                   L"The stored key code cannot be deciphered on this computer; every request is refused.");
        break;
    case KeyCodeState::None:
        // Without stored settings the log level is the default, which writes errors only: a lower level would keep
        // this from ever being seen.
        LogMessage(LOG_LEVEL_ERROR, 2010,
                   L"Warning: no key code is stored; every client that sends the empty key code is accepted.");
        break;
    default:
        break;
    }
}

CGVAgentSvcModule::CGVAgentSvcModule() : CServiceModule(kAgentIdentity) {}

CGVAgentSvcModule::~CGVAgentSvcModule() = default;

bool CGVAgentSvcModule::ParseCommandLine(const std::vector<std::wstring>& arguments, HRESULT& result)
{
    // The key code is stored before any other switch runs, and is never itself taken for a switch.
    std::vector<std::wstring> switches;
    bool install = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // Only the exact '/Key' (any case, but not '-Key') is caught. The ++i here and the loop's
        // own step together pass over the value after it, so a value that looks like a switch
        // never reaches the frame.
        if (EqualsIgnoreAsciiCase(arguments[i], L"/Key")) {
            ++i;
            continue;
        }
        if (IsSwitch(arguments[i], L"Install")) {
            install = true;
            continue;
        }
        switches.push_back(arguments[i]);
    }
    // InstallKeyCode gets the full argument list so that it can find the key code. On failure
    // parsing ends at once with E_FAIL, and the remaining switches are never handed to the frame.
    if (install && FAILED(InstallKeyCode(arguments))) {
        result = E_FAIL;
        return true;
    }
    return CServiceModule::ParseCommandLine(switches, result);
}

HRESULT CGVAgentSvcModule::PreMessageLoop()
{
    // Instance reads the settings on first use; the server made below keeps its own copy of them.
    const CGVAgentSvrConfig& config = CGVAgentSvrConfig::Instance();
    ServiceLogSettings log;
    log.logLevel = config.LogLevel;
    log.logFile = config.LogFile;
    log.eventSource = ServiceName();
    // Logging is set up before LogKeyCodeState runs, so its messages go to the stored level, file
    // and event source.
    ConfigureServiceLog(log);
    LogKeyCodeState(config);
    m_server = std::make_unique<CGVAgentServer>(config, std::make_shared<CGVAgentCommandDispatcher>());
    return m_server->Start();
}

void CGVAgentSvcModule::StopWork()
{
    if (m_server) m_server->Stop();
}
