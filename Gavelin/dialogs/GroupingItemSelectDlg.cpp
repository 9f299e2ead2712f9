/*
 * Offers the asset master's keys in a combo, preselects the caller's key id and hands back the
 * chosen one after OK. Each combo item's data points at a key id string owned by m_itemKeys, which
 * lives until the window is destroyed.
 */
#include "GroupingItemSelectDlg.h"

#include "res/Resource.h"

#include <algorithm>

CGroupingItemSelectDlg::CGroupingItemSelectDlg(const CAssetMasterDB& master, HWND parent)
    : CDialog(IDD_GROUPING_ITEM_SELECT, parent), m_master(master)
{
}

std::vector<std::pair<std::wstring, std::wstring>> CGroupingItemSelectDlg::ListItems(const CAssetMasterDB& master)
{
    std::vector<std::pair<std::wstring, std::wstring>> items;
    for (const auto& [groupId, orders] : master.DisplayOrders) {
        // A copy is sorted, so the master stays as it is; the stable sort keeps entries of equal
        // Order in their stored order, so orders 3, 1, 3 come out as 1 and then both 3s as they
        // came.
        std::vector<CAssetDisplayOrder> sorted(orders);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const CAssetDisplayOrder& a, const CAssetDisplayOrder& b) { return a.Order < b.Order; });
        for (const CAssetDisplayOrder& order : sorted) {
            auto key = master.Keys.find(order.AssetKeyId);
            if (key == master.Keys.end()) continue;
            items.emplace_back(key->second.Name, key->second.Id);
        }
    }
    return items;
}

BOOL CGroupingItemSelectDlg::OnInitDialog()
{
    for (const auto& [name, id] : ListItems(m_master)) {
        // Each id lives in its own heap string, so the pointer the combo holds stays valid while
        // the vector grows.
        m_itemKeys.push_back(std::make_unique<std::wstring>(id));
        int index = AddComboItem(IDC_GROUPING_ITEM, name, reinterpret_cast<LPARAM>(m_itemKeys.back().get()));
        // When several items carry the caller's id, the last of them ends up selected.
        if (index >= 0 && id == m_keyId) SetComboSelection(IDC_GROUPING_ITEM, index);
    }
    return TRUE;
}

bool CGroupingItemSelectDlg::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    if (id == IDC_GROUPING_ITEM) {
        // OK follows the selection: a change that leaves no item selected disables it.
        if (notifyCode == CBN_SELCHANGE) EnableItem(IDOK, GetComboSelection(IDC_GROUPING_ITEM) >= 0);
        return true;
    }
    return CDialog::OnCommand(id, notifyCode, control);
}

void CGroupingItemSelectDlg::OnOK()
{
    int index = GetComboSelection(IDC_GROUPING_ITEM);
    if (index >= 0) {
        auto* key = reinterpret_cast<const std::wstring*>(GetComboItemData(IDC_GROUPING_ITEM, index));
        if (key && reinterpret_cast<LPARAM>(key) != CB_ERR) m_keyId = *key;
    }
    EndDialog(IDOK);
}

void CGroupingItemSelectDlg::OnDestroy()
{
    // The combo's items point into this list; it goes with the window.
    m_itemKeys.clear();
    CDialog::OnDestroy();
}
