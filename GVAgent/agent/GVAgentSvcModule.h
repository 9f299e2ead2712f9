#pragma once
#include "GVAgentServer.h"

#include "service/ServiceModule.h"

#include <memory>

// The agent service program: the service frame plus the "Install" switch, the agent's settings and its server.
class CGVAgentSvcModule : public CServiceModule {
public:
    CGVAgentSvcModule();
    ~CGVAgentSvcModule() override;

protected:
    bool ParseCommandLine(const std::vector<std::wstring>& arguments, HRESULT& result) override;
    HRESULT PreMessageLoop() override;
    void StopWork() override;

private:
    std::unique_ptr<CGVAgentServer> m_server;
};
