#pragma once
#include "ui/Dialog.h"
#include "ui/ScopedGdi.h"

#include <string>

// The name of a new folder (mode 0) or of an existing one (mode 1).
class CFolderEditDlg : public CDialog {
public:
    enum Mode { CreateFolder = 0, FolderProperties = 1 };
    explicit CFolderEditDlg(int mode, HWND parent = nullptr);

    // In (the folder's name, or one typed before that the store refused) and out; taken untrimmed.
    std::wstring m_folderName;
    std::wstring GetFolderPath() const { return m_folderName; }

    // The name, which must not be empty.
    static FieldTable<std::wstring> Fields();

protected:
    BOOL OnInitDialog() override;

private:
    int m_mode;
    ScopedIcon m_icon;
};
