#pragma once
#include "GavelinModuleManager.h"
#include "MagicPacketSenderManager.h"
#include "VirtualMachineControllerManager.h"

// The three plug-in managers of a host program (GUI, console), loaded and unloaded in their fixed order: power
// modules, senders, controllers at start-up; controllers, senders, power modules at the end. The members are declared
// in load order so that destruction also unloads in the right order.
class CPluginManagerSet {
public:
    CPluginManagerSet() = default;
    virtual ~CPluginManagerSet() { UnloadAll(); }
    CPluginManagerSet(const CPluginManagerSet&) = delete;
    CPluginManagerSet& operator=(const CPluginManagerSet&) = delete;

    // From the running program's folder; always S_OK.
    HRESULT LoadAll();
    // From another program folder.
    HRESULT LoadAll(const std::wstring& programFolder);
    void UnloadAll();

    CGavelinModuleManager ModuleManager;
    CMagicPacketSenderManager SenderManager;
    CVirtualMachineControllerManager ControllerManager;
};
