#pragma once
#include "GVAgentSvrConfig.h"

#include "protocol/AgentCommandDispatcher.h"
#include "service/TcpServiceServer.h"

#include <memory>

// The agent's listening side: one agent exchange per connection, on the port and address of its settings.
class CGVAgentServer : public CTcpServiceServer {
public:
    // Serves with the given settings (normally the process's) and commands.
    CGVAgentServer(const CGVAgentSvrConfig& config, std::shared_ptr<IAgentCommandDispatcher> dispatcher);
    ~CGVAgentServer() override;

protected:
    HRESULT PrepareStart(TcpServerEndpoint& endpoint, std::shared_ptr<IConnectionHandler>& handler) override;

private:
    CGVAgentSvrConfig m_config;
    std::shared_ptr<IAgentCommandDispatcher> m_dispatcher;
};
