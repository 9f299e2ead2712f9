#pragma once
#include "MPSWebHopParam.h"
#include "PluginFrame/OptionsSetupDlg.h"

// Setup dialog 101: the forwarding page, the server's and the proxy's credentials, and which address is reported.
class CMPSWebHopSetupDlg : public COptionsSetupDlg<CMPSWebHopParam> {
public:
    using COptionsSetupDlg::COptionsSetupDlg;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id, HWND control, UINT notifyCode) override;

private:
    // The edits of a check box are usable only while it is checked.
    void UpdateAuthItems();
    void UpdateProxyItems();
};
