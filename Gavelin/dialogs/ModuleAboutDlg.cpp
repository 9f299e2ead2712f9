/*
 * Gives the plug-in information box the power-module template.
 */
#include "ModuleAboutDlg.h"

#include "res/Resource.h"

CModuleAboutDlg::CModuleAboutDlg(HWND parent) : CPluginAboutDlg(IDD_MODULE_ABOUT, parent) {}
