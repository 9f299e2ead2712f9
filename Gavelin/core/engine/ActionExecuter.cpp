/*
 * Runs one action item, choosing a path from its type and the host's settings. A status check
 * resolves and probes the host, power-on goes to a magic-packet sender or a VM controller, and the
 * module types go to the host's power module. Each path looks up its plug-in by GUID in a manager,
 * builds a target from the host and a request that carries the cancel event, calls the export, and
 * writes Result, Message and PluginId into the item. Failures that are the system's own codes get
 * their text through Fail.
 */
#include "ActionExecuter.h"

#include "config/AppConfig.h"
#include "model/AssetInfoJsonParser.h"
#include "model/ResultCodes.h"
#include "net/NameResolution.h"
#include "net/SimplePing.h"
#include "plugin/GavelinModuleManager.h"
#include "plugin/MagicPacketSenderManager.h"
#include "plugin/VirtualMachineControllerManager.h"

#include "base/ErrorText.h"
#include "base/ProgramPaths.h"

#include <cstring>

namespace {

ModuleTarget MakeModuleTarget(const CHost& host)
{
    // HostName points into the host's string, so the target is usable only while that host lives
    // unchanged; every caller uses it within the same call.
    ModuleTarget target = {};
    target.IPAddress = host.IPAddress;
    memcpy(target.MACAddress, host.MACAddress, sizeof(target.MACAddress));
    target.HostName = host.HostName.c_str();
    return target;
}

PluginRequest MakePluginRequest(HANDLE cancelEvent)
{
    PluginRequest request = {};
    request.Size = kPluginRequestSize;
    request.CancelEvent = cancelEvent;
    return request;
}

// The power-module export of an action type; null for types that are no power-module operation.
GVMOperationProc ModuleOperation(const CGavelinModule& module, DWORD type)
{
    // A null export is turned into E_NOTIMPL by CallModule.
    switch (type) {
    case ActionTypeShutdown: return module.Shutdown;
    case ActionTypeReboot: return module.Reboot;
    case ActionTypeLogoff: return module.Logoff;
    case ActionTypeSuspend: return module.Suspend;
    case ActionTypeHibernate: return module.Hibernate;
    case ActionTypeNoop: return module.Noop;
    case ActionTypeCreateProcess: return module.CreateProcess;
    case ActionTypeSendMessage: return module.SendMessage;
    case ActionTypeGetProperty: return module.GetProperty;
    default: return nullptr;
    }
}

bool IsNullMacAddress(const BYTE (&mac)[6])
{
    for (BYTE b : mac) {
        if (b != 0) return false;
    }
    return true;
}

bool IsModuleAction(DWORD type)
{
    // This relies on enum order. It covers Shutdown (3) through GetProperty (11), Noop (8)
    // included, and excludes StatusCheck (1) and PowerOn (2).
    return type >= ActionTypeShutdown && type <= ActionTypeGetProperty;
}

} // namespace

int FindMagicPacketSenderSetting(const CMagicPacketSenderSettingList& list, DWORD broadcastAddress)
{
    int fallback = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].BroadcastAddress == broadcastAddress) return static_cast<int>(i);
        if (list[i].BroadcastAddress == 0) fallback = static_cast<int>(i);
    }
    return fallback;
}

std::wstring GetResultMessage(HRESULT code)
{
    std::wstring text;
    const std::wstring library = CombinePath(GetProgramFolder(), kGavelinResourceLibrary);
    // Any partial text left by a failed lookup is cleared, so an unknown code gives an empty
    // string.
    if (!GetErrorText(static_cast<DWORD>(code), text, library.c_str())) text.clear();
    return text;
}

CActionExecuter::CActionExecuter(const CAppConfig* config, const CGavelinModuleManager* moduleManager,
                                 const CMagicPacketSenderManager* senderManager,
                                 const CVirtualMachineControllerManager* controllerManager,
                                 const CAssetMasterDB* assetMaster, HANDLE cancelEvent)
    : m_config(config),
      m_moduleManager(moduleManager),
      m_senderManager(senderManager),
      m_controllerManager(controllerManager),
      m_assetMaster(assetMaster),
      m_cancelEvent(cancelEvent)
{
}

HRESULT CActionExecuter::Fail(CActionItem& item, HRESULT code)
{
    // Only Message and Result are set; PluginId keeps whatever the caller set before.
    item.Message = GetResultMessage(code);
    item.Result = code;
    return code;
}

