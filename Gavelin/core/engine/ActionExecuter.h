#pragma once
#include "ActionItem.h"

#include <windows.h>

#include <string>

class CAppConfig;
class CAssetMasterDB;
class CGavelinModuleManager;
class CMagicPacketSenderManager;
class CVirtualMachineController;
class CVirtualMachineControllerManager;
class CMagicPacketSenderSettingList;

// Carries out one action item on the worker thread that runs it: picks the plug-in that serves the host, calls its
// export with the host's addresses and the plug-in's option string, and writes the outcome into the item. It never
// touches the data store. Owns nothing: the settings (the run's own copy), the managers and the event are the caller's.
class CActionExecuter {
public:
    CActionExecuter(const CAppConfig* config, const CGavelinModuleManager* moduleManager,
                    const CMagicPacketSenderManager* senderManager,
                    const CVirtualMachineControllerManager* controllerManager, const CAssetMasterDB* assetMaster,
                    HANDLE cancelEvent);
    virtual ~CActionExecuter() = default;
    CActionExecuter(const CActionExecuter&) = delete;
    CActionExecuter& operator=(const CActionExecuter&) = delete;

    // S_OK, S_FALSE (cancelled by the plug-in), S_ACTION_SKIPPED, or a failure; the item's Result and Message say
    // the same. A type or power-on method that is none ends with E_FAIL and its text in the item.
    HRESULT Execute(CActionItem& item);

    // Name resolution, broadcast sync and the power check; always S_OK (what failed shows in PowerStatus, Result and
    // Message).
    HRESULT CheckPowerStatus(CActionItem& item);
    // A host whose MAC address is 00:00:00:00:00:00 fails with E_INVALIDARG, and nothing is sent.
    HRESULT PowerOnByMagicPacket(CActionItem& item);
    HRESULT PowerOnByVmController(CActionItem& item);
    // `running` is meaningful only when the result is not negative.
    HRESULT GetVmRunning(CActionItem& item, BOOL& running);
    HRESULT CallModule(CActionItem& item, DWORD type);
    HRESULT ParseAssetInfo(CActionItem& item);

private:
    // The host's controller, or the code (in Result and Message) that says why there is none. Sets PluginId.
    HRESULT FindController(CActionItem& item, const CVirtualMachineController*& controller);
    // Result and Message of one of the system's own codes.
    static HRESULT Fail(CActionItem& item, HRESULT code);

    const CAppConfig* m_config;
    const CGavelinModuleManager* m_moduleManager;
    const CMagicPacketSenderManager* m_senderManager;
    const CVirtualMachineControllerManager* m_controllerManager;
    const CAssetMasterDB* m_assetMaster;
    HANDLE m_cancelEvent;
};

// The sender entry for a broadcast address: the first entry of exactly that address, else the LAST entry for 0.0.0.0
// (so a host whose own broadcast address is 0.0.0.0 takes the FIRST such entry); -1 when there is neither.
int FindMagicPacketSenderSetting(const CMagicPacketSenderSettingList& list, DWORD broadcastAddress);

// The text of one of the system's own codes from GavelinResource.dll beside the running program (the system's text
// when the library has none); empty when neither knows the code.
std::wstring GetResultMessage(HRESULT code);
