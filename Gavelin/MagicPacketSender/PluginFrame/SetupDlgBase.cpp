#include "SetupDlgBase.h"

#include "base/ResourceString.h"
#include "ui/MessageBoxSeam.h"

#include <vector>

CSetupDlgBase::CSetupDlgBase(HWND owner, HMODULE module, UINT dialogId)
    : CDialog(dialogId, owner, module), m_owner(owner), m_dialogId(dialogId)
{
}

CSetupDlgBase::~CSetupDlgBase() = default;

INT_PTR CSetupDlgBase::DoModal()
{
    m_parent = m_owner;
    m_templateId = m_dialogId;
    return CDialog::DoModal();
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

bool CSetupDlgBase::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    return OnCommand(id, control, notifyCode) != FALSE;
}

INT_PTR CSetupDlgBase::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CDialog::DialogProc(message, wParam, lParam);
}

INT_PTR CALLBACK CSetupDlgBase::StaticDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CDialog::StaticDialogProc(window, message, wParam, lParam);
}

void CSetupDlgBase::SetTitleFromString(UINT id)
{
    SetWindowTextW(m_hWnd, LoadModuleString(m_module, id).c_str());
}

void CSetupDlgBase::ShowWarning(const std::wstring& text)
{
    std::vector<wchar_t> title(GetWindowTextLengthW(m_hWnd) + 1);
    GetWindowTextW(m_hWnd, title.data(), static_cast<int>(title.size()));
    ShowMessageBox(m_hWnd, text, title.data(), MB_OK | MB_ICONWARNING);
}
