#pragma once
#include "PluginAboutDlg.h"

// The information box of a power-module plug-in.
class CModuleAboutDlg : public CPluginAboutDlg {
public:
    explicit CModuleAboutDlg(HWND parent = nullptr);
};
