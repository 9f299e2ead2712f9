#pragma once
#include "MPRelayAgentConfig.h"

#include "service/TcpServiceServer.h"

// The relay's listening side: one relayed magic packet per connection.
class CMPRelayAgent : public CTcpServiceServer {
public:
    explicit CMPRelayAgent(const CMPRelayAgentConfig& config);
    ~CMPRelayAgent() override;

protected:
    HRESULT PrepareStart(TcpServerEndpoint& endpoint, std::shared_ptr<IConnectionHandler>& handler) override;

private:
    CMPRelayAgentConfig m_config;
};
