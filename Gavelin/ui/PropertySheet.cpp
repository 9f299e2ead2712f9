#include "PropertySheet.h"

#include "DialogTemplate.h"
#include "GuiApp.h"
#include "base/ResourceString.h"

#include <algorithm>
#include <cstring>

namespace {

// The font the next sheet of this thread is created with; the sheet callback has no data of its own to carry it.
struct SheetFont {
    std::wstring faceName;
    WORD pointSize = 0;
};
thread_local SheetFont t_sheetFont;

// The wizard's buttons in comctl32's sheet template.
constexpr int kWizardBackId = 0x3023;
constexpr int kWizardNextId = 0x3024;
constexpr int kWizardFinishId = 0x3025;

}  // namespace

CPropertyPage::CPropertyPage(UINT templateId, HMODULE module) : CDialog(templateId, nullptr, module) {}

BOOL CPropertyPage::OnSetActive()
{
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    return CheckFields();
}

BOOL CPropertyPage::OnApply()
{
    return StoreFields();
}

void CPropertyPage::OnReset() {}

BOOL CPropertyPage::OnQueryCancel()
{
    return TRUE;
}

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
    m_modified = changed;
    SendMessageW(GetSheet(), changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CPropertyPage::SetHeader(UINT titleId, UINT subtitleId)
{
    m_headerTitleId = titleId;
    m_headerSubtitleId = subtitleId;
}

void CPropertyPage::SetWizardButtons(DWORD flags)
{
    SendMessageW(GetSheet(), PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

void CPropertyPage::EnableWizardButtons(DWORD buttons, DWORD enabled)
{
    HWND sheet = GetSheet();
    SendMessageW(sheet, PSM_ENABLEWIZBUTTONS, static_cast<WPARAM>(enabled & buttons), static_cast<LPARAM>(buttons));
    // Wine does not implement that message: the buttons are set directly as well, to the same effect.
    static const struct {
        DWORD flag;
        int id;
    } kButtons[] = {{PSWIZB_BACK, kWizardBackId}, {PSWIZB_NEXT, kWizardNextId}, {PSWIZB_FINISH, kWizardFinishId},
                    {PSWIZB_CANCEL, IDCANCEL}};
    for (const auto& button : kButtons) {
        if (buttons & button.flag) EnableWindow(GetDlgItem(sheet, button.id), (enabled & button.flag) ? TRUE : FALSE);
    }
}

void CPropertyPage::CancelToClose(UINT closeTextId)
{
    HWND sheet = GetSheet();
    SendMessageW(sheet, PSM_CANCELTOCLOSE, 0, 0);
    // A sheet's OK button now reads "Close" and Cancel is disabled. A wizard has no OK button: its Cancel becomes the
    // close button itself, ending the wizard as Cancel does.
    HWND cancel = GetDlgItem(sheet, IDCANCEL);
    if (GetDlgItem(sheet, IDOK) || !cancel || closeTextId == 0) return;
    std::wstring text = LoadResourceString(closeTextId);
    if (text.empty()) return;
    SetWindowTextW(cancel, text.c_str());
    EnableWindow(cancel, TRUE);
}

void CPropertyPage::PressButton(int button)
{
    SendMessageW(GetSheet(), PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
}

INT_PTR CPropertyPage::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsUserFieldChange(message, wParam, lParam)) SetModified(true);
    return CDialog::DialogProc(message, wParam, lParam);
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
        // PSNRET_INVALID: the sheet shows the refusing page, whichever page the user was on.
        result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID;
        return true;
    case PSN_RESET:
        OnReset();
        result = 0;
        return true;
    case PSN_QUERYCANCEL:
        result = OnQueryCancel() ? FALSE : TRUE;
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
    // The control reads the header texts when it shows the page: they live here.
    m_headerTitle = m_headerTitleId ? LoadResourceString(m_headerTitleId) : std::wstring();
    m_headerSubtitle = m_headerSubtitleId ? LoadResourceString(m_headerSubtitleId) : std::wstring();
    if (!m_headerTitle.empty()) {
        page.dwFlags |= PSP_USEHEADERTITLE;
        page.pszHeaderTitle = m_headerTitle.c_str();
    }
    if (!m_headerSubtitle.empty()) {
        page.dwFlags |= PSP_USEHEADERSUBTITLE;
        page.pszHeaderSubTitle = m_headerSubtitle.c_str();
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
    m_caption = LoadResourceString(m_captionId);
    PROPSHEETHEADERW header = {sizeof(header)};
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_USECALLBACK | PSH_NOAPPLYNOW | m_flags;
    // Wine draws the pages' headers only in this style; it ignores the Aero wizard's.
    const bool headers =
        std::any_of(m_pages.begin(), m_pages.end(), [](CPropertyPage* page) { return page->HasHeader(); });
    if ((m_flags & PSH_WIZARD) && headers) header.dwFlags |= PSH_WIZARD97 | PSH_HEADER;
    header.hwndParent = owner;
    header.hInstance = GetModuleHandleW(nullptr);
    header.pszCaption = m_caption.c_str();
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
    if (m_hWnd) return -1;
    HWND owner = GetModalOwner(m_parent);
    // Disabled before the sheet is made: the first page's initialisation runs inside its creation.
    CModalOwnerHold hold(owner);
    if (!CreateSheet(owner)) return -1;
    CMessageLoop::ForThread().AddFilter(this);
    m_filterAdded = true;
    CMessageLoop::ForThread().RunUntil([this] { return IsEnded(); });
    CMessageLoop::ForThread().RemoveFilter(this);
    m_filterAdded = false;
    // comctl32 tells how the sheet ended: a positive result for OK and Finish.
    LRESULT ended = m_hWnd && IsWindow(m_hWnd) ? SendMessageW(m_hWnd, PSM_GETRESULT, 0, 0) : 0;
    m_result = ended > 0 ? IDOK : IDCANCEL;
    hold.GiveBack(m_hWnd);
    DestroySheet();
    return m_result;
}

bool CPropertySheet::PreTranslateMessage(MSG& message)
{
    if (!m_hWnd || !IsWindow(m_hWnd)) return false;
    if (message.hwnd != m_hWnd && !IsChild(m_hWnd, message.hwnd)) return false;
    return SendMessageW(m_hWnd, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&message)) != 0;
}
