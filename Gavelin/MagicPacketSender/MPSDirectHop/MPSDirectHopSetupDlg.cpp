/*
 * Shows the parameter's port when the setup dialog opens, and stores a new port only when the
 * entry reads as a valid port.
 */
#include "MPSDirectHopSetupDlg.h"

#include "MPSDirectHopResource.h"
#include "PluginFrame/PluginResource.h"

#include "base/Text.h"

BOOL CMPSDirectHopSetupDlg::OnInitDialog()
{
    // Five characters are enough for the largest 16-bit port, 65535.
    LimitItemText(IDC_DIRECTHOP_PORT, 5);
    SetItemText(IDC_DIRECTHOP_PORT, UIntToString(m_param.PORT));
    SetTitleFromString(IDS_PLUGIN_DISPLAYNAME);
    return TRUE;
}

void CMPSDirectHopSetupDlg::OnOK()
{
    DWORD port = 0;
    // If the entry does not read, the dialog stays open and m_param keeps its old port.
    if (!ReadPortItem(IDC_DIRECTHOP_PORT, IDS_DIRECTHOP_PORT_RANGE, port)) return;
    m_param.PORT = port;
    EndDialog(IDOK);
}
