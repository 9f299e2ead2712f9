#pragma once
#include "PluginLibrary.h"

// A loaded power-module plug-in (family GVM). Every operation export is optional: null when the DLL lacks it, and the
// caller reports E_NOTIMPL. A text returned in ModuleRequest::OutputText goes back to FreeString.
class CGavelinModule : public CPluginLibrary {
public:
    ~CGavelinModule() override;

    // Binds the exports: the required ones in order (the first that is missing fails the binding), then the optional.
    HRESULT Bind();
    // FreeLibrary; when it succeeds the handle and every export pointer are cleared.
    bool Unload();

    GVMOperationProc Reboot = nullptr;
    GVMOperationProc Shutdown = nullptr;
    GVMOperationProc Logoff = nullptr;
    GVMOperationProc Suspend = nullptr;
    GVMOperationProc Hibernate = nullptr;
    GVMOperationProc Noop = nullptr;
    GVMOperationProc CreateProcess = nullptr;
    GVMOperationProc SendMessage = nullptr;
    GVMOperationProc GetProperty = nullptr;
    GVMFreeStringProc FreeString = nullptr;
};
