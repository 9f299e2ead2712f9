#pragma once
#include "protocol/AgentCommandDispatcher.h"

// The agent's commands. The no-op (its clients' status check) is answered; the power, message, process, asset and
// virtual-machine commands answer E_NOTIMPL until they are built; codes that are no command answer E_INVALIDARG.
class CGVAgentCommandDispatcher : public IAgentCommandDispatcher {
public:
    HRESULT DispatchCommand(CAgentChannel& channel, DWORD commandCode) override;
};
