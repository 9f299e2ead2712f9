#pragma once
#include <windows.h>

class CAgentChannel;

// What the agent does with a request that passed the key check. The returned HRESULT is sent to the client in
// PT_RESULT. Commands that take a text receive it with ReceiveDataText; commands that return one send
// SendDataSizePacket and SendDataText before returning.
class IAgentCommandDispatcher {
public:
    virtual ~IAgentCommandDispatcher() = default;
    virtual HRESULT DispatchCommand(CAgentChannel& channel, DWORD commandCode) = 0;
};
