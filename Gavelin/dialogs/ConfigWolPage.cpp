/*
 * Edits a working copy of the Wake On LAN sender entries in a list view and writes it back to the
 * settings only on apply. OnInitDialog copies the settings' entries into m_entries; Fill sorts
 * that copy and rebuilds every row from it, so row i shows m_entries[i]. Add, edit and delete
 * change the copy, mark the page modified and refresh the rows. OnApply sorts again, refuses
 * duplicate broadcast addresses and then assigns the copy to the settings.
 */
#include "ConfigWolPage.h"

#include "MagicPacketSenderDlg.h"
#include "SenderEntryRules.h"
#include "base/ResourceString.h"
#include "res/Resource.h"

CConfigWolPage::CConfigWolPage(AppConfigValues& settings, std::vector<CMagicPacketSender*> senders)
    : CPropertyPage(IDD_CONFIG_WOL), m_settings(settings), m_senders(std::move(senders))
{
}

BOOL CConfigWolPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_list.Attach(GetItem(IDC_SENDER_ENTRIES));
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    RECT client = {};
    GetClientRect(m_list, &client);
    // The columns share the client width less a vertical scroll bar's: 3/8 address, 5/8 sender;
    // with 400 px and a 17 px bar, 383 gives 143 and 239.
    const int width = client.right - GetSystemMetrics(SM_CXVSCROLL);
    m_list.InsertColumns({{LoadResourceString(IDS_SENDER_ADDRESS_COLUMN), width * 3 / 8},
                          {LoadResourceString(IDS_SENDER_PLUGIN_COLUMN), width * 5 / 8}});
    m_entries.assign(m_settings.MagicPacketSenders.begin(), m_settings.MagicPacketSenders.end());
    Fill();
    return TRUE;
}

void CConfigWolPage::Fill()
{
    // Redraw stays off while every row is deleted and reinserted, and sorting here keeps the row
    // order and the m_entries order the same.
    m_list.SetRedraw(false);
    m_list.DeleteAllRows();
    SortSenderEntries(m_entries);
    const std::wstring defaultText = LoadResourceString(IDS_DEFAULT_BROADCAST);
    for (const CMagicPacketSenderSetting& entry : m_entries) {
        ListViewRow row;
        row.Texts = {SenderEntryAddressText(entry.BroadcastAddress, defaultText),
                     SenderEntrySenderText(entry.SenderId, m_senders)};
        m_list.InsertRow(m_list.GetRowCount(), row);
    }
    m_list.SetRedraw(true);
    UpdateButtons();
}

int CConfigWolPage::SelectedRow() const
{
    const std::vector<int> rows = m_list.GetSelectedRows();
    return rows.empty() ? -1 : rows.front();
}

void CConfigWolPage::UpdateButtons()
{
    // Delete and Edit need a row; SelectedRow answers -1 when none is selected.
    const bool selected = SelectedRow() >= 0;
    EnableItem(IDC_SENDER_DELETE, selected);
    EnableItem(IDC_SENDER_EDIT, selected);
}

bool CConfigWolPage::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    if (notifyCode == BN_CLICKED) {
        switch (id) {
        case IDC_SENDER_ADD:
            OnAdd();
            return true;
        case IDC_SENDER_DELETE:
            OnDelete();
            return true;
        case IDC_SENDER_EDIT:
            OnEdit();
            return true;
        default:
            break;
        }
    }
    return CPropertyPage::OnCommand(id, notifyCode, control);
}

bool CConfigWolPage::OnNotify(NMHDR& header, LRESULT& result)
{
    if (header.idFrom == IDC_SENDER_ENTRIES) {
        if (header.code == LVN_ITEMCHANGED) {
            UpdateButtons();
            result = 0;
            return true;
        }
        if (header.code == NM_DBLCLK) {
            OnEdit();
            result = 0;
            return true;
        }
    }
    return CPropertyPage::OnNotify(header, result);
}

void CConfigWolPage::OnAdd()
{
    // A new entry starts as the default address without a sender; duplicates are caught at OK.
    CMagicPacketSenderSetting entry;
    CMagicPacketSenderDlg dialog(&entry, m_senders, m_hWnd);
    if (dialog.DoModal() != IDOK) return;
    m_entries.push_back(entry);
    Fill();
    SetModified();
}

void CConfigWolPage::OnDelete()
{
    const int row = SelectedRow();
    // Deleting the one row directly, without Fill, is enough because rows and m_entries share one
    // order; the bounds test keeps a stale row index from erasing past the vector.
    if (row < 0 || row >= static_cast<int>(m_entries.size())) return;
    m_entries.erase(m_entries.begin() + row);
    ListView_DeleteItem(m_list, row);
    UpdateButtons();
    SetModified();
}

void CConfigWolPage::OnEdit()
{
    const int row = SelectedRow();
    if (row < 0 || row >= static_cast<int>(m_entries.size())) return;
    // The dialog edits the entry in place through the pointer; after OK, Fill re-sorts, so an
    // edited address moves to its place among the rows.
    CMagicPacketSenderDlg dialog(&m_entries[row], m_senders, m_hWnd);
    if (dialog.DoModal() != IDOK) return;
    Fill();
    SetModified();
}

BOOL CConfigWolPage::OnApply()
{
    // Sorted before the duplicate test and the copy, so the settings get the entries in the list's
    // order; on a duplicate, FALSE keeps the page open and nothing is stored.
    SortSenderEntries(m_entries);
    if (HasDuplicateBroadcastAddress(m_entries)) {
        ShowMessage(IDS_DUPLICATE_BROADCAST);
        return FALSE;
    }
    m_settings.MagicPacketSenders.assign(m_entries.begin(), m_entries.end());
    return CPropertyPage::OnApply();
}
