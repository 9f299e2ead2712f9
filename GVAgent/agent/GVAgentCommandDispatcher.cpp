#include "GVAgentCommandDispatcher.h"

#include "AgentAssetInfo.h"
#include "AgentPowerCommands.h"
#include "AgentSessionCommands.h"
#include "AgentVmCommands.h"

#include "protocol/AgentCommands.h"
#include "protocol/AgentSession.h"

#include "base/GavelinParams.h"
#include "base/ScopedComInit.h"

namespace {

HRESULT RunPowerCommand(DWORD commandCode)
{
    bool force = (commandCode & CMD_FORCE) != 0;
    switch (commandCode & ~CMD_FORCE) {
    case CMD_LOGOFF: return AgentLogoff(force);
    case CMD_SHUTDOWN: return AgentShutdown(force);
    case CMD_REBOOT: return AgentReboot(force);
    case CMD_POWEROFF: return AgentPowerOff(force);
    case CMD_SUSPEND: return AgentSuspend(force);
    case CMD_HIBERNATE: return AgentHibernate(force);
    default: return E_INVALIDARG;
    }
}

HRESULT ReceiveParams(CAgentChannel& channel, DWORD commandCode, CGavelinParams& params)
{
    std::wstring text;
    HRESULT hr = ReceiveCommandOptions(channel, commandCode, text);
    if (FAILED(hr)) return hr;
    if (!params.Parse(text.c_str())) return E_OUTOFMEMORY;
    return S_OK;
}

HRESULT RunSendMessage(CAgentChannel& channel, DWORD commandCode)
{
    CGavelinParams params;
    HRESULT hr = ReceiveParams(channel, commandCode, params);
    if (FAILED(hr)) return hr;
    return AgentSendMessage(params.GetParam(L"CAPTION"), params.GetParam(L"MESSAGE"));
}

HRESULT RunCreateProcess(CAgentChannel& channel, DWORD commandCode)
{
    CGavelinParams params;
    HRESULT hr = ReceiveParams(channel, commandCode, params);
    if (FAILED(hr)) return hr;
    std::wstring commandLine = params.GetParam(L"CMDLINE");
    return commandCode == CMD_CREATE_PROCESS_HIDDEN ? AgentCreateProcessHidden(commandLine)
                                                    : AgentCreateProcess(commandLine);
}

HRESULT RunGetProperty(CAgentChannel& channel, DWORD commandCode)
{
    std::wstring ignored;
    HRESULT hr = ReceiveDataText(channel, commandCode, ignored);
    if (FAILED(hr)) return hr;
    ScopedComInit com(COINIT_MULTITHREADED);
    std::wstring json;
    hr = CollectAssetInfoJson(json);
    if (FAILED(hr)) return hr;
    hr = SendDataSizePacket(channel, commandCode, static_cast<DWORD>(2 * json.size() + 2));
    if (FAILED(hr)) return hr;
    hr = SendDataText(channel, commandCode, json);
    return FAILED(hr) ? hr : S_OK;
}

} // namespace

HRESULT ReceiveCommandOptions(CAgentChannel& channel, DWORD commandCode, std::wstring& text)
{
    HRESULT hr = ReceiveDataText(channel, commandCode, text);
    if (FAILED(hr)) return hr;
    if (text.size() > kMaxAgentCommandText) return E_INVALIDARG;
    return S_OK;
}

HRESULT CGVAgentCommandDispatcher::DispatchCommand(CAgentChannel& channel, DWORD commandCode)
{
    if (commandCode == CMD_NOOP) return S_OK;
    if (IsAgentPowerCommand(commandCode)) return RunPowerCommand(commandCode);
    switch (commandCode) {
    case CMD_SEND_MESSAGE: return RunSendMessage(channel, commandCode);
    case CMD_CREATE_PROCESS:
    case CMD_CREATE_PROCESS_HIDDEN: return RunCreateProcess(channel, commandCode);
    case CMD_NOT_IMPLEMENTED: return E_NOTIMPL;
    case CMD_GET_PROPERTY: return RunGetProperty(channel, commandCode);
    case CMD_VM_CHECK:
    case CMD_VM_START:
    case CMD_VM_STATE: return RunVmCommand(channel, commandCode);
    default: return E_INVALIDARG;
    }
}
