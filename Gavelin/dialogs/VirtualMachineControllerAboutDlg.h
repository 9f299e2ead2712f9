#pragma once
#include "PluginAboutDlg.h"

// The information box of a virtual-machine controller plug-in.
class CVirtualMachineControllerAboutDlg : public CPluginAboutDlg {
public:
    explicit CVirtualMachineControllerAboutDlg(HWND parent = nullptr);
};
