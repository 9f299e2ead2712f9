#pragma once
#include <windows.h>

#include "ui/Dialog.h"

#include <string>

// The base of every plug-in setup dialog: one object per modal dialog, on the caller's stack, on the program's one
// dialog layer (modal loop, owner rule, fault handling). The names below are the plug-ins' interface and stay as they
// are.
class CSetupDlgBase : public CDialog {
public:
    CSetupDlgBase(HWND owner, HMODULE module, UINT dialogId);
    ~CSetupDlgBase() override;

    // The dialog's result: 1 confirmed, 2 cancelled, -1 (or 0) when it could not be shown.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // Ids 1 (OK) and 2 (Cancel) are handled and answer TRUE; any other id answers FALSE.
    virtual BOOL OnCommand(UINT id, HWND control, UINT notifyCode);
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The dialog procedure of the layer; messages before WM_INITDIALOG answer 0.
    static INT_PTR CALLBACK StaticDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Kept for the plug-ins that name it: dialogs find their object through the window layer's table, so no window
    // carries this property.
    static constexpr const wchar_t* kPointerProperty = L"DIALOG_POINTER_PROP";

    HWND m_owner = nullptr;
    UINT m_dialogId = 0;

protected:
    using CDialog::CheckItem;
    using CDialog::GetItem;
    using CDialog::GetItemText;
    using CDialog::LimitItemText;
    using CDialog::SetItemText;
    void EndDialog(INT_PTR result) { CDialog::EndDialog(result); }
    bool IsItemChecked(int id) const { return CDialog::IsItemChecked(id); }
    void CheckItem(int id, bool checked) { CDialog::CheckItem(id, checked ? 1 : 0); }
    void EnableItem(int id, bool enabled) { CDialog::EnableItem(id, enabled); }
    // The dialog's title from the plug-in's string table.
    void SetTitleFromString(UINT id);
    // A warning box owned by the dialog, titled like the dialog.
    void ShowWarning(const std::wstring& text);

private:
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;
};
