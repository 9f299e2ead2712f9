#pragma once
#include <windows.h>

#include <commctrl.h>

#include "Dialog.h"

#include <string>
#include <vector>

// Missing from mingw's headers.
#ifndef PSH_AEROWIZARD
#define PSH_AEROWIZARD 0x00004000
#endif
#ifndef PSWIZB_CANCEL
#define PSWIZB_CANCEL 0x00000010
#endif
#ifndef PSM_ENABLEWIZBUTTONS
#define PSM_ENABLEWIZBUTTONS (WM_USER + 139)
#endif

// A page of a property sheet or wizard: a dialog whose buttons belong to the sheet. Its bound fields (CDialog's
// BindFields) are loaded when the page is first shown, checked when the user leaves it, stored when the sheet is
// applied, and a user's change of one of them marks the page modified.
class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId, HMODULE module = nullptr);

    // PSN_SETACTIVE: FALSE keeps the page from showing.
    virtual BOOL OnSetActive();
    // PSN_KILLACTIVE: FALSE keeps the user on the page. The base checks the bound fields.
    virtual BOOL OnKillActive();
    // PSN_APPLY (OK): FALSE keeps the sheet open and brings it to this page. The base stores the bound fields.
    virtual BOOL OnApply();
    virtual void OnReset();
    // PSN_QUERYCANCEL: FALSE keeps the sheet or wizard open.
    virtual BOOL OnQueryCancel();
    // Wizard buttons: 0 goes on, -1 stays, a template id goes to that page.
    virtual LRESULT OnWizardNext();
    virtual LRESULT OnWizardBack();
    // FALSE keeps the wizard open.
    virtual BOOL OnWizardFinish();

    bool OnNotify(NMHDR& header, LRESULT& result) override;
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Tells the sheet that the page has changes (enables Apply).
    void SetModified(bool changed = true);
    bool IsModified() const { return m_modified; }
    HWND GetSheet() const { return GetParent(m_hWnd); }

    // The wizard's header over this page (string ids; 0 for none). Before the sheet is created.
    void SetHeader(UINT titleId, UINT subtitleId = 0);
    bool HasHeader() const { return m_headerTitleId != 0 || m_headerSubtitleId != 0; }

    // Wizard buttons, from the page on show: which of Back, Next and Finish the wizard offers (PSWIZB_ flags).
    void SetWizardButtons(DWORD flags);
    // Enables (those of `enabled`) or disables the wizard's buttons named in `buttons` (PSWIZB_BACK, _NEXT, _FINISH,
    // _CANCEL), leaving the others as they are.
    void EnableWizardButtons(DWORD buttons, DWORD enabled);
    // Nothing is left to cancel: the sheet's OK becomes a close button and Cancel is disabled; a wizard, which has no
    // OK button, shows its Cancel button with the text of closeTextId instead (when one is given).
    void CancelToClose(UINT closeTextId = 0);
    void PressButton(int button);

    // The page as the sheet builds it; the template is kept here when the sheet gives the page another font.
    PROPSHEETPAGEW BuildPage(const std::wstring& faceName, WORD pointSize);

private:
    static INT_PTR CALLBACK PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::vector<BYTE> m_template;
    UINT m_headerTitleId = 0;
    UINT m_headerSubtitleId = 0;
    std::wstring m_headerTitle;
    std::wstring m_headerSubtitle;
    bool m_modified = false;
};

// The window property a sheet of ours carries while it is open: the string id of its caption (its pages carry their
// template ids as every dialog does). End-to-end drivers in another process find sheets by it.
constexpr const wchar_t* kSheetCaptionProperty = L"Gavelin.SheetCaption";

// A property sheet or wizard on PropertySheetW. With a face name and size, the sheet and every page show that font
// (the callers pass the font of their first page's template) instead of the one each template names.
class CPropertySheet : public CWindow, public CMessageFilter {
public:
    CPropertySheet(UINT captionId, HWND parent, const std::wstring& faceName = L"", WORD pointSize = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    // A wizard (Back, Next, Finish) instead of tabs; the pages' headers (CPropertyPage::SetHeader) show above them.
    void SetWizardMode() { m_flags |= PSH_WIZARD; }

    // Runs the sheet in our modal loop (the application's filters keep working); IDOK when it closed with OK or
    // Finish, IDCANCEL otherwise, -1 when it could not be created.
    INT_PTR DoModal();
    // A modeless sheet for tests and callers that pump themselves; FALSE when it could not be created.
    bool Create();
    // Whether the modeless sheet has ended (OK, Cancel, Finish): the caller then destroys it.
    bool IsEnded() const;
    INT_PTR GetResult() const { return m_result; }

    bool PreTranslateMessage(MSG& message) override;

    UINT m_captionId;
    HWND m_parent;
    std::wstring m_faceName;
    WORD m_pointSize;

private:
    HWND CreateSheet(HWND owner);
    void DestroySheet();
    static int CALLBACK SheetCallback(HWND window, UINT message, LPARAM lParam);

    // The control reads the caption while it creates the sheet.
    std::wstring m_caption;
    std::vector<CPropertyPage*> m_pages;
    std::vector<PROPSHEETPAGEW> m_built;
    DWORD m_flags = 0;
    INT_PTR m_result = -1;
    bool m_filterAdded = false;
};
