/*
 * Shows a failure report: a beep, a scaled hand icon, the message, and a details line holding the
 * message number and, for a failure HRESULT, the code and its result text. The box opens cut off
 * at the separator's top. The details button toggles between that height and the full height
 * recorded in OnInitDialog, swapping the button's arrows each time.
 */
#include "ErrorMessageBox.h"

#include "ui/DpiInfo.h"
#include "ui/GuiApp.h"
#include "ui/OemResources.h"
#include "res/Resource.h"
#include "engine/ActionExecuter.h"
#include "base/ResourceString.h"
#include "base/Text.h"

#include <commctrl.h>

#include <utility>

namespace {

// Fills the code line's pattern. Only "%08X" (the code), "%s" (the text) and "%%" are read: the pattern comes from a
// resource library that may be replaced, so it is never handed to printf.
std::wstring FillCodePattern(const std::wstring& pattern, HRESULT hr, const std::wstring& text)
{
    std::wstring out;
    // Scans one character at a time; a '%' that starts none of the three known forms is copied as
    // is. Example: 'Code %08X %s' with 0x80004005 and '(Unspecified)' gives 'Code 80004005
    // (Unspecified)'.
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != L'%') {
            out += pattern[i];
            continue;
        }
        if (pattern.compare(i, 4, L"%08X") == 0) {
            out += Format(L"%08X", static_cast<unsigned>(hr));
            i += 3;
        } else if (pattern.compare(i, 2, L"%s") == 0) {
            out += text;
            i += 1;
        } else if (pattern.compare(i, 2, L"%%") == 0) {
            out += L'%';
            i += 1;
        } else {
            out += L'%';
        }
    }
    return out;
}

}  // namespace

CErrorMessageBox::CErrorMessageBox(UINT messageId, HRESULT hr, HWND parent, std::wstring messageText)
    : CDialog(IDD_ERROR_MESSAGE, parent), m_messageId(messageId), m_hr(hr), m_messageText(std::move(messageText))
{
}

std::wstring CErrorMessageBox::BuildDetailText(UINT messageId, const std::wstring& messageText, HRESULT hr,
                                               const std::wstring& codeFormat, const std::wstring& resultText)
{
    std::wstring details = Format(L"[MSG%05u] %ls", messageId, messageText.c_str());
    // Non-negative HRESULTs (success codes) get no code line; message id 42 shows as [MSG00042]
    // followed by the text.
    if (hr >= 0) return details;
    // Only the result text's first line is kept; empty text adds no parentheses.
    std::wstring text = resultText.substr(0, resultText.find_first_of(L"\r\n"));
    std::wstring parenthesised = text.empty() ? std::wstring() : L"(" + text + L")";
    return details + FillCodePattern(codeFormat, hr, parenthesised);
}

BOOL CErrorMessageBox::OnInitDialog()
{
    MessageBeep(MB_ICONHAND);
    const DpiInfo& dpi = GetDpiInfo();
    if (HICON icon = LoadScaledIcon(nullptr, IDI_HAND, MulDiv(dpi.DpiX, 32, 96), MulDiv(dpi.DpiY, 32, 96))) {
        // A scaled-down icon is a copy of our own, so it is destroyed with the box.
        m_icon.Reset(icon);
        SendDlgItemMessageW(m_hWnd, IDC_ERROR_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
    SetWindowTextW(m_hWnd, GetAppName().c_str());
    std::wstring message = m_messageText.empty() ? LoadResourceString(m_messageId) : m_messageText;
    SetItemText(IDC_ERROR_MESSAGE, message);
    SetItemText(IDC_ERROR_DETAILS, BuildDetailText(m_messageId, message, m_hr,
                                                   LoadResourceString(IDS_ERROR_CODE_DETAIL), GetResultMessage(m_hr)));

    // Screen rectangles of the separator and the whole window are kept for ToggleDetails; the box
    // is then shrunk so its bottom lies at the separator's top, hiding the details below it.
    GetWindowRect(GetItem(IDC_ERROR_SEPARATOR), &m_separatorRect);
    GetWindowRect(m_hWnd, &m_windowRect);
    SetWindowPos(m_hWnd, nullptr, 0, 0, m_windowRect.right - m_windowRect.left,
                 m_separatorRect.top - m_windowRect.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

bool CErrorMessageBox::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    if (id == IDC_ERROR_DETAILS_BUTTON && notifyCode == BN_CLICKED) {
        ToggleDetails();
        return true;
    }
    return CDialog::OnCommand(id, notifyCode, control);
}

void CErrorMessageBox::ToggleDetails()
{
    std::wstring text = GetItemText(IDC_ERROR_DETAILS_BUTTON);
    const wchar_t* from = m_expanded ? L"<<" : L">>";
    const wchar_t* to = m_expanded ? L">>" : L"<<";
    // Every '<<' or '>>' in the button text is replaced by the other; the search resumes past each
    // two-character replacement.
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + 2)) text.replace(at, 2, to);
    SetItemText(IDC_ERROR_DETAILS_BUTTON, text);
    m_expanded = !m_expanded;
    // Expanded restores the full bottom recorded at init; collapsed cuts at the separator again;
    // width and position stay.
    LONG bottom = m_expanded ? m_windowRect.bottom : m_separatorRect.top;
    SetWindowPos(m_hWnd, nullptr, 0, 0, m_windowRect.right - m_windowRect.left, bottom - m_windowRect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR ShowErrorMessage(HWND parent, UINT messageId, HRESULT hr)
{
    return ShowErrorMessage(parent, messageId, hr, std::wstring());
}

// Runs the box modally and answers DoModal's result; a nonempty messageText replaces the id's
// string.
INT_PTR ShowErrorMessage(HWND parent, UINT messageId, HRESULT hr, const std::wstring& messageText)
{
    CErrorMessageBox box(messageId, hr, parent, messageText);
    return box.DoModal();
}
