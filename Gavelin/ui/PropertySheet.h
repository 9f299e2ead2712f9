#pragma once
#include <windows.h>

#include <commctrl.h>

#include "Dialog.h"

#include <string>
#include <vector>

// A page of a property sheet or wizard: a dialog whose buttons belong to the sheet.
class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId, HMODULE module = nullptr);

    // PSN_SETACTIVE: FALSE keeps the page from showing.
    virtual BOOL OnSetActive();
    // PSN_KILLACTIVE: FALSE keeps the user on the page (an input check failed).
    virtual BOOL OnKillActive();
    // PSN_APPLY: FALSE keeps the sheet open on this page.
    virtual BOOL OnApply();
    virtual void OnReset();
    // Wizard buttons: 0 goes on, -1 stays, a template id goes to that page.
    virtual LRESULT OnWizardNext();
    virtual LRESULT OnWizardBack();
    // FALSE keeps the wizard open.
    virtual BOOL OnWizardFinish();

    bool OnNotify(NMHDR& header, LRESULT& result) override;
    // Tells the sheet that the page has changes (enables Apply).
    void SetModified(bool changed = true);
    HWND GetSheet() const { return GetParent(m_hWnd); }

    // The page as the sheet builds it; the template is kept here when the sheet gives the page another font.
    PROPSHEETPAGEW BuildPage(const std::wstring& faceName, WORD pointSize);

private:
    static INT_PTR CALLBACK PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::vector<BYTE> m_template;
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

    std::vector<CPropertyPage*> m_pages;
    std::vector<PROPSHEETPAGEW> m_built;
    DWORD m_flags = 0;
    INT_PTR m_result = -1;
    bool m_filterAdded = false;
};
