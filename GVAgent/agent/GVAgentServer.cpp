/*
 * Binds the agent's settings and command dispatcher to the generic TCP service. PrepareStart gives
 * the service the port, the bind address and a connection handler. The handler runs one request
 * session per connection, laying that connection's time-outs, socket events and authentication
 * state over settings fixed when the handler is built.
 */
#include "GVAgentServer.h"

#include "protocol/AgentSession.h"
#include "service/ServiceLog.h"

#include "base/Text.h"

namespace {

constexpr TcpServerProfile kAgentProfile = {
    L"Gavelin Agent started on port %d.",
    L"Gavelin Agent stopped.",
    LOG_LEVEL_ERROR,
};

class CAgentConnectionHandler : public IConnectionHandler {
public:
    CAgentConnectionHandler(const CGVAgentSvrConfig& config, std::shared_ptr<IAgentCommandDispatcher> dispatcher)
        : m_dispatcher(std::move(dispatcher))
    {
        // The key code is converted to the thread's ANSI code page once, here, and every session
        // then reuses the converted bytes.
        m_settings.keyCode = ToCodePage(config.Key, CP_THREAD_ACP);
        m_settings.keyCodeUsable = config.KeyCodeUsable();
        // The raw pointer stays valid because m_dispatcher, which shares ownership of the
        // dispatcher, lives as long as the handler does.
        m_settings.dispatcher = m_dispatcher.get();
    }

    HRESULT ServeConnection(const ServedConnection& connection) override
    {
        // The settings are copied for each call, so one connection's time-outs and events never
        // reach another connection's session.
        AgentSessionSettings settings = m_settings;
        settings.timeoutMs = connection.timeoutMs;
        settings.firstPacketTimeoutMs = connection.firstPacketTimeoutMs;
        settings.authenticated = connection.authenticated;
        settings.socketTimeouts = connection.socketTimeouts;
        settings.receiveEvent = connection.receiveEvent;
        return RunRequestSession(connection.socket, connection.stopped, settings);
    }

private:
    std::shared_ptr<IAgentCommandDispatcher> m_dispatcher;
    AgentSessionSettings m_settings;
};

} // namespace

CGVAgentServer::CGVAgentServer(const CGVAgentSvrConfig& config, std::shared_ptr<IAgentCommandDispatcher> dispatcher)
    : CTcpServiceServer(kAgentProfile), m_config(config), m_dispatcher(std::move(dispatcher))
{
}

CGVAgentServer::~CGVAgentServer()
{
    // Stopping here, in the derived destructor, happens while m_config and m_dispatcher still
    // exist, before any member is destroyed.
    Stop();
}

HRESULT CGVAgentServer::PrepareStart(TcpServerEndpoint& endpoint, std::shared_ptr<IConnectionHandler>& handler)
{
    endpoint.port = m_config.TcpPort();
    endpoint.bindAddress = m_config.BindAddress;
    handler = std::make_shared<CAgentConnectionHandler>(m_config, m_dispatcher);
    return S_OK;
}
