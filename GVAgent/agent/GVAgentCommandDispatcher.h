#pragma once
#include "protocol/AgentCommandDispatcher.h"

// The agent's commands. The no-op (its clients' status check) and the virtual-machine commands are answered; the
// power, message, process and asset commands answer E_NOTIMPL until they are built; codes that are no command answer
// E_INVALIDARG.
class CGVAgentCommandDispatcher : public IAgentCommandDispatcher {
public:
    HRESULT DispatchCommand(CAgentChannel& channel, DWORD commandCode) override;
};
