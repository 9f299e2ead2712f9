#pragma once
#include "ui/Dialog.h"
#include "model/ExternalProgram.h"

// One external program: its title, the program's command line, its working folder and a comment, kept as typed
// (environment variables and host placeholders are put in only when the program is started).
class CExternalProgramDlg : public CDialog {
public:
    explicit CExternalProgramDlg(CExternalProgram* program, HWND parent = nullptr);

    static FieldTable<CExternalProgram> Fields();

protected:
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;
    void OnOK() override;

private:
    void OnBrowseProgram();
    void OnBrowseFolder();
};
