/*
 * Binds the power-module exports of a loaded library into the wrapper's function pointers, and
 * clears them again on unloading. Unload also runs from the destructor, and it resets the pointers
 * only after the library has been freed.
 */
#include "GavelinModule.h"

CGavelinModule::~CGavelinModule()
{
    Unload();
}

HRESULT CGavelinModule::Bind()
{
    // Looked up in this order, stopping at the first missing export; the pointers after it keep
    // their earlier value, which is null in a new wrapper.
    if (!CPluginLibrary::Bind(L"GVMGetMessageW", GetMessage) || !CPluginLibrary::Bind(L"GVMGetInfoW", GetInfo) ||
        !CPluginLibrary::Bind(L"GVMShowSetupDlgW", ShowSetupDlg)) {
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    // The results are ignored: a missing optional export leaves its pointer null, and the binding
    // still succeeds.
    CPluginLibrary::Bind(L"GVMRebootW", Reboot);
    CPluginLibrary::Bind(L"GVMShutdownW", Shutdown);
    CPluginLibrary::Bind(L"GVMLogoffW", Logoff);
    CPluginLibrary::Bind(L"GVMSuspendW", Suspend);
    CPluginLibrary::Bind(L"GVMHibernateW", Hibernate);
    CPluginLibrary::Bind(L"GVMNoopW", Noop);
    CPluginLibrary::Bind(L"GVMCreateProcessW", CreateProcess);
    CPluginLibrary::Bind(L"GVMSendMessageW", SendMessage);
    CPluginLibrary::Bind(L"GVMGetPropertyW", GetProperty);
    CPluginLibrary::Bind(L"GVMFreeStringW", FreeString);
    return S_OK;
}

bool CGavelinModule::Unload()
{
    // When freeing fails, false is returned and every pointer stays as it was.
    if (!Module.Free()) return false;
    GetInfo = nullptr;
    GetMessage = nullptr;
    ShowSetupDlg = nullptr;
    Reboot = Shutdown = Logoff = Suspend = Hibernate = Noop = CreateProcess = SendMessage = GetProperty = nullptr;
    FreeString = nullptr;
    return true;
}
