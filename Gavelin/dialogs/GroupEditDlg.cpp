#include "GroupEditDlg.h"

#include "DialogIcon.h"
#include "res/Resource.h"

CGroupEditDlg::CGroupEditDlg(CGroup* group, HWND parent) : CDialog(IDD_GROUP_EDIT, parent), m_group(group) {}

BOOL CGroupEditDlg::OnInitDialog()
{
    m_icon = SetDialogIcon(m_hWnd, IDC_GROUP_ICON, IDI_GROUP);
    LimitItemText(IDC_COMMENT, 64);
    SetItemText(IDC_GROUP_NAME, m_group->GroupName);
    SetItemText(IDC_COMMENT, m_group->Comment);
    return TRUE;
}

void CGroupEditDlg::OnOK()
{
    m_group->Comment = GetItemText(IDC_COMMENT);
    EndDialog(IDOK);
}
