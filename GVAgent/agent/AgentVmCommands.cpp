#include "AgentVmCommands.h"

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

HRESULT RunVmCommand(CAgentChannel& channel, DWORD commandCode)
{
    std::wstring text;
    HRESULT hr = ReceiveDataText(channel, commandCode, text);
    if (FAILED(hr)) return hr;
    CGavelinParams params;
    if (!params.Parse(text.c_str())) return E_INVALIDARG;
    if (!EqualsIgnoreAsciiCase(params.GetParam(L"VMTYPE"), L"HYPERV")) return AGENT_E_VM_NOT_SUPPORTED;
    const std::wstring name = params.GetParam(L"VMNAME");

    // COM for this exchange's thread; it outlives every WMI object below.
    ScopedComInit com(COINIT_MULTITHREADED);
    std::unique_ptr<CWmiMsvmComputerSystem> system;
    hr = ConnectHyperV(L".", nullptr, nullptr, system);
    if (FAILED(hr)) return hr;
    VmSystemInfo info;
    hr = system->GetVmInfo(name.c_str(), info);
    if (FAILED(hr)) return hr;

    switch (commandCode) {
    case CMD_VM_CHECK:
        return S_OK;
    case CMD_VM_START: {
        DWORD returnValue = 0;
        hr = system->RequestVmState(name.c_str(), RequestedStateForStart(info.EnabledState), returnValue);
        if (FAILED(hr)) return hr;
        return AgentVmStartResult(returnValue);
    }
    case CMD_VM_STATE: {
        const std::wstring state = Format(L"%u", static_cast<unsigned>(info.EnabledState));
        hr = SendDataSizePacket(channel, commandCode, static_cast<DWORD>(2 * state.size() + 2));
        if (FAILED(hr)) return hr;
        hr = SendDataText(channel, commandCode, state);
        return FAILED(hr) ? hr : S_OK;
    }
    default:
        return E_INVALIDARG;
    }
}
