/*
 * Folder picker: the tree-select dialog with the folder template, the folder node mask and the
 * folder-choice test.
 */
#include "GavelinFolderSelectDlg.h"

#include "TreeSelectRules.h"
#include "res/Resource.h"

CGavelinFolderSelectDlg::CGavelinFolderSelectDlg(ITreeDataSource* source, HWND parent)
    : CTreeSelectDlg(IDD_FOLDER_SELECT, FolderSelectNodeMask, IsFolderChoiceKind, source, parent)
{
}
