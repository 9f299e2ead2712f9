#include "GVAgentCommandDispatcher.h"

#include "AgentCommands.h"

HRESULT CGVAgentCommandDispatcher::DispatchCommand(CAgentChannel&, DWORD commandCode)
{
    switch (commandCode) {
    case CMD_NOOP:
        return S_OK;
    case CMD_NOT_IMPLEMENTED:
        return E_NOTIMPL;
    default:
        return E_INVALIDARG;
    }
}
