#pragma once
#include "AgentCommandDispatcher.h"

// The agent's commands. For now the agent answers the no-op (its clients' status check) and refuses the rest.
class CGVAgentCommandDispatcher : public IAgentCommandDispatcher {
public:
    HRESULT DispatchCommand(CAgentChannel& channel, DWORD commandCode) override;
};
