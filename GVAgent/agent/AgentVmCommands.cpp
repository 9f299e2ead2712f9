#include "AgentVmCommands.h"

#include "GVAgentCommandDispatcher.h"

#include "protocol/AgentCommands.h"
#include "protocol/AgentPacket.h"
#include "protocol/AgentSession.h"
#include "wmi/HyperVNamespace.h"

#include "base/GavelinParams.h"
#include "base/ScopedComInit.h"
#include "base/Text.h"

#include <memory>

namespace {

// The agent's codes for the ReturnValues 4096 and 32768 to 32778; every other value has the last code.
constexpr HRESULT kVmTransitionStarted = static_cast<HRESULT>(0x8007F295);
constexpr HRESULT kVmFirstFailure = static_cast<HRESULT>(0x8007F296);  // 32768
constexpr HRESULT kVmUnexpected = static_cast<HRESULT>(0x8007F2A1);

} // namespace

HRESULT AgentVmResultFromReturnValue(DWORD returnValue)
{
    if (returnValue == kVmReturnCompleted) return S_OK;
    if (returnValue == kVmReturnJobStarted) return kVmTransitionStarted;
    if (returnValue >= kVmReturnFirstFailure && returnValue <= kVmReturnLastFailure)
        return kVmFirstFailure + static_cast<HRESULT>(returnValue - kVmReturnFirstFailure);
    return kVmUnexpected;
}

HRESULT AgentVmStartResult(DWORD returnValue)
{
    if (returnValue == kVmReturnCompleted || returnValue == kVmReturnJobStarted) return S_OK;
    return AgentVmResultFromReturnValue(returnValue);
}

namespace {

// The machine read and, for CMD_VM_START, the state asked for. Every WMI object is gone when this returns, so that
// the reply goes out without holding the process's WMI turn.
HRESULT RunOnMachine(DWORD commandCode, const std::wstring& name, VmSystemInfo& info)
{
    std::unique_ptr<CWmiMsvmComputerSystem> system;
    HRESULT hr = ConnectHyperV(L".", nullptr, nullptr, system);
    if (FAILED(hr)) return hr;
    hr = system->GetVmInfo(name.c_str(), info);
    if (FAILED(hr) || commandCode != CMD_VM_START) return hr;
    DWORD returnValue = 0;
    hr = system->RequestVmState(name.c_str(), RequestedStateForStart(info.EnabledState), returnValue);
    if (FAILED(hr)) return hr;
    return AgentVmStartResult(returnValue);
}

} // namespace

HRESULT RunVmCommand(CAgentChannel& channel, DWORD commandCode)
{
    std::wstring text;
    HRESULT hr = ReceiveCommandOptions(channel, commandCode, text);
    if (FAILED(hr)) return hr;
    CGavelinParams params;
    if (!params.Parse(text.c_str())) return E_INVALIDARG;
    if (!EqualsIgnoreAsciiCase(params.GetParam(L"VMTYPE"), L"HYPERV")) return AGENT_E_VM_NOT_SUPPORTED;
    const std::wstring name = params.GetParam(L"VMNAME");
    if (name.empty()) return E_INVALIDARG;

    // COM for this exchange's thread; it outlives every WMI object.
    ScopedComInit com(COINIT_MULTITHREADED);
    VmSystemInfo info;
    hr = RunOnMachine(commandCode, name, info);
    if (FAILED(hr) || commandCode != CMD_VM_STATE) return hr;
    const std::wstring state = Format(L"%u", static_cast<unsigned>(info.EnabledState));
    hr = SendDataSizePacket(channel, commandCode, static_cast<DWORD>(2 * state.size() + 2));
    if (FAILED(hr)) return hr;
    hr = SendDataText(channel, commandCode, state);
    return FAILED(hr) ? hr : S_OK;
}
