#pragma once
#include "ui/ListViewCtrl.h"
#include "ui/PropertySheet.h"
#include "config/AppConfig.h"

#include <vector>

class CMagicPacketSender;

// The settings sheet's Wake On LAN page: the sender entries, one per broadcast address (0.0.0.0, the default, for
// every other address), each edited in the sender entry dialog. OK refuses two entries for one address (14007).
class CConfigWolPage : public CPropertyPage {
public:
    // senders: the loaded sender plug-ins in the sender manager's order; they outlive the page.
    CConfigWolPage(AppConfigValues& settings, std::vector<CMagicPacketSender*> senders);

    // The page's own copy of the entries, in the order of the list's rows.
    const std::vector<CMagicPacketSenderSetting>& GetEntries() const { return m_entries; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;

private:
    void Fill();
    void UpdateButtons();
    int SelectedRow() const;
    void OnAdd();
    void OnDelete();
    void OnEdit();

    AppConfigValues& m_settings;
    std::vector<CMagicPacketSender*> m_senders;
    std::vector<CMagicPacketSenderSetting> m_entries;
    CListViewCtrl m_list;
};
