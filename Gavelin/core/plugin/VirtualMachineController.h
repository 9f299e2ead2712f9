#pragma once
#include "PluginLibrary.h"

// A loaded virtual-machine controller plug-in (family VMC). GetOptionValue is required like the information, message
// and setup exports; the operations are optional: null when the DLL lacks them, and the caller reports E_NOTIMPL.
class CVirtualMachineController : public CPluginLibrary {
public:
    ~CVirtualMachineController() override;

    // Binds the exports: the required ones in order (the first that is missing fails the binding), then the optional.
    HRESULT Bind();
    // FreeLibrary; when it succeeds the handle and every export pointer are cleared.
    bool Unload();

    VMCGetOptionValueProc GetOptionValue = nullptr;
    VMCOperationProc Noop = nullptr;
    VMCOperationProc Startup = nullptr;
    VMCOperationProc TurnOff = nullptr;
    VMCOperationProc Reset = nullptr;
    VMCOperationProc Pause = nullptr;
    VMCOperationProc Resume = nullptr;
    VMCGetStateProc GetState = nullptr;
    VMCOperationProc GetProperty = nullptr;
};
