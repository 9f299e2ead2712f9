#include "SenderAboutDlg.h"

#include "res/Resource.h"

// The senders share the power modules' template.
CSenderAboutDlg::CSenderAboutDlg(HWND parent) : CPluginAboutDlg(IDD_MODULE_ABOUT, parent) {}
