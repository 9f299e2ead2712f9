#pragma once
#include "HostPropertyPage.h"
#include "MacAddressCtrl.h"
#include "PluginChoice.h"

#include "ui/ScopedGdi.h"

// The general page of one host: names, comment, folder, addresses, MAC address (typed or asked of the network) and
// power module. The several-hosts page builds on its module list and buttons.
class CHostGeneralPage : public CHostPropertyPage {
public:
    explicit CHostGeneralPage(CHostPropertySheet& sheet, UINT templateId = 213);

    // Host name (refused empty with 14001), name (14000), comment, and the three addresses.
    static FieldTable<CHost> Fields();

    const CPluginChoice& GetModuleChoice() const { return m_modules; }
    const GUID& GetFolderId() const { return m_folderId; }

protected:
    BOOL OnInitDialog() override;
    // The entries are checked when the sheet is confirmed, not when the user goes to another page.
    BOOL OnKillActive() override { return TRUE; }
    BOOL OnApply() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;

    void FillModules();
    void OnModuleSetup();
    void OnModuleAbout();

    CPluginChoice m_modules;
    ScopedIcon m_icon;

private:
    void ShowFolderPath();
    void OnAddressChanged();
    void OnGetMacAddress();
    // FALSE, after saying so at the control, for a MAC address typed only in part.
    bool CheckMacAddress();

    CMacAddressCtrl m_mac;
    GUID m_folderId = GUID_NULL;
};
