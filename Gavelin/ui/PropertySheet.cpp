#include "PropertySheet.h"

#include "DialogTemplate.h"
#include "GuiApp.h"
#include "base/ResourceString.h"

#include <cstring>

namespace {

// The font the next sheet of this thread is created with; the sheet callback has no data of its own to carry it.
struct SheetFont {
    std::wstring faceName;
    WORD pointSize = 0;
};
thread_local SheetFont t_sheetFont;

}  // namespace

CPropertyPage::CPropertyPage(UINT templateId, HMODULE module) : CDialog(templateId, nullptr, module) {}

BOOL CPropertyPage::OnSetActive()
{
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    return TRUE;
}

BOOL CPropertyPage::OnApply()
{
    return TRUE;
}

void CPropertyPage::OnReset() {}

LRESULT CPropertyPage::OnWizardNext()
{
    return 0;
}

LRESULT CPropertyPage::OnWizardBack()
{
    return 0;
}

BOOL CPropertyPage::OnWizardFinish()
{
    return TRUE;
}

void CPropertyPage::SetModified(bool changed)
{
    SendMessageW(GetSheet(), changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

bool CPropertyPage::OnNotify(NMHDR& header, LRESULT& result)
{
    switch (header.code) {
    case PSN_SETACTIVE:
        result = OnSetActive() ? 0 : -1;
        return true;
    case PSN_KILLACTIVE:
        result = OnKillActive() ? FALSE : TRUE;
        return true;
    case PSN_APPLY:
        result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        return true;
    case PSN_RESET:
        OnReset();
        result = 0;
        return true;
    case PSN_WIZNEXT:
        result = OnWizardNext();
        return true;
    case PSN_WIZBACK:
        result = OnWizardBack();
        return true;
    case PSN_WIZFINISH:
        result = OnWizardFinish() ? FALSE : TRUE;
        return true;
    default:
        return false;
    }
}

PROPSHEETPAGEW CPropertyPage::BuildPage(const std::wstring& faceName, WORD pointSize)
{
    PROPSHEETPAGEW page = {sizeof(page)};
    page.hInstance = m_module;
    page.pfnDlgProc = PageDialogProc;
    page.lParam = reinterpret_cast<LPARAM>(this);
    m_template.clear();
    if (!faceName.empty() && pointSize != 0) {
        std::vector<BYTE> original = LoadDialogTemplate(m_module, m_templateId);
        m_template = SetDialogTemplateFont(original.data(), original.size(), faceName, pointSize);
    }
    if (m_template.empty()) {
        page.pszTemplate = MAKEINTRESOURCEW(m_templateId);
    } else {
        page.dwFlags |= PSP_DLGINDIRECT;
        page.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(m_template.data());
    }
    return page;
}

INT_PTR CALLBACK CPropertyPage::PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A page's WM_INITDIALOG carries the page record; the object is in its lParam.
    if (message == WM_INITDIALOG) lParam = reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam;
    return StaticDialogProc(window, message, wParam, lParam);
}

CPropertySheet::CPropertySheet(UINT captionId, HWND parent, const std::wstring& faceName, WORD pointSize)
    : m_captionId(captionId), m_parent(parent), m_faceName(faceName), m_pointSize(pointSize)
{
}

CPropertySheet::~CPropertySheet()
{
    if (m_filterAdded) CMessageLoop::ForThread().RemoveFilter(this);
    // The pages go with the sheet: before their objects do.
    DestroySheet();
}

void CPropertySheet::DestroySheet()
{
    HWND window = m_hWnd;
    m_hWnd = nullptr;
    if (!window || !IsWindow(window)) return;
    RemovePropW(window, kSheetCaptionProperty);
    ::DestroyWindow(window);
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    m_pages.push_back(page);
}

int CALLBACK CPropertySheet::SheetCallback(HWND, UINT message, LPARAM lParam)
{
    if (message != PSCB_PRECREATE || t_sheetFont.faceName.empty() || t_sheetFont.pointSize == 0 || !lParam) return 0;
    // The sheet's own template lies in a buffer of the control's whose size we are not told: it is rewritten in place
    // only when the new font takes no more room than the old one.
    auto* data = reinterpret_cast<BYTE*>(lParam);
    DialogTemplateInfo info;
    if (!ReadDialogTemplate(data, 0x10000, info) || !info.hasFont) return 0;
    if (t_sheetFont.faceName.size() > info.faceName.size()) return 0;
    std::vector<BYTE> rewritten = SetDialogTemplateFont(data, info.totalSize, t_sheetFont.faceName,
                                                        t_sheetFont.pointSize);
    // A face name no longer than the old one never makes the template longer.
    if (!rewritten.empty() && rewritten.size() <= info.totalSize) std::memcpy(data, rewritten.data(), rewritten.size());
    return 0;
}

HWND CPropertySheet::CreateSheet(HWND owner)
{
    m_built.clear();
    for (CPropertyPage* page : m_pages) m_built.push_back(page->BuildPage(m_faceName, m_pointSize));
    static std::wstring caption;
    caption = LoadResourceString(m_captionId);
    PROPSHEETHEADERW header = {sizeof(header)};
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_USECALLBACK | PSH_NOAPPLYNOW | m_flags;
    header.hwndParent = owner;
    header.hInstance = GetModuleHandleW(nullptr);
    header.pszCaption = caption.c_str();
    header.nPages = static_cast<UINT>(m_built.size());
    header.ppsp = m_built.data();
    header.pfnCallback = SheetCallback;
    t_sheetFont = {m_faceName, m_pointSize};
    INT_PTR created = PropertySheetW(&header);
    t_sheetFont = {};
    if (created <= 0) return nullptr;
    m_hWnd = reinterpret_cast<HWND>(created);
    SetPropW(m_hWnd, kSheetCaptionProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(m_captionId)));
    return m_hWnd;
}

