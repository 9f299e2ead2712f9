/*
 * Builds the plug-in information box from the virtual-machine controller's dialog template.
 */
#include "VirtualMachineControllerAboutDlg.h"

#include "res/Resource.h"

CVirtualMachineControllerAboutDlg::CVirtualMachineControllerAboutDlg(HWND parent)
    : CPluginAboutDlg(IDD_VM_CONTROLLER_ABOUT, parent)
{
}
