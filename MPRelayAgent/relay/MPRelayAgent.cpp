#include "MPRelayAgent.h"

#include "RelayMagicPacket.h"
#include "service/ServiceLog.h"

namespace {

constexpr TcpServerProfile kRelayProfile = {
    L"Varud Ozurer Uvave Rodur started on port %d",
    L"Varud Ozurer Uvave Rodur stopped.",
    LOG_LEVEL_WARNING,
};

class CRelayConnectionHandler : public IConnectionHandler {
public:
    // One broadcast socket for every packet of this start; without one (no sockets left, say) each packet makes its
    // own, as before.
    explicit CRelayConnectionHandler(const CMPRelayAgentConfig& config) : m_config(config)
    {
        OpenBroadcastSocket(m_datagram);
    }

    // The magic packet is the first and only packet: a genuine sender writes it right after connecting.
    HRESULT ServeConnection(const ServedConnection& connection) override
    {
        return RelayMagicPacket(connection, m_config, m_datagram.Get());
    }

private:
    CMPRelayAgentConfig m_config;
    ScopedSocket m_datagram;
};

} // namespace

CMPRelayAgent::CMPRelayAgent(const CMPRelayAgentConfig& config) : CTcpServiceServer(kRelayProfile), m_config(config) {}

CMPRelayAgent::~CMPRelayAgent()
{
    Stop();
}

HRESULT CMPRelayAgent::PrepareStart(TcpServerEndpoint& endpoint, std::shared_ptr<IConnectionHandler>& handler)
{
    endpoint.port = m_config.TcpPort();
    endpoint.bindAddress = m_config.BindAddress;
    handler = std::make_shared<CRelayConnectionHandler>(m_config);
    return S_OK;
}
