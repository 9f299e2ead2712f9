#include "FolderEditDlg.h"

#include "DialogIcon.h"
#include "res/Resource.h"
#include "base/ResourceString.h"

CFolderEditDlg::CFolderEditDlg(int mode, HWND parent) : CDialog(IDD_FOLDER_EDIT, parent), m_mode(mode) {}

BOOL CFolderEditDlg::OnInitDialog()
{
    m_icon = SetDialogIcon(m_hWnd, IDC_FOLDER_ICON, IDI_FOLDER);
    bool editing = m_mode == FolderProperties;
    SetWindowTextW(m_hWnd, LoadResourceString(editing ? IDS_FOLDER_PROPERTIES : IDS_CREATE_FOLDER).c_str());
    if (editing) SetItemText(IDC_FOLDER_NAME, m_folderName);
    return TRUE;
}

void CFolderEditDlg::OnOK()
{
    std::wstring name = GetItemText(IDC_FOLDER_NAME);
    if (name.empty()) {
        ShowMessage(IDS_NO_FOLDER_NAME, MB_OK);
        SetFocus(GetItem(IDC_FOLDER_NAME));
        return;
    }
    m_folderName = name;
    EndDialog(IDOK);
}
