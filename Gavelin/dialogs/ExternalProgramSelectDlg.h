#pragma once
#include "ui/Dialog.h"
#include "model/ExternalProgram.h"

#include <string>
#include <vector>

// Chooses one of the caller's external programs, or none ("未選択").
class CExternalProgramSelectDlg : public CDialog {
public:
    explicit CExternalProgramSelectDlg(const std::vector<CExternalProgram>& programs, HWND parent = nullptr);

    // The program's text in the list: its title, and its comment in parentheses when it has one.
    static std::wstring ItemText(const CExternalProgram& program);

    // In: the program shown chosen (-1 or an index outside the list: none). Out after IDOK: the chosen program, -1
    // for none.
    int m_selectedIndex = -1;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;
    void OnOK() override;

private:
    void UpdateOK();

    const std::vector<CExternalProgram>& m_programs;
};