bool CPropertySheet::Create()
{
    if (m_hWnd) return false;
    if (!CreateSheet(GetDialogOwner(m_parent))) return false;
    CMessageLoop::ForThread().AddFilter(this);
    m_filterAdded = true;
    return true;
}

bool CPropertySheet::IsEnded() const
{
    // A modeless sheet has no current page once OK, Cancel or Finish ended it.
    return !m_hWnd || !IsWindow(m_hWnd) || SendMessageW(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0) == 0;
}

INT_PTR CPropertySheet::DoModal()
{
    HWND owner = GetDialogOwner(m_parent);
    if (m_hWnd || !CreateSheet(owner)) return -1;
    bool disabledOwner = owner && IsWindowEnabled(owner) && EnableWindow(owner, FALSE) == FALSE;
    CMessageLoop::ForThread().AddFilter(this);
    m_filterAdded = true;
    CMessageLoop::ForThread().RunUntil([this] { return IsEnded(); });
    CMessageLoop::ForThread().RemoveFilter(this);
    m_filterAdded = false;
    // comctl32 tells how the sheet ended: a positive result for OK and Finish.
    LRESULT ended = m_hWnd && IsWindow(m_hWnd) ? SendMessageW(m_hWnd, PSM_GETRESULT, 0, 0) : 0;
    m_result = ended > 0 ? IDOK : IDCANCEL;
    if (disabledOwner) EnableWindow(owner, TRUE);
    if (owner && GetActiveWindow() == m_hWnd) SetActiveWindow(owner);
    DestroySheet();
    return m_result;
}

bool CPropertySheet::PreTranslateMessage(MSG& message)
{
    if (!m_hWnd || !IsWindow(m_hWnd)) return false;
    if (message.hwnd != m_hWnd && !IsChild(m_hWnd, message.hwnd)) return false;
    return SendMessageW(m_hWnd, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&message)) != 0;
}
