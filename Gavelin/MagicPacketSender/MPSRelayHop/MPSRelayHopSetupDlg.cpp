/*
 * Edits the relay hop's port and host name: the dialog is filled from m_param, and on OK m_param
 * changes only once the port has been read as 1 to 65535.
 */
#include "MPSRelayHopSetupDlg.h"

#include "MPSRelayHopResource.h"
#include "PluginFrame/PluginResource.h"

#include "base/Text.h"

BOOL CMPSRelayHopSetupDlg::OnInitDialog()
{
    // Five characters hold the longest port, 65535.
    LimitItemText(IDC_RELAYHOP_PORT, 5);
    SetItemText(IDC_RELAYHOP_PORT, UIntToString(m_param.PORT));
    SetItemText(IDC_RELAYHOP_HOSTNAME, m_param.HOSTNAME);
    SetTitleFromString(IDS_PLUGIN_DISPLAYNAME);
    return TRUE;
}

void CMPSRelayHopSetupDlg::OnOK()
{
    DWORD port = 0;
    if (!ReadPortItem(IDC_RELAYHOP_PORT, IDS_RELAYHOP_PORT_RANGE, port)) return;
    m_param.PORT = port;
    m_param.HOSTNAME = GetItemText(IDC_RELAYHOP_HOSTNAME);
    EndDialog(IDOK);
}
