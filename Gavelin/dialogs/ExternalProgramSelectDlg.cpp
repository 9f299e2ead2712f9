/*
 * Offers the caller's programs in a combo box after a first 'not selected' entry, so program i
 * sits at combo index i+1. m_selectedIndex goes in as the initial choice and comes out as the
 * chosen index. The vector is held by reference and must outlive the dialog.
 */
#include "ExternalProgramSelectDlg.h"

#include "res/Resource.h"

#include "base/ResourceString.h"

CExternalProgramSelectDlg::CExternalProgramSelectDlg(const std::vector<CExternalProgram>& programs, HWND parent)
    : CDialog(IDD_EXTERNAL_PROGRAM_SELECT, parent), m_programs(programs)
{
}

std::wstring CExternalProgramSelectDlg::ItemText(const CExternalProgram& program)
{
    if (program.Description.empty()) return program.Title;
    return program.Title + L" (" + program.Description + L")";
}

BOOL CExternalProgramSelectDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    AddComboItem(IDC_EXTERNAL_PROGRAM_CHOICE, LoadResourceString(IDS_NOT_SELECTED));
    for (const CExternalProgram& program : m_programs) AddComboItem(IDC_EXTERNAL_PROGRAM_CHOICE, ItemText(program));
    const bool known = m_selectedIndex >= 0 && static_cast<size_t>(m_selectedIndex) < m_programs.size();
    SetComboSelection(IDC_EXTERNAL_PROGRAM_CHOICE, known ? m_selectedIndex + 1 : 0);
    UpdateOK();
    return TRUE;
}

bool CExternalProgramSelectDlg::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    if (id == IDC_EXTERNAL_PROGRAM_CHOICE) {
        if (notifyCode == CBN_SELCHANGE) UpdateOK();
        return true;
    }
    return CDialog::OnCommand(id, notifyCode, control);
}

void CExternalProgramSelectDlg::UpdateOK()
{
    // OK needs a real program: index 0 (none) and -1 (no selection) disable it.
    EnableItem(IDOK, GetComboSelection(IDC_EXTERNAL_PROGRAM_CHOICE) > 0);
}

void CExternalProgramSelectDlg::OnOK()
{
    m_selectedIndex = GetComboSelection(IDC_EXTERNAL_PROGRAM_CHOICE) - 1;
    // A missing selection (CB_ERR, -1) would give -2; it is clamped to -1, meaning none.
    if (m_selectedIndex < -1) m_selectedIndex = -1;
    EndDialog(IDOK);
}
