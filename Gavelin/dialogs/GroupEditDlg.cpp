/*
 * Shows a group's name without letting it change and edits its comment, up to 64 characters,
 * through fields bound to the caller's group, which must not be null.
 */
#include "GroupEditDlg.h"

#include "DialogIcon.h"
#include "res/Resource.h"

CGroupEditDlg::CGroupEditDlg(CGroup* group, HWND parent) : CDialog(IDD_GROUP_EDIT, parent)
{
    BindFields(Fields(), *group);
}

FieldTable<CGroup> CGroupEditDlg::Fields()
{
    return {
        TextField(IDC_GROUP_NAME, &CGroup::GroupName).ShowOnly(),
        TextField(IDC_COMMENT, &CGroup::Comment).Limit(64),
    };
}

BOOL CGroupEditDlg::OnInitDialog()
{
    m_icon = SetDialogIcon(m_hWnd, IDC_GROUP_ICON, IDI_GROUP);
    return CDialog::OnInitDialog();
}
