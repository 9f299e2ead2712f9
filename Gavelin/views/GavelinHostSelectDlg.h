#pragma once
#include "TreeSelectDlg.h"

// Picks one host from the folder tree with each folder's hosts: the host asset page links another host's asset record.
class CGavelinHostSelectDlg : public CTreeSelectDlg {
public:
    explicit CGavelinHostSelectDlg(ITreeDataSource* source, HWND parent = nullptr);
};
