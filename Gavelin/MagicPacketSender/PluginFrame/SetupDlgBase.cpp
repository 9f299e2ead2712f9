#include "SetupDlgBase.h"

#include "base/ResourceString.h"

#include <vector>

CSetupDlgBase::CSetupDlgBase(HWND owner, HMODULE module, UINT dialogId)
    : m_owner(owner), m_module(module), m_dialogId(dialogId)
{
}

CSetupDlgBase::~CSetupDlgBase() = default;

INT_PTR CSetupDlgBase::DoModal()
{
    return DialogBoxParamW(m_module, MAKEINTRESOURCEW(m_dialogId), m_owner, StaticDialogProc,
                           reinterpret_cast<LPARAM>(this));
}

BOOL CSetupDlgBase::OnInitDialog()
{
    return TRUE;
}

void CSetupDlgBase::OnOK()
{
    EndDialog(IDOK);
}

void CSetupDlgBase::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CSetupDlgBase::OnCommand(UINT id, HWND, UINT)
{
    switch (id) {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CSetupDlgBase::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
    default:
        return 0;
    }
}

INT_PTR CALLBACK CSetupDlgBase::StaticDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) SetPropW(window, kPointerProperty, reinterpret_cast<HANDLE>(lParam));
    auto* dialog = static_cast<CSetupDlgBase*>(GetPropW(window, kPointerProperty));
    INT_PTR result = 0;
    if (dialog) {
        dialog->m_hWnd = window;
        try {
            result = dialog->DialogProc(message, wParam, lParam);
        } catch (...) {
            // Unwinding through the dialog manager would end the host; give the dialog up instead, so that the
            // export reports the failure and the caller's options stay as they were.
            ::EndDialog(window, -1);
            result = 0;
        }
    }
    if (message == WM_DESTROY) RemovePropW(window, kPointerProperty);
    return result;
}

void CSetupDlgBase::EndDialog(INT_PTR result)
{
    ::EndDialog(m_hWnd, result);
}

HWND CSetupDlgBase::GetItem(int id) const
{
    return GetDlgItem(m_hWnd, id);
}

std::wstring CSetupDlgBase::GetItemText(int id) const
{
    HWND item = GetItem(id);
    if (!item) return std::wstring();
    std::vector<wchar_t> buffer(GetWindowTextLengthW(item) + 1);
    int n = GetWindowTextW(item, buffer.data(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data(), n > 0 ? n : 0);
}

void CSetupDlgBase::SetItemText(int id, const std::wstring& text)
{
    SetDlgItemTextW(m_hWnd, id, text.c_str());
}

bool CSetupDlgBase::IsItemChecked(int id) const
{
    return IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
}

void CSetupDlgBase::CheckItem(int id, bool checked)
{
    CheckDlgButton(m_hWnd, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void CSetupDlgBase::EnableItem(int id, bool enabled)
{
    EnableWindow(GetItem(id), enabled ? TRUE : FALSE);
}

void CSetupDlgBase::LimitItemText(int id, UINT characters)
{
    SendDlgItemMessageW(m_hWnd, id, EM_LIMITTEXT, characters, 0);
}

void CSetupDlgBase::SetTitleFromString(UINT id)
{
    SetWindowTextW(m_hWnd, LoadModuleString(m_module, id).c_str());
}

void CSetupDlgBase::ShowWarning(const std::wstring& text)
{
    std::vector<wchar_t> title(GetWindowTextLengthW(m_hWnd) + 1);
    GetWindowTextW(m_hWnd, title.data(), static_cast<int>(title.size()));
    MessageBoxW(m_hWnd, text.c_str(), title.data(), MB_OK | MB_ICONWARNING);
}
