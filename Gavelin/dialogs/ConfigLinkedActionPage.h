#pragma once
#include "ui/ListViewCtrl.h"
#include "ui/PropertySheet.h"
#include "config/AppConfig.h"

class CGavelinDB;

// The settings sheet's linked action page: the groups the program acts on by itself at log-on (power on) and at
// log-off, shutdown or sleep (power off, sleep, hibernate), each chosen in the group dialog, and three options.
class CConfigLinkedActionPage : public CPropertyPage {
public:
    // store: where the group dialog reads the groups' names; it outlives the page (null: the letters alone).
    CConfigLinkedActionPage(AppConfigValues& settings, CGavelinDB* store);

    // The page's masks while it is open: log-on power on; log-off power off, sleep, hibernate.
    enum Mask { LogonPowerOn, LogoffPowerOff, LogoffSuspend, LogoffHibernate, MaskCount };
    DWORD GetMask(Mask mask) const { return m_masks[mask]; }

    static FieldTable<AppConfigValues> Fields();

protected:
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;

private:
    void ShowGroups();
    void UpdateButtons();
    void ChooseGroups(CListViewCtrl& list, Mask first);

    AppConfigValues& m_settings;
    CGavelinDB* m_store;
    DWORD m_masks[MaskCount] = {};
    CListViewCtrl m_logon;
    CListViewCtrl m_logoff;
};
