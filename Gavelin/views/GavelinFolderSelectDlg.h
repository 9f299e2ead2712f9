#pragma once
#include "TreeSelectDlg.h"

// Picks one folder, or the folders root for the top level: the move-folder and move-hosts-to-folder commands.
class CGavelinFolderSelectDlg : public CTreeSelectDlg {
public:
    explicit CGavelinFolderSelectDlg(ITreeDataSource* source, HWND parent = nullptr);
};
