#pragma once
#include <windows.h>

#include <string>

// The base of every plug-in setup dialog: one object per modal dialog, on the caller's stack. The frame's dialog
// procedure finds the object through a window property and hands every message to DialogProc.
class CSetupDlgBase {
public:
    CSetupDlgBase(HWND owner, HMODULE module, UINT dialogId);
    virtual ~CSetupDlgBase();
    CSetupDlgBase(const CSetupDlgBase&) = delete;
    CSetupDlgBase& operator=(const CSetupDlgBase&) = delete;

    // The dialog's result: 1 confirmed, 2 cancelled, -1 (or 0) when it could not be shown.
    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Ids 1 (OK) and 2 (Cancel) are handled and answer TRUE; any other id answers FALSE.
    virtual BOOL OnCommand(UINT id, HWND control, UINT notifyCode);
    virtual INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam);

    static INT_PTR CALLBACK StaticDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // The property under which the dialog window keeps its object.
    static constexpr const wchar_t* kPointerProperty = L"DIALOG_POINTER_PROP";

    HWND m_hWnd = nullptr;
    HWND m_owner = nullptr;
    HMODULE m_module = nullptr;
    UINT m_dialogId = 0;

protected:
    void EndDialog(INT_PTR result);
    HWND GetItem(int id) const;
    std::wstring GetItemText(int id) const;
    void SetItemText(int id, const std::wstring& text);
    bool IsItemChecked(int id) const;
    void CheckItem(int id, bool checked);
    void EnableItem(int id, bool enabled);
    void LimitItemText(int id, UINT characters);
    // The dialog's title from the plug-in's string table.
    void SetTitleFromString(UINT id);
    // A warning box owned by the dialog, titled like the dialog.
    void ShowWarning(const std::wstring& text);
};