HRESULT CActionExecuter::Execute(CActionItem& item)
{
    switch (item.Type) {
    case ActionTypeStatusCheck:
        return CheckPowerStatus(item);
    case ActionTypePowerOn:
        if (item.Host.PowerOnMethod == PowerOnWakeOnLan) return PowerOnByMagicPacket(item);
        if (item.Host.PowerOnMethod == PowerOnVirtualMachine) return PowerOnByVmController(item);
        // The item carries the failure itself: a failure with Result 0 would read as success in the log and the
        // console's exit code.
        return Fail(item, E_FAIL);
    default:
        break;
    }
    // Types outside 3 to 11, such as 0 or 12, end here; StatusCheck and PowerOn have already
    // returned.
    if (!IsModuleAction(item.Type)) return Fail(item, E_FAIL);

    // Only a host known to be off is skipped; an unknown status may well be on.
    if (m_config && m_config->SkipPowerOff && item.Host.PowerStatus == PowerStatusOff) return S_ACTION_SKIPPED;
    return CallModule(item, item.Type);
}

HRESULT CActionExecuter::CheckPowerStatus(CActionItem& item)
{
    // Works on the item's own host copy, so the new addresses and status reach whoever reads the
    // item afterwards.
    CHost& host = item.Host;
    // An empty name would resolve to this workstation, which would then look on and lend the host its address.
    if (host.DHCPClient && !host.HostName.empty()) {
        DWORD address = 0;
        // When resolution fails, the stored address is kept.
        if (ResolveHostAddress(host.HostName.c_str(), &address)) host.IPAddress = address;
    }
    // This runs after resolution, so the broadcast address takes a DHCP host's fresh address.
    if (host.SyncBroadcastAddress) host.BroadcastAddress = host.IPAddress;

    switch (host.PowerCheckMethod) {
    case PowerCheckPing: {
        CSimplePing ping;
        ping.Load();
        // Without settings, the timeout falls back to 1000.
        host.PowerStatus = ping.Ping(host.IPAddress, m_config ? m_config->PingTimeout : 1000) ? PowerStatusOn
                                                                                              : PowerStatusOff;
        break;
    }
    case PowerCheckModule:
        // A successful Noop counts as on. Any failure, including a missing module, counts as off
        // and leaves its code in Result and Message.
        host.PowerStatus = SUCCEEDED(CallModule(item, ActionTypeNoop)) ? PowerStatusOn : PowerStatusOff;
        break;
    case PowerCheckVirtualMachine: {
        BOOL running = FALSE;
        // The host is off also when no controller is found or it reports an error, because running
        // is tested only after SUCCEEDED.
        host.PowerStatus = SUCCEEDED(GetVmRunning(item, running)) && running ? PowerStatusOn : PowerStatusOff;
        break;
    }
    default:
        // An unknown method gives PowerStatusUnknown, which Execute's skip test does not treat as
        // off.
        host.PowerStatus = PowerStatusUnknown;
        break;
    }
    return S_OK;
}

HRESULT CActionExecuter::PowerOnByMagicPacket(CActionItem& item)
{
    const CHost& host = item.Host;
    // 00:00:00:00:00:00 is what the store holds when no address was ever set or read: a packet for it wakes nothing,
    // and a sender would report it sent.
    if (IsNullMacAddress(host.MACAddress)) return Fail(item, E_INVALIDARG);
    // Without settings there is no entry, which is reported as E_SENDER_NOT_ASSIGNED.
    const int index = m_config ? FindMagicPacketSenderSetting(m_config->MagicPacketSenders, host.BroadcastAddress) : -1;
    if (index < 0) return Fail(item, E_SENDER_NOT_ASSIGNED);

    const CMagicPacketSenderSetting& entry = m_config->MagicPacketSenders[index];
    // PluginId is set before the lookup, so an unloaded sender still shows which one was wanted.
    item.PluginId = entry.SenderId;
    const CMagicPacketSender* sender = m_senderManager ? m_senderManager->Lookup(entry.SenderId) : nullptr;
    if (!sender) return Fail(item, E_SENDER_NOT_LOADED);

    SenderTarget target = {};
    memcpy(target.MACAddress, host.MACAddress, sizeof(host.MACAddress));
    target.BroadcastAddress = host.BroadcastAddress;
    target.IPAddress = host.IPAddress;
    PluginRequest request = MakePluginRequest(m_cancelEvent);

    // A sender without the export fails with E_NOTIMPL. Its text then comes from the sender's
    // GetMessageText, not from GetResultMessage.
    const HRESULT hr = sender->SendPacket ? sender->SendPacket(&target, entry.SenderOption.c_str(), &request)
                                          : E_NOTIMPL;
    if (FAILED(hr)) item.Message = sender->GetMessageText(hr);
    item.Result = hr;
    return hr;
}

