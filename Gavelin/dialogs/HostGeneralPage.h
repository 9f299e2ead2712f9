#pragma once
#include "HostPropertyPage.h"
#include "MacAddressCtrl.h"
#include "MacLookup.h"
#include "PluginChoice.h"

#include "ui/ScopedGdi.h"

// The general page of one host: names, comment, folder, addresses, MAC address (typed or asked of the network) and
// power module. The several-hosts page builds on its module list and buttons. The network is asked on a thread of its
// own: the sheet answers meanwhile, and OK, Cancel and closing let go of a lookup still under way.
class CHostGeneralPage : public CHostPropertyPage {
public:
    explicit CHostGeneralPage(CHostPropertySheet& sheet, UINT templateId = 213);

    // Host name (refused empty with 14001), name (14000), comment, and the three addresses.
    static FieldTable<CHost> Fields();

    const CPluginChoice& GetModuleChoice() const { return m_modules; }
    const GUID& GetFolderId() const { return m_folderId; }
    // Whether a MAC lookup of the button is under way.
    bool IsLookingUpMac() const { return m_macLookup.IsRunning(); }

protected:
    BOOL OnInitDialog() override;
    // The entries are checked when the sheet is confirmed, not when the user goes to another page.
    BOOL OnKillActive() override { return TRUE; }
    BOOL OnApply() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;
    void OnDestroy() override;
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void FillModules();
    void OnModuleSetup();
    void OnModuleAbout();

    CPluginChoice m_modules;
    ScopedIcon m_icon;

private:
    void ShowFolderPath();
    void OnAddressChanged();
    // An edit of the host name, the address or the MAC address gives a running lookup up.
    void OnLookupInputEdited();
    void OnGetMacAddress();
    void OnMacLookupAnswer(const MacLookupAnswer& answer);
    // Picks up an answer whose notice was lost, while the lookup runs.
    void WatchLostMacAnswer();
    // FALSE, after saying so at the control, for a MAC address typed only in part.
    bool CheckMacAddress();

    CMacAddressCtrl m_mac;
    CMacLookup m_macLookup;
    GUID m_folderId = GUID_NULL;
};
