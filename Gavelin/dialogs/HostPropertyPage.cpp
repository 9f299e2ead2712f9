/*
 * Forwards each page's questions about hosts, shown values and context to the sheet it holds by
 * reference, which must outlive the page.
 */
#include "HostPropertyPage.h"

#include "HostPropertySheet.h"

CHostPropertyPage::CHostPropertyPage(UINT templateId, CHostPropertySheet& sheet)
    : CPropertyPage(templateId), m_sheet(sheet)
{
}

std::vector<CHost>& CHostPropertyPage::Hosts() const
{
    return m_sheet.GetHosts();
}

bool CHostPropertyPage::ShowHostValues() const
{
    return m_sheet.ShowsHostValues();
}

const HostSheetContext& CHostPropertyPage::Context() const
{
    return m_sheet.GetContext();
}