HRESULT CActionExecuter::FindController(CActionItem& item, const CVirtualMachineController*& controller)
{
    const CHost& host = item.Host;
    item.PluginId = host.VirtualMachineControllerId;
    // A null GUID means no controller was chosen; a GUID the manager does not know means the
    // controller was not loaded.
    if (IsNullGuid(host.VirtualMachineControllerId)) return Fail(item, E_VM_CONTROLLER_NOT_ASSIGNED);
    controller = m_controllerManager ? m_controllerManager->Lookup(host.VirtualMachineControllerId) : nullptr;
    if (!controller) return Fail(item, E_VM_CONTROLLER_NOT_LOADED);
    return S_OK;
}

HRESULT CActionExecuter::PowerOnByVmController(CActionItem& item)
{
    const CHost& host = item.Host;
    const CVirtualMachineController* controller = nullptr;
    const HRESULT found = FindController(item, controller);
    if (FAILED(found)) return found;

    ModuleTarget target = MakeModuleTarget(host);
    PluginRequest request = MakePluginRequest(m_cancelEvent);
    const HRESULT hr = controller->Startup
                           ? controller->Startup(&target, host.VirtualMachineControllerOption.c_str(), &request)
                           : E_NOTIMPL;
    if (FAILED(hr)) item.Message = controller->GetMessageText(hr);
    item.Result = hr;
    return hr;
}

HRESULT CActionExecuter::GetVmRunning(CActionItem& item, BOOL& running)
{
    // running starts as FALSE, so every early return leaves it false.
    running = FALSE;
    const CHost& host = item.Host;
    const CVirtualMachineController* controller = nullptr;
    const HRESULT found = FindController(item, controller);
    if (FAILED(found)) return found;

    ModuleTarget target = MakeModuleTarget(host);
    DWORD state = VmStateUnknown;
    const HRESULT hr = controller->GetState
                           ? controller->GetState(&target, host.VirtualMachineControllerOption.c_str(), &state)
                           : E_NOTIMPL;
    if (FAILED(hr)) item.Message = controller->GetMessageText(hr);
    item.Result = hr;
    // state was set to VmStateUnknown, so a controller that fails without writing it yields false
    // here.
    running = state == VmStateRunning;
    return hr;
}

HRESULT CActionExecuter::CallModule(CActionItem& item, DWORD type)
{
    const CHost& host = item.Host;
    item.PluginId = host.ModuleId;
    // As with controllers, a null GUID means no module was assigned, and an unknown one means it
    // was not loaded.
    if (IsNullGuid(host.ModuleId)) return Fail(item, E_MODULE_NOT_ASSIGNED);
    const CGavelinModule* module = m_moduleManager ? m_moduleManager->Lookup(host.ModuleId) : nullptr;
    if (!module) return Fail(item, E_MODULE_NOT_LOADED);

    ModuleTarget target = MakeModuleTarget(host);
    ModuleRequest request = {};
    request.Size = kModuleRequestSize;
    request.CancelEvent = m_cancelEvent;
    // InputText points into item.Parameter, which outlives the call.
    request.InputText = item.Parameter.c_str();

    // hr starts as E_INVALIDARG, so a type outside the module range fails without any export being
    // called.
    HRESULT hr = E_INVALIDARG;
    if (IsModuleAction(type)) {
        GVMOperationProc operation = ModuleOperation(*module, type);
        hr = operation ? operation(&target, host.ModuleOption.c_str(), &request) : E_NOTIMPL;
    }
    if (FAILED(hr)) item.Message = module->GetMessageText(hr);
    item.Result = hr;

    // The text belongs to the module: copy it, then hand it back to the module's own allocator.
    item.Output = request.OutputText ? request.OutputText : L"";
    if (request.OutputText && module->FreeString) module->FreeString(request.OutputText);

    // Only a plain S_OK is parsed; S_FALSE keeps the raw text and merges nothing.
    if (hr == S_OK && type == ActionTypeGetProperty) return ParseAssetInfo(item);
    return hr;
}

HRESULT CActionExecuter::ParseAssetInfo(CActionItem& item)
{
    // No output means nothing to merge, and Result keeps the module's S_OK.
    if (item.Output.empty()) return S_OK;
    CAssetInfo parsed;
    const HRESULT hr = CAssetInfoJsonParser::Parse(item.Output, parsed);
    // A parse failure replaces the module's S_OK in Result with the parser's code, while Output
    // still holds the text.
    if (FAILED(hr)) return Fail(item, hr);
    // The properties merge into the item's copy of the host only.
    item.Host.AssetInfo.MergeProperties(parsed);
    return S_OK;
}
