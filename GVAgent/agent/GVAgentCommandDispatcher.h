#pragma once
#include "protocol/AgentCommandDispatcher.h"

#include <string>

// The longest option-string text a message or process command takes from the wire.
constexpr size_t kMaxAgentCommandText = 65536;

// The agent's commands: power and session operations, messages, program starts, asset information, the Hyper-V
// machines of its host and the no-op; codes that are no command answer E_INVALIDARG.
class CGVAgentCommandDispatcher : public IAgentCommandDispatcher {
public:
    HRESULT DispatchCommand(CAgentChannel& channel, DWORD commandCode) override;
};

// The option-string text of a message or process command, received and bounded.
HRESULT ReceiveCommandOptions(CAgentChannel& channel, DWORD commandCode, std::wstring& text);
