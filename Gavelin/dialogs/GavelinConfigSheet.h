#pragma once
#include "ui/PropertySheet.h"
#include "config/AppConfig.h"
#include "ConfigDetailPage.h"
#include "ConfigGeneralPage.h"
#include "ConfigLinkedActionPage.h"
#include "ConfigWolPage.h"

#include <string>
#include <vector>

class CGavelinDB;
class CMagicPacketSender;

// The settings sheet: its pages edit a working copy of the user's settings, which reaches the application's settings
// only when the caller takes it after OK. Pages never opened leave their fields of the copy as they were.
class CGavelinConfigSheet : public CPropertySheet {
public:
    // The font of the pages (the callers pass that of the general page's template); the loaded sender plug-ins and the
    // store whose groups the linked actions name, both outliving the sheet. The main window is the owner.
    CGavelinConfigSheet(const std::wstring& faceName, WORD pointSize, std::vector<CMagicPacketSender*> senders = {},
                        CGavelinDB* store = nullptr);

    CAppConfig Settings;
    CConfigGeneralPage GeneralPage;
    CConfigDetailPage DetailPage;
    CConfigLinkedActionPage LinkedActionPage;
    CConfigWolPage WolPage;
};

// The face name and point size of a dialog template of the program; FALSE when it names none.
bool GetDialogTemplateFont(UINT templateId, std::wstring& faceName, WORD& pointSize);
