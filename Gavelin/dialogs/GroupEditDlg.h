#pragma once
#include "ui/Dialog.h"
#include "ui/ScopedGdi.h"
#include "model/Group.h"

// The comment of a group; the name is shown, not changed.
class CGroupEditDlg : public CDialog {
public:
    explicit CGroupEditDlg(CGroup* group, HWND parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CGroup* m_group;
    ScopedIcon m_icon;
};
