#pragma once
#include "MPRelayAgent.h"

#include "service/ServiceModule.h"

#include <memory>

// The relay service program: the service frame with the relay's settings and server.
class CGVRelaySvcModule : public CServiceModule {
public:
    CGVRelaySvcModule();
    ~CGVRelaySvcModule() override;

protected:
    HRESULT PreMessageLoop() override;
    void StopWork() override;

private:
    std::unique_ptr<CMPRelayAgent> m_server;
};
