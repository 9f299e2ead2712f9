#pragma once
// The agent's virtual-machine commands, for a Hyper-V machine on the agent's own host: CMD_VM_CHECK (does it exist),
// CMD_VM_START (start it, or resume it when paused) and CMD_VM_STATE (its EnabledState as decimal text). Each takes
// an option string with VMTYPE ("HYPERV", in any case) and VMNAME (the machine's display name).

#include "protocol/AgentChannel.h"

#include <windows.h>

// RequestStateChange's ReturnValue as the agent reports it: HRESULT_FROM_WIN32 of the number of its text in the
// agent's string table (62101 to 62113). 0 is S_OK; 4096 (the job was started) has a code of its own.
HRESULT AgentVmResultFromReturnValue(DWORD returnValue);
// The result of a start: 0 and 4096 are success, every other value its code.
HRESULT AgentVmStartResult(DWORD returnValue);

// Receives the command's option string (bounded like every command's text), runs the command and, for CMD_VM_STATE,
// sends the reply text. The result is what goes back in PT_RESULT; an empty VMNAME is E_INVALIDARG.
HRESULT RunVmCommand(CAgentChannel& channel, DWORD commandCode);
