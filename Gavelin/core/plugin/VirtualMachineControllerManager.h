#pragma once
#include "PluginManager.h"
#include "VirtualMachineController.h"

// The virtual-machine controller plug-ins found in the folder "VirtualMachineController" beside the program, by PluginId.
class CVirtualMachineControllerManager : public CPluginManager<CVirtualMachineController> {
public:
    static constexpr const wchar_t* kFolderName = L"VirtualMachineController";

    // Loads the plug-ins beside the running program; always S_OK (a DLL that cannot be used is simply absent).
    // What was loaded before is unloaded first.
    HRESULT LoadControllers();
    // The same below another program folder.
    HRESULT LoadControllers(const std::wstring& programFolder);
};
