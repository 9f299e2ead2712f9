#include "NetworkEditDlg.h"

#include "DialogIcon.h"
#include "res/Resource.h"
#include "base/ResourceString.h"
#include "base/Text.h"
#include "base/AddressText.h"

#include <commctrl.h>

CNetworkEditDlg::CNetworkEditDlg(CNetwork* network, HWND parent)
    : CDialog(IDD_NETWORK_EDIT, parent), m_network(network)
{
    BindFields(Fields(), *network);
}

FieldTable<CNetwork> CNetworkEditDlg::Fields()
{
    // An address of 0 shows blank: a new network has none yet, and a blank stores the 0 of a network 0.0.0.0/n. A
    // mask of 0 is a mask, of prefix length 0, and shows as one.
    return {
        TextField(IDC_NETWORK_NAME, &CNetwork::NetworkName),
        IpAddressField(IDC_NETWORK_ADDRESS, &CNetwork::NetworkAddress, IDS_INCOMPLETE_IP_ADDRESS).ZeroShowsBlank(),
        IpAddressField(IDC_SUBNET_MASK, &CNetwork::SubnetMask, IDS_INCOMPLETE_IP_ADDRESS)
            .Check(IsPrefixMask, IDS_BAD_SUBNET_MASK),
        TextField(IDC_COMMENT, &CNetwork::Comment).Limit(64),
    };
}

bool CNetworkEditDlg::PrefixLengthOfMask(DWORD mask, UINT& length)
{
    for (UINT shift = 0; shift <= 32; ++shift) {
        if (mask == MaskOfPrefixLength(32 - shift)) {
            length = 32 - shift;
            return true;
        }
    }
    return false;
}

DWORD CNetworkEditDlg::MaskOfPrefixLength(UINT length)
{
    // A shift by 32 is undefined in C++; length 0 is the empty mask.
    if (length == 0) return 0;
    if (length >= 32) return 0xFFFFFFFFu;
    return 0xFFFFFFFFu << (32 - length);
}

std::wstring CNetworkEditDlg::BuildNetworkName(DWORD address, DWORD mask, UINT length)
{
    return Format(L"%ls/%u", FormatIPv4Address(address & mask).c_str(), length);
}

bool CNetworkEditDlg::IsPrefixMask(DWORD mask)
{
    UINT length = 0;
    return PrefixLengthOfMask(mask, length);
}

BOOL CNetworkEditDlg::OnInitDialog()
{
    m_icon = SetDialogIcon(m_hWnd, IDC_NETWORK_ICON, IDI_NETWORK);
    UINT title = m_network->NetworkId == GUID_NULL ? IDS_CREATE_NETWORK : IDS_NETWORK_PROPERTIES;
    SetWindowTextW(m_hWnd, LoadResourceString(title).c_str());
    SetUpDownRange(IDC_PREFIX_LENGTH_SPIN, 0, 32);
    CDialog::OnInitDialog();
    // The prefix length and the name follow the mask from here on.
    m_initialized = true;
    OnMaskChanged();
    return TRUE;
}

bool CNetworkEditDlg::OnNotify(NMHDR& header, LRESULT& result)
{
    if (header.code != IPN_FIELDCHANGED || !m_initialized) return false;
    if (header.idFrom == IDC_SUBNET_MASK) {
        OnMaskChanged();
    } else if (header.idFrom == IDC_NETWORK_ADDRESS) {
        RefreshName();
    } else {
        return false;
    }
    result = 0;
    return true;
}

bool CNetworkEditDlg::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    if (id == IDC_PREFIX_LENGTH && (notifyCode == EN_CHANGE || notifyCode == EN_KILLFOCUS)) {
        if (m_initialized && !m_clearingPrefix && !(notifyCode == EN_KILLFOCUS && GetItemText(id).empty())) {
            OnPrefixLengthChanged();
        }
        return true;
    }
    return CDialog::OnCommand(id, notifyCode, control);
}

void CNetworkEditDlg::OnMaskChanged()
{
    DWORD mask = 0;
    GetIpAddress(IDC_SUBNET_MASK, mask);
    UINT length = 0;
    if (PrefixLengthOfMask(mask, length)) {
        SetItemUInt(IDC_PREFIX_LENGTH, length);
    } else {
        // An invalid mask has no length: the edit is emptied, and that change must not turn the user's mask into
        // the mask of length 0.
        m_clearingPrefix = true;
        SendDlgItemMessageW(m_hWnd, IDC_PREFIX_LENGTH, EM_SETSEL, 0, -1);
        SendDlgItemMessageW(m_hWnd, IDC_PREFIX_LENGTH, WM_CLEAR, 0, 0);
        m_clearingPrefix = false;
    }
    RefreshName();
}

void CNetworkEditDlg::RefreshName()
{
    DWORD address = 0, mask = 0;
    GetIpAddress(IDC_NETWORK_ADDRESS, address);
    GetIpAddress(IDC_SUBNET_MASK, mask);
    UINT length = 0;
    if (!PrefixLengthOfMask(mask, length)) return;
    SetItemText(IDC_NETWORK_NAME, BuildNetworkName(address, mask, length));
}

void CNetworkEditDlg::OnPrefixLengthChanged()
{
    UINT length = 0;
    if (!GetItemUInt(IDC_PREFIX_LENGTH, length)) length = 0;
    if (length > 32) {
        // Setting the text raises the change again, which then takes the mask from 32.
        SetItemUInt(IDC_PREFIX_LENGTH, 32);
        return;
    }
    DWORD mask = MaskOfPrefixLength(length);
    DWORD current = 0;
    // Only a real change is written: the control's own change notification would come back here.
    if (!GetIpAddress(IDC_SUBNET_MASK, current) || current != mask) SetIpAddress(IDC_SUBNET_MASK, mask);
}

void CNetworkEditDlg::OnOK()
{
    if (!CheckFields()) return;
    // What is stored is the network: its address is the address AND the mask, and its name follows from both.
    DWORD address = 0, mask = 0;
    GetIpAddress(IDC_NETWORK_ADDRESS, address);
    GetIpAddress(IDC_SUBNET_MASK, mask);
    SetIpAddress(IDC_NETWORK_ADDRESS, address & mask);
    RefreshName();
    CDialog::OnOK();
}
