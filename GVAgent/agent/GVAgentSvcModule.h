#pragma once
#include "GVAgentServer.h"

#include "service/ServiceModule.h"

#include <memory>

// Tells at start what the stored key code means for the clients: refused all (it cannot be deciphered) or accepted
// with the empty key code (none is stored). Both are logged at the level the default settings write.
void LogKeyCodeState(const CGVAgentSvrConfig& config);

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
