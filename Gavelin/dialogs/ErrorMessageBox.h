#pragma once
#include "ui/Dialog.h"
#include "ui/ScopedGdi.h"

#include <string>

// The one window in which the GUI reports a failure: the message of a string id and, behind a details button, the
// message number and the result code with its text.
class CErrorMessageBox : public CDialog {
public:
    // messageText: the message as shown, when the string of the id needs filling in (empty: the string itself).
    CErrorMessageBox(UINT messageId, HRESULT hr, HWND parent, std::wstring messageText = std::wstring());

    // "[MSG%05d] <text>", and for a failure code the code line built from codeFormat (string 2055: "%08X" takes the
    // code, "%s" the result text in parentheses, or nothing when that text is empty). The result text is cut at its
    // first line break.
    static std::wstring BuildDetailText(UINT messageId, const std::wstring& messageText, HRESULT hr,
                                        const std::wstring& codeFormat, const std::wstring& resultText);

    bool IsExpanded() const { return m_expanded; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;

private:
    void ToggleDetails();

    UINT m_messageId;
    HRESULT m_hr;
    std::wstring m_messageText;
    RECT m_separatorRect = {};
    RECT m_windowRect = {};
    bool m_expanded = false;
    ScopedIcon m_icon;
};

// Shows the error box for a failure and answers its result; parent null: the main window's last active popup.
INT_PTR ShowErrorMessage(HWND parent, UINT messageId, HRESULT hr);
// The same with the message's text filled in by the caller.
INT_PTR ShowErrorMessage(HWND parent, UINT messageId, HRESULT hr, const std::wstring& messageText);
