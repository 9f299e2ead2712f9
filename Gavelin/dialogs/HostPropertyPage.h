#pragma once
#include "ui/PropertySheet.h"

#include "model/Host.h"

#include <vector>

class CHostPropertySheet;
struct HostSheetContext;

// The base of the host sheet's pages: each edits the sheet's host copies, one or several, and writes its fields into
// all of them when the sheet is confirmed (a page never shown writes nothing).
class CHostPropertyPage : public CPropertyPage {
public:
    CHostPropertyPage(UINT templateId, CHostPropertySheet& sheet);

protected:
    std::vector<CHost>& Hosts() const;
    bool ShowHostValues() const;
    const HostSheetContext& Context() const;
    bool SeveralHosts() const { return Hosts().size() != 1; }

    CHostPropertySheet& m_sheet;
};
