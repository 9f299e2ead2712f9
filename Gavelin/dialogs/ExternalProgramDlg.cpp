/*
 * Edits one external program through fields bound to the caller's object, with browse buttons for
 * the program file and the working folder. The caller's program must outlive the dialog, and OK
 * closes it only when both the title and the path are nonempty.
 */
#include "ExternalProgramDlg.h"

#include "BrowseFolderDlg.h"
#include "res/Resource.h"

#include "ui/FileDialogSeam.h"

CExternalProgramDlg::CExternalProgramDlg(CExternalProgram* program, HWND parent)
    : CDialog(IDD_EXTERNAL_PROGRAM, parent)
{
    BindFields(Fields(), *program);
}

FieldTable<CExternalProgram> CExternalProgramDlg::Fields()
{
    // The title is limited to 250 characters, the path and the folder to MAX_PATH; the description
    // has no limit.
    return {
        TextField(IDC_PROGRAM_TITLE, &CExternalProgram::Title).Limit(250),
        TextField(IDC_PROGRAM_PATH, &CExternalProgram::ProgramPath).Limit(MAX_PATH),
        TextField(IDC_PROGRAM_FOLDER, &CExternalProgram::WorkingDirectory).Limit(MAX_PATH),
        TextField(IDC_PROGRAM_DESCRIPTION, &CExternalProgram::Description),
    };
}

bool CExternalProgramDlg::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    if (notifyCode == BN_CLICKED && id == IDC_PROGRAM_PATH_BROWSE) {
        OnBrowseProgram();
        return true;
    }
    if (notifyCode == BN_CLICKED && id == IDC_PROGRAM_FOLDER_BROWSE) {
        OnBrowseFolder();
        return true;
    }
    return CDialog::OnCommand(id, notifyCode, control);
}

void CExternalProgramDlg::OnBrowseProgram()
{
    FileDialogRequest request;
    request.Kind = FileDialogKind::Open;
    request.DefaultExtension = L"exe";
    std::wstring path;
    // Owned by this dialog: the main window is disabled while this dialog is open.
    if (ChooseFilePath(m_hWnd, request, path)) {
        SetItemText(IDC_PROGRAM_PATH, path);
    }
}

void CExternalProgramDlg::OnBrowseFolder()
{
    CBrowseFolderDlg browser(m_hWnd);
    // The folder is put in the edit only when browsing succeeds; cancelling leaves the field as it
    // was.
    if (browser.Browse(L"", nullptr, nullptr)) SetItemText(IDC_PROGRAM_FOLDER, browser.GetFolderPath());
}

void CExternalProgramDlg::OnOK()
{
    // A program needs its title and its command line; without them OK does nothing.
    if (GetItemText(IDC_PROGRAM_TITLE).empty() || GetItemText(IDC_PROGRAM_PATH).empty()) return;
    CDialog::OnOK();
}
