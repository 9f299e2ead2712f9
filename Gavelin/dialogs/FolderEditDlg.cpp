#include "FolderEditDlg.h"

#include "DialogIcon.h"
#include "res/Resource.h"
#include "base/ResourceString.h"

CFolderEditDlg::CFolderEditDlg(int mode, HWND parent) : CDialog(IDD_FOLDER_EDIT, parent), m_mode(mode)
{
    BindFields(Fields(), m_folderName);
}

FieldTable<std::wstring> CFolderEditDlg::Fields()
{
    return {TextField(IDC_FOLDER_NAME).Check(HasText, IDS_NO_FOLDER_NAME)};
}

BOOL CFolderEditDlg::OnInitDialog()
{
    m_icon = SetDialogIcon(m_hWnd, IDC_FOLDER_ICON, IDI_FOLDER);
    bool editing = m_mode == FolderProperties;
    SetWindowTextW(m_hWnd, LoadResourceString(editing ? IDS_FOLDER_PROPERTIES : IDS_CREATE_FOLDER).c_str());
    // The edit starts with the caller's name: the folder's own, or, for a new folder, empty unless the dialog opens
    // again on a name the store refused. The name is read back only after OK.
    return CDialog::OnInitDialog();
}
