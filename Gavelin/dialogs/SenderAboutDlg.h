#pragma once
#include "PluginAboutDlg.h"

// The information box of a magic-packet sender plug-in.
class CSenderAboutDlg : public CPluginAboutDlg {
public:
    explicit CSenderAboutDlg(HWND parent = nullptr);
};
