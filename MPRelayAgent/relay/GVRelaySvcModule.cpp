/*
 * Runs the relay as a service, with kRelayIdentity naming it to the service frame. Before the
 * message loop, the process-wide settings configure logging and then start the relay server.
 * StopWork stops that server.
 */
#include "GVRelaySvcModule.h"

#include "service/ServiceLog.h"

namespace {

constexpr ServiceModuleIdentity kRelayIdentity = {
    L"{765D06D2-480D-4025-BCE9-6139FE79B17A}",
    L"GVRelaySvc",
    L"GVRelaySvc.EXE",
};

} // namespace

CGVRelaySvcModule::CGVRelaySvcModule() : CServiceModule(kRelayIdentity) {}

CGVRelaySvcModule::~CGVRelaySvcModule() = default;

HRESULT CGVRelaySvcModule::PreMessageLoop()
{
    const CMPRelayAgentConfig& config = CMPRelayAgentConfig::Instance();
    ServiceLogSettings log;
    log.logLevel = config.LogLevel;
    log.logFile = config.LogFile;
    log.eventSource = ServiceName();
    ConfigureServiceLog(log);
    // The server is made only here, so StopWork finds m_server empty until this point has run.
    m_server = std::make_unique<CMPRelayAgent>(config);
    return m_server->Start();
}

void CGVRelaySvcModule::StopWork()
{
    if (m_server) m_server->Stop();
}
