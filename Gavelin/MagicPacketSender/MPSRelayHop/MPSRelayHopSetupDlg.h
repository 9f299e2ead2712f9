#pragma once
#include "MPSRelayHopParam.h"
#include "PluginFrame/OptionsSetupDlg.h"

// Setup dialog 101: the relay service's host and TCP port.
class CMPSRelayHopSetupDlg : public COptionsSetupDlg<CMPSRelayHopParam> {
public:
    using COptionsSetupDlg::COptionsSetupDlg;

    BOOL OnInitDialog() override;
    void OnOK() override;
};
