#pragma once
#include "VMCHostVirtParam.h"

#include "PluginFrame/SetupDlgBase.h"

#include <string>

// Setup dialog 9: the Hyper-V server, the machine's display name and the account, with a connection test.
class CVMCHostVirtSetupDlg : public CSetupDlgBase {
public:
    using CSetupDlgBase::CSetupDlgBase;

    HRESULT LoadOptions(LPCWSTR options) { return m_param.Read(options); }
    HRESULT SaveOptions(std::wstring& options) const { return m_param.Write(options); }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id, HWND control, UINT notifyCode) override;

    // The text the connection test shows for a result: the controller's own message, the system's, the WMI
    // library's, or string 2000 with the code.
    static std::wstring ConnectionTestText(HRESULT result);

private:
    CVMCHostVirtParam ReadControls() const;
    void TestConnection();

    CVMCHostVirtParam m_param;
};
