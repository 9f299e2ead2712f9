/*
 * Asks for a command line in an editable combo box whose list is the settings' history of earlier
 * lines. OnInitDialog fills the list from the settings. OK trims the typed text, moves it to the
 * top of the list and saves at most kHistoryLength entries back, most recent first.
 */
#include "CreateProcessDlg.h"

#include "res/Resource.h"

#include <cwctype>
#include <vector>

namespace {

// Strips leading and trailing characters for which iswspace is true; all-blank text becomes empty.
std::wstring TrimBlanks(const std::wstring& text)
{
    size_t first = 0, last = text.size();
    while (first < last && std::iswspace(text[first])) ++first;
    while (last > first && std::iswspace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::wstring ComboItemText(HWND combo, int index)
{
    LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
    // CB_GETLBTEXTLEN answers CB_ERR (-1) for a bad index, which gives an empty string.
    if (length < 0) return std::wstring();
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    LRESULT n = SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(buffer.data()));
    return n < 0 ? std::wstring() : std::wstring(buffer.data(), static_cast<size_t>(n));
}

}  // namespace

CCreateProcessDlg::CCreateProcessDlg(CAppConfig& settings, HWND parent)
    : CDialog(IDD_CREATE_PROCESS, parent), m_settings(settings)
{
    BindFields(Fields(), m_commandLine);
}

FieldTable<std::wstring> CCreateProcessDlg::Fields()
{
    return {TextField<std::wstring>(
        IDC_COMMAND_LINE, [](const std::wstring& line) { return line; },
        [](std::wstring& line, const std::wstring& text) { line = TrimBlanks(text); })};
}

BOOL CCreateProcessDlg::OnInitDialog()
{
    std::vector<std::wstring> history;
    m_settings.GetCreateProcessMRU(history);
    for (const std::wstring& line : history) AddComboItem(IDC_COMMAND_LINE, line);
    // The command line starts empty; it is read back only after OK.
    m_commandLine.clear();
    return CDialog::OnInitDialog();
}

bool CCreateProcessDlg::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    if (id == IDC_COMMAND_LINE) {
        if (notifyCode == CBN_EDITCHANGE) {
            // OK is enabled while the edit part holds text, or after a list entry is chosen.
            EnableItem(IDOK, !GetItemText(IDC_COMMAND_LINE).empty());
        } else if (notifyCode == CBN_SELCHANGE) {
            EnableItem(IDOK, GetComboSelection(IDC_COMMAND_LINE) >= 0);
        }
        return true;
    }
    return CDialog::OnCommand(id, notifyCode, control);
}

void CCreateProcessDlg::OnOK()
{
    if (!StoreFields()) return;
    HWND combo = GetItem(IDC_COMMAND_LINE);
    // Most recent first: an existing exact match (compared without case) is removed before the
    // line is inserted at index 0; with history a, b, c, running b leaves b, a, c.
    LRESULT found = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(m_commandLine.c_str()));
    if (found != CB_ERR) SendMessageW(combo, CB_DELETESTRING, found, 0);
    SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(m_commandLine.c_str()));

    std::vector<std::wstring> history;
    int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    // Only the first kHistoryLength (11) entries are saved, so the oldest drop off.
    for (int i = 0; i < count && i < kHistoryLength; ++i) history.push_back(ComboItemText(combo, i));
    m_settings.SetCreateProcessMRU(history);
    EndDialog(IDOK);
}
