/*
 * Edits one sender entry in place. The constructor binds the broadcast address field to the entry.
 * OnInitDialog fills the plug-in combo with each sender whose information can be read, storing the
 * sender pointer as item data, and preselects the entry's sender. m_options and m_optionOwner hold
 * the option text being edited and the id of the sender it belongs to, and only a confirmed setup
 * replaces both. OK keeps that text only if it belongs to the sender finally chosen.
 */
#include "MagicPacketSenderDlg.h"

#include "SenderAboutDlg.h"
#include "SenderEntryRules.h"
#include "base/ResourceString.h"
#include "plugin/MagicPacketSender.h"
#include "res/Resource.h"

CMagicPacketSenderDlg::CMagicPacketSenderDlg(CMagicPacketSenderSetting* entry, std::vector<CMagicPacketSender*> senders,
                                             HWND parent)
    : CDialog(IDD_MAGIC_PACKET_SENDER, parent), m_entry(entry), m_senders(std::move(senders))
{
    BindFields(FieldTable<CMagicPacketSenderSetting>{IpAddressField(
                   IDC_SENDER_BROADCAST, &CMagicPacketSenderSetting::BroadcastAddress, IDS_INCOMPLETE_IP_ADDRESS)},
               *entry);
}

BOOL CMagicPacketSenderDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The first item carries data 0, so ChosenSender reads it as null, and it stays selected when
    // no loaded sender matches the entry.
    AddComboItem(IDC_SENDER_PLUGIN, LoadResourceString(IDS_NOT_SELECTED), 0);
    int chosen = 0;
    for (CMagicPacketSender* sender : m_senders) {
        PLUGININFOW info = {};
        if (FAILED(sender->QueryInfo(info))) continue;
        const int index =
            AddComboItem(IDC_SENDER_PLUGIN, PluginInfoText(info.DisplayName), reinterpret_cast<LPARAM>(sender));
        // The entry's stored options become the edited text only when its own sender is loaded;
        // otherwise m_options stays empty and m_optionOwner stays GUID_NULL.
        if (index >= 0 && IsEqualGUID(info.PluginId, m_entry->SenderId)) {
            chosen = index;
            m_options = m_entry->SenderOption;
            m_optionOwner = m_entry->SenderId;
        }
    }
    SetComboSelection(IDC_SENDER_PLUGIN, chosen);
    return TRUE;
}

bool CMagicPacketSenderDlg::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    if (notifyCode == BN_CLICKED && id == IDC_SENDER_SETUP) {
        OnSetup();
        return true;
    }
    if (notifyCode == BN_CLICKED && id == IDC_SENDER_ABOUT) {
        OnAbout();
        return true;
    }
    return CDialog::OnCommand(id, notifyCode, control);
}

CMagicPacketSender* CMagicPacketSenderDlg::ChosenSender() const
{
    const int index = GetComboSelection(IDC_SENDER_PLUGIN);
    // Turns the item data back into the pointer stored by OnInitDialog; the first item's 0 gives
    // null.
    return index < 0 ? nullptr : reinterpret_cast<CMagicPacketSender*>(GetComboItemData(IDC_SENDER_PLUGIN, index));
}

void CMagicPacketSenderDlg::OnSetup()
{
    CMagicPacketSender* sender = ChosenSender();
    PLUGININFOW info = {};
    if (!sender || FAILED(sender->QueryInfo(info))) return;
    // The text being edited belongs to another sender: this one starts from none.
    std::wstring options = SenderOptionFor(info.PluginId, m_optionOwner, m_options);
    // Any result but 1, including -1 for a sender without the setup export, keeps the text and its
    // owner unchanged.
    if (RunSenderSetup(*sender, m_hWnd, options) != 1) return;
    m_options = options;
    m_optionOwner = info.PluginId;
}

void CMagicPacketSenderDlg::OnAbout()
{
    CMagicPacketSender* sender = ChosenSender();
    PLUGININFOW info = {};
    if (!sender || FAILED(sender->QueryInfo(info))) return;
    CSenderAboutDlg about(m_hWnd);
    about.PluginInfo = &info;
    about.DoModal();
}

void CMagicPacketSenderDlg::OnOK()
{
    // An entry without a sender would fail every power-on through it: OK waits for a sender and changes nothing.
    CMagicPacketSender* sender = ChosenSender();
    PLUGININFOW info = {};
    if (!sender || FAILED(sender->QueryInfo(info))) {
        SetFocus(GetItem(IDC_SENDER_PLUGIN));
        return;
    }
    // When the address cannot be stored, nothing else is written and the dialog stays open.
    if (!StoreFields()) return;
    // With options edited for sender A and sender B chosen at OK, B is stored with empty options.
    m_entry->SenderOption = SenderOptionFor(info.PluginId, m_optionOwner, m_options);
    m_entry->SenderId = info.PluginId;
    EndDialog(IDOK);
}
