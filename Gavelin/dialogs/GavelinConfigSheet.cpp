/*
 * Builds the settings sheet from four pages that all edit the sheet's Settings copy, and reads the
 * font of a dialog template for the callers.
 */
#include "GavelinConfigSheet.h"

#include "res/Resource.h"
#include "ui/DialogTemplate.h"

// Settings is declared before the pages, so it is built before each page takes its reference to
// it; declaring it after them would hand the pages an unbuilt object.
CGavelinConfigSheet::CGavelinConfigSheet(const std::wstring& faceName, WORD pointSize,
                                         std::vector<CMagicPacketSender*> senders, CGavelinDB* store)
    : CPropertySheet(IDS_CONFIG_SHEET_CAPTION, nullptr, faceName, pointSize), GeneralPage(Settings),
      DetailPage(Settings), LinkedActionPage(Settings, store), WolPage(Settings, std::move(senders))
{
    AddPage(&GeneralPage);
    AddPage(&DetailPage);
    AddPage(&LinkedActionPage);
    AddPage(&WolPage);
}

bool GetDialogTemplateFont(UINT templateId, std::wstring& faceName, WORD& pointSize)
{
    const std::vector<BYTE> bytes = LoadDialogTemplate(nullptr, templateId);
    DialogTemplateInfo info;
    // A template that cannot be loaded, cannot be read or names no font answers false and leaves
    // both outputs untouched.
    if (bytes.empty() || !ReadDialogTemplate(bytes.data(), bytes.size(), info) || !info.hasFont) return false;
    faceName = info.faceName;
    pointSize = info.pointSize;
    return true;
}
