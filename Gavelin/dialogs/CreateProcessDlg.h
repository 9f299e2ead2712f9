#pragma once
#include "ui/Dialog.h"
#include "config/AppConfig.h"

#include <string>

// The command line of the run-program command, with the settings' history of earlier command lines.
class CCreateProcessDlg : public CDialog {
public:
    // The history is read from and written back to these settings (the application's own).
    explicit CCreateProcessDlg(CAppConfig& settings, HWND parent = nullptr);

    // The most recent command lines kept in the history.
    static constexpr int kHistoryLength = 11;

    std::wstring GetResultText() const { return m_commandLine; }

    // The command line, taken trimmed of blanks at both ends.
    static FieldTable<std::wstring> Fields();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;
    void OnOK() override;

private:
    CAppConfig& m_settings;
    std::wstring m_commandLine;
};
