/*
 * Host picker: the tree-select dialog with the host template, node mask and choice test.
 */
#include "GavelinHostSelectDlg.h"

#include "TreeSelectRules.h"
#include "res/Resource.h"

CGavelinHostSelectDlg::CGavelinHostSelectDlg(ITreeDataSource* source, HWND parent)
    : CTreeSelectDlg(IDD_HOST_SELECT, HostSelectNodeMask, IsHostChoiceKind, source, parent)
{
}
