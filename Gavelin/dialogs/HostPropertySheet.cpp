/*
 * Builds the host sheet. The constructor asks HostSheetPages for the page kinds that suit the host
 * count and creates each one through CreatePage. It hands each page to the sheet, keeps ownership
 * in m_pages and records its kind at the same index in m_kinds. GetPage finds a kind by that
 * shared index, and GetTemplateFont reads a dialog template's font for callers to pass back in.
 */
#include "HostPropertySheet.h"

#include "HostAssetPage.h"
#include "HostExternalProgramPage.h"
#include "HostGeneralPage.h"
#include "HostGroupPage.h"
#include "HostMultipleGeneralPage.h"
#include "HostOptionPage.h"

#include "ui/DialogTemplate.h"

CHostPropertySheet::CHostPropertySheet(std::vector<CHost>& hosts, BOOL showHostValues, UINT captionId, HWND parent,
                                       const HostSheetContext& context, const std::wstring& faceName,
                                       WORD pointSize)
    : CPropertySheet(captionId, parent, faceName, pointSize),
      m_hosts(hosts),
      m_showHostValues(showHostValues),
      m_context(context)
{
    for (HostPage kind : HostSheetPages(hosts.size())) {
        std::unique_ptr<CHostPropertyPage> page = CreatePage(kind);
        // A kind that CreatePage does not know is skipped, so m_pages and m_kinds always stay the
        // same length.
        if (!page) continue;
        // The page is added before its unique_ptr moves into m_pages; the move keeps the same
        // object, so the sheet's pointer stays valid.
        AddPage(page.get());
        m_pages.push_back(std::move(page));
        m_kinds.push_back(kind);
    }
}

CHostPropertySheet::~CHostPropertySheet()
{
    // The sheet's window goes before the pages it holds.
    DestroyWindow();
}

// One line per page; a page that is not built yet has none and is left out of the sheet.
std::unique_ptr<CHostPropertyPage> CHostPropertySheet::CreatePage(HostPage kind)
{
    switch (kind) {
    case HostPage::General: return std::make_unique<CHostGeneralPage>(*this);
    case HostPage::MultipleGeneral: return std::make_unique<CHostMultipleGeneralPage>(*this);
    case HostPage::Option: return std::make_unique<CHostOptionPage>(*this);
    case HostPage::Group: return std::make_unique<CHostGroupPage>(*this);
    case HostPage::ExternalProgram: return std::make_unique<CHostExternalProgramPage>(*this);
    case HostPage::Asset: return std::make_unique<CHostAssetPage>(*this);
    default: return nullptr;
    }
}

CHostPropertyPage* CHostPropertySheet::GetPage(HostPage kind) const
{
    for (size_t i = 0; i < m_kinds.size(); ++i) {
        // The first page of the kind is returned; the result is null when that kind was never
        // built.
        if (m_kinds[i] == kind) return m_pages[i].get();
    }
    return nullptr;
}

void CHostPropertySheet::GetTemplateFont(UINT templateId, std::wstring& faceName, WORD& pointSize)
{
    faceName.clear();
    pointSize = 0;
    std::vector<BYTE> data = LoadDialogTemplate(GetModuleHandleW(nullptr), templateId);
    DialogTemplateInfo info;
    // Any failure (no template data, a failed read or a template without a font) leaves the empty
    // name and the 0 set above.
    if (data.empty() || !ReadDialogTemplate(data.data(), data.size(), info) || !info.hasFont) return;
    faceName = info.faceName;
    pointSize = info.pointSize;
}
