/*
 * Binds and clears the exports of a virtual-machine controller plug-in: four required exports,
 * GetOptionValue among them, and eight optional operations.
 */
#include "VirtualMachineController.h"

CVirtualMachineController::~CVirtualMachineController()
{
    Unload();
}

HRESULT CVirtualMachineController::Bind()
{
    // Looked up in this order, stopping at the first missing export; the pointers after it keep
    // their earlier value, which is null in a new wrapper.
    if (!CPluginLibrary::Bind(L"VMCGetMessageW", GetMessage) || !CPluginLibrary::Bind(L"VMCGetInfoW", GetInfo) ||
        !CPluginLibrary::Bind(L"VMCShowSetupDlgW", ShowSetupDlg) ||
        !CPluginLibrary::Bind(L"VMCGetOptionValueW", GetOptionValue)) {
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    // A missing optional export leaves its pointer null without failing the binding.
    CPluginLibrary::Bind(L"VMCNoopW", Noop);
    CPluginLibrary::Bind(L"VMCStartupW", Startup);
    CPluginLibrary::Bind(L"VMCTurnOffW", TurnOff);
    CPluginLibrary::Bind(L"VMCResetW", Reset);
    CPluginLibrary::Bind(L"VMCPauseW", Pause);
    CPluginLibrary::Bind(L"VMCResumeW", Resume);
    CPluginLibrary::Bind(L"VMCGetStateW", GetState);
    CPluginLibrary::Bind(L"VMCGetPropertyW", GetProperty);
    return S_OK;
}

bool CVirtualMachineController::Unload()
{
    if (!Module.Free()) return false;
    GetInfo = nullptr;
    GetMessage = nullptr;
    ShowSetupDlg = nullptr;
    GetOptionValue = nullptr;
    Noop = Startup = TurnOff = Reset = Pause = Resume = GetProperty = nullptr;
    GetState = nullptr;
    return true;
}
