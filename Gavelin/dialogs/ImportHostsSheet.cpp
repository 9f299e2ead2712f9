#include "ImportHostsSheet.h"

CImportHostsSheet::CImportHostsSheet(UINT captionId, HWND parent, const std::wstring& faceName, WORD pointSize,
                                     const ImportWizardContext& context)
    : CPropertySheet(captionId, parent, faceName, pointSize), m_context(context), SelectPage(m_data),
      OptionPage(m_data, m_context), ActionPage(m_data, m_context)
{
    SetWizardMode();
    AddPage(&StartPage);
    AddPage(&SelectPage);
    AddPage(&OptionPage);
    AddPage(&ReadyPage);
    AddPage(&ActionPage);
    AddPage(&FinishPage);
}

CImportHostsSheet::~CImportHostsSheet()
{
    // The sheet's window goes before the pages it holds: the pages wait for their threads as their windows go.
    DestroyWindow();
}
