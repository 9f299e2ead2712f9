#include "GVAgentCommandDispatcher.h"

#include "AgentVmCommands.h"

#include "protocol/AgentCommands.h"

HRESULT CGVAgentCommandDispatcher::DispatchCommand(CAgentChannel& channel, DWORD commandCode)
{
    if (commandCode == CMD_NOOP) return S_OK;
    if (IsAgentPowerCommand(commandCode)) return E_NOTIMPL;
    switch (commandCode) {
    case CMD_SEND_MESSAGE:
    case CMD_CREATE_PROCESS:
    case CMD_CREATE_PROCESS_HIDDEN:
    case CMD_NOT_IMPLEMENTED:
    case CMD_GET_PROPERTY:
        return E_NOTIMPL;
    case CMD_VM_CHECK:
    case CMD_VM_START:
    case CMD_VM_STATE:
        return RunVmCommand(channel, commandCode);
    default:
        return E_INVALIDARG;
    }
}
