#pragma once
#include "ui/Dialog.h"
#include "ui/ScopedGdi.h"
#include "model/Group.h"

// The comment of a group; the name is shown, not changed.
class CGroupEditDlg : public CDialog {
public:
    explicit CGroupEditDlg(CGroup* group, HWND parent = nullptr);

    static FieldTable<CGroup> Fields();

protected:
    BOOL OnInitDialog() override;

private:
    ScopedIcon m_icon;
};
