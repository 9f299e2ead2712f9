#include "GavelinGroupSelectDlg.h"

#include "res/Resource.h"

CGavelinGroupSelectDlg::CGavelinGroupSelectDlg(CGavelinDB* store, HWND parent)
    : CDialog(IDD_GROUP_SELECT, parent), m_store(store)
{
}

BOOL CGavelinGroupSelectDlg::OnInitDialog()
{
    m_groups.Attach(GetItem(IDC_GROUP_LIST));
    // A store that cannot be read leaves the list empty; the user can still cancel.
    m_groups.FillGroups(m_store);
    m_groups.SetGroupFlag(m_groupMask);
    return CDialog::OnInitDialog();
}

void CGavelinGroupSelectDlg::OnOK()
{
    m_groupMask = m_groups.GetGroupFlag();
    CDialog::OnOK();
}
