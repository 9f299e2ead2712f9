/*
 * Binds the power-check and power-on lists and three check boxes to all of the sheet's hosts. On
 * init it fills these lists and the virtual-machine controller list, and it routes the
 * controller's Setup and About buttons. On apply it writes the bound fields and one resolved
 * controller choice into every host.
 */
#include "HostOptionPage.h"

#include "HostPropertySheet.h"
#include "HostSheetRules.h"
#include "VirtualMachineControllerAboutDlg.h"
#include "res/Resource.h"

#include "plugin/PluginManagerSet.h"

#include "base/ResourceString.h"

CHostOptionPage::CHostOptionPage(CHostPropertySheet& sheet) : CHostPropertyPage(IDD_HOST_OPTION, sheet)
{
    BindFields(Fields(), std::span<CHost>(sheet.GetHosts()));
}

FieldTable<CHost> CHostOptionPage::Fields()
{
    return {
        SelectionField<CHost>(
            IDC_POWER_CHECK_METHOD, [](const CHost& host) { return PowerCheckMethodIndex(host.PowerCheckMethod); },
            [](CHost& host, long long index) { host.PowerCheckMethod = static_cast<DWORD>(index); }),
        SelectionField<CHost>(
            IDC_POWER_ON_METHOD, [](const CHost& host) { return PowerOnMethodIndex(host.PowerOnMethod); },
            [](CHost& host, long long index) { host.PowerOnMethod = index == 1 ? 1 : 0; }),
        CheckField(IDC_DHCP_CLIENT, &CHost::DHCPClient),
        CheckField(IDC_SYNC_BROADCAST_ADDRESS, &CHost::SyncBroadcastAddress),
        CheckField(IDC_UPDATE_ASSET_BY_MODULE, &CHost::UpdateAssetByModule),
    };
}

BOOL CHostOptionPage::OnInitDialog()
{
    // The order of these four strings is the row order that the power-check field's index reads
    // and writes.
    for (UINT id : {IDS_POWER_CHECK_NONE, IDS_POWER_CHECK_PING, IDS_POWER_CHECK_MODULE, IDS_POWER_CHECK_CONTROLLER}) {
        AddComboItem(IDC_POWER_CHECK_METHOD, LoadResourceString(id));
    }
    // Two rows: the second, index 1, is the one the power-on field stores as 1.
    for (UINT id : {IDS_POWER_ON_WAKE_ON_LAN, IDS_POWER_ON_CONTROLLER}) {
        AddComboItem(IDC_POWER_ON_METHOD, LoadResourceString(id));
    }
    std::vector<CPluginLibrary*> plugins;
    if (CPluginManagerSet* set = Context().Plugins) {
        // Controllers are gathered as their own type and then copied as plugin-library pointers
        // for Fill; with no plugin set, the list is filled from an empty vector.
        std::vector<CVirtualMachineController*> controllers;
        set->ControllerManager.GetAll(controllers);
        plugins.assign(controllers.begin(), controllers.end());
    }
    m_controllers.Fill(m_hWnd, IDC_CONTROLLER, plugins);
    // Only a single host's controller and option are preselected; with several hosts, Select is
    // never called.
    if (!SeveralHosts()) {
        const CHost& host = Hosts()[0];
        m_controllers.Select(host.VirtualMachineControllerId, host.VirtualMachineControllerOption);
    }
    CHostPropertyPage::OnInitDialog();
    return TRUE;
}

bool CHostOptionPage::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    if (notifyCode == BN_CLICKED && id == IDC_CONTROLLER_SETUP) {
        OnControllerSetup();
        return true;
    }
    if (notifyCode == BN_CLICKED && id == IDC_CONTROLLER_ABOUT) {
        OnControllerAbout();
        return true;
    }
    return CHostPropertyPage::OnCommand(id, notifyCode, control);
}

void CHostOptionPage::OnControllerSetup()
{
    m_controllers.RunSetup(m_hWnd);
}

void CHostOptionPage::OnControllerAbout()
{
    PLUGININFOW info;
    // About does nothing when GetSelected fails.
    if (!m_controllers.GetSelected(info)) return;
    CVirtualMachineControllerAboutDlg dialog(m_hWnd);
    // info lives in this frame and DoModal returns before the frame ends, so the pointer stays
    // valid while the dialog runs.
    dialog.PluginInfo = &info;
    dialog.DoModal();
}

BOOL CHostOptionPage::OnApply()
{
    // The controller's information is read once for all hosts: one that cannot be read leaves every host's
    // controller as it was, and the other fields are still written to all of them.
    const CPluginChoice::Result controller = m_controllers.Resolve();
    // A failed base apply returns before any host's controller is written.
    if (!CHostPropertyPage::OnApply()) return FALSE;
    for (CHost& host : Hosts()) {
        CPluginChoice::Apply(controller, host.VirtualMachineControllerId, host.VirtualMachineControllerOption);
    }
    return TRUE;
}
