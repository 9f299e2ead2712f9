#pragma once
#include "MPSDirectHopParam.h"
#include "PluginFrame/OptionsSetupDlg.h"

// Setup dialog 101: the UDP port of the broadcast.
class CMPSDirectHopSetupDlg : public COptionsSetupDlg<CMPSDirectHopParam> {
public:
    using COptionsSetupDlg::COptionsSetupDlg;

    BOOL OnInitDialog() override;
    void OnOK() override;
};
