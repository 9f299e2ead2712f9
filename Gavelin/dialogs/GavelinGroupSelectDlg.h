#pragma once
#include "GavelinGroupListBox.h"
#include "ui/Dialog.h"

class CGavelinDB;

// Picks a set of groups: the caller sets m_groupMask before DoModal and reads it after IDOK.
class CGavelinGroupSelectDlg : public CDialog {
public:
    explicit CGavelinGroupSelectDlg(CGavelinDB* store, HWND parent = nullptr);

    DWORD m_groupMask = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CGavelinDB* m_store;
    CGavelinGroupListBox m_groups;
};
