#include "HostAssetPage.h"

#include "HostPropertySheet.h"

#include "res/Resource.h"

#include "ui/DpiInfo.h"
#include "ui/ListViewCtrl.h"
#include "ui/ListViewText.h"

#include "store/GavelinDB.h"

#include "base/Guid.h"
#include "base/ResourceString.h"

#include <commctrl.h>

#include <cwctype>

namespace {

constexpr int kValueColumn = 1;

struct AssetKeyRow : CListRowData {
    AssetKeyRow(const CAssetKey& key, std::wstring shown) : Key(key), Shown(std::move(shown)) {}
    CAssetKey Key;
    // The value the row was filled with, as a record holds it.
    std::wstring Shown;
};

}  // namespace

namespace {

const CAssetMasterDB& MasterOf(const HostSheetContext& context)
{
    static const CAssetMasterDB none;
    return context.AssetMaster ? *context.AssetMaster : none;
}

}  // namespace

CHostAssetPage::CHostAssetPage(CHostPropertySheet& sheet)
    : CHostPropertyPage(IDD_HOST_ASSET_PAGE, sheet), m_master(MasterOf(sheet.GetContext()))
{
}

bool CHostAssetPage::IsValidAssetValue(const CAssetKey& key, const std::wstring& value)
{
    const LONG length = static_cast<LONG>(value.size());
    if (length > static_cast<LONG>(key.MaxLength) || length < static_cast<LONG>(key.MinLength)) return false;
    if (key.Type != AssetKeyType::UInt32) return true;
    unsigned long long number = 0;
    for (wchar_t c : value) {
        if (c < L'0' || c > L'9') return false;
        number = number * 10 + static_cast<unsigned>(c - L'0');
        if (number > 0xFFFFFFFFull) return false;
    }
    return true;
}

std::vector<CHostAssetPage::Row> CHostAssetPage::AssetRows(const CAssetMasterDB& master)
{
    std::vector<Row> rows;
    for (const auto& [groupId, name] : master.Groups) {
        auto orders = master.DisplayOrders.find(groupId);
        if (orders == master.DisplayOrders.end()) continue;
        for (const CAssetDisplayOrder& order : orders->second) {
            auto key = master.Keys.find(order.AssetKeyId);
            if (key != master.Keys.end()) rows.push_back({groupId, key->second});
        }
    }
    return rows;
}

BOOL CHostAssetPage::OnInitDialog()
{
    CHostPropertyPage::OnInitDialog();
    m_list.SubclassList(GetItem(IDC_HOST_ASSET_LIST));
    SetupList();

    // One host: a box of two states; several: three, the third for "some are linked".
    const bool several = Hosts().size() > 1;
    HWND box = GetItem(IDC_HOST_ASSET_LINK);
    LONG_PTR style = GetWindowLongPtrW(box, GWL_STYLE) & ~static_cast<LONG_PTR>(BS_TYPEMASK);
    SetWindowLongPtrW(box, GWL_STYLE, style | (several ? BS_3STATE : BS_CHECKBOX));
    size_t linked = 0;
    for (const CHost& host : Hosts()) {
        if (!IsNullGuid(host.RefedAssetId)) ++linked;
    }
    CheckItem(IDC_HOST_ASSET_LINK, linked == 0 ? BST_UNCHECKED : linked == Hosts().size() ? BST_CHECKED
                                                                                          : BST_INDETERMINATE);
    EnableList();
    return TRUE;
}

void CHostAssetPage::SetupList()
{
    CListViewCtrl list(m_list.m_hWnd);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    list.InsertColumns({
        {LoadResourceString(IDS_ASSET_PROPERTY_COLUMN), ScaleByDpi(130)},
        {LoadResourceString(IDS_ASSET_VALUE_COLUMN), ScaleByDpi(240)},
    });
    list.EnableGroupView(true);
    for (const auto& [groupId, name] : m_master.Groups) list.InsertGroup(static_cast<int>(groupId), name);
    FillValues(Hosts().empty() ? CAssetInfo() : Hosts()[0].AssetInfo);
}

void CHostAssetPage::FillValues(const CAssetInfo& info)
{
    CListViewCtrl list(m_list.m_hWnd);
    list.DeleteAllRows();
    const bool one = Hosts().size() == 1;
    for (const Row& row : AssetRows(m_master)) {
        ListViewRow values;
        std::wstring value;
        if (one) {
            auto found = info.Properties.find(row.Key.Id);
            if (found != info.Properties.end()) value = found->second;
        }
        values.Texts = {row.Key.Name, value};
        values.GroupId = static_cast<int>(row.GroupId);
        list.InsertRow(list.GetRowCount(), values, std::make_unique<AssetKeyRow>(row.Key, value));
    }
}

const CAssetKey* CHostAssetPage::RowKey(int row) const
{
    const AssetKeyRow* data = CListViewCtrl(m_list.m_hWnd).GetRowDataAs<AssetKeyRow>(row);
    return data ? &data->Key : nullptr;
}

bool CHostAssetPage::IsRefusedValue(int row, const std::wstring& text) const
{
    const AssetKeyRow* data = CListViewCtrl(m_list.m_hWnd).GetRowDataAs<AssetKeyRow>(row);
    // An empty cell holds no value (with several hosts: leaves theirs unchanged); the key's lengths are for values.
    // A value as a record holds it is never refused: an agent may report more than the master data allows, and a user
    // who only looked at it must be able to leave the cell and the sheet.
    if (!data || text.empty() || text == data->Shown) return false;
    return !IsValidAssetValue(data->Key, text);
}

void CHostAssetPage::EnableList()
{
    EnableWindow(m_list.m_hWnd, GetItemCheck(IDC_HOST_ASSET_LINK) != BST_CHECKED);
}

bool CHostAssetPage::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    if (id == IDC_HOST_ASSET_LINK && notifyCode == BN_CLICKED) {
        OnLinkClicked();
        return true;
    }
    return CHostPropertyPage::OnCommand(id, notifyCode, control);
}

void CHostAssetPage::OnLinkClicked()
{
    m_linkTouched = true;
    SetModified();
    switch (GetItemCheck(IDC_HOST_ASSET_LINK)) {
    case BST_UNCHECKED: {
        GUID chosen = GUID_NULL;
        const auto& choose = Context().ChooseHost;
        if (!choose || !choose(m_hWnd, chosen)) break;
        std::vector<CHost> read;
        CHost linked;
        CGavelinDB* store = Context().Store;
        if (store && SUCCEEDED(store->GetHostsByIds({chosen}, read)) && read.size() == 1) linked = read[0];
        if (IsNullGuid(linked.AssetId)) {
            ShowMessage(IDS_LINKED_HOST_HAS_NO_ASSETS);
            break;
        }
        m_linkId = linked.AssetId;
        FillValues(linked.AssetInfo);
        CheckItem(IDC_HOST_ASSET_LINK, BST_CHECKED);
        break;
    }
    case BST_CHECKED:
        CheckItem(IDC_HOST_ASSET_LINK, Hosts().size() > 1 ? BST_INDETERMINATE : BST_UNCHECKED);
        break;
    default:
        CheckItem(IDC_HOST_ASSET_LINK, BST_UNCHECKED);
        break;
    }
    EnableList();
    // Clearing the box does not refill the list: the values shown stay, and become the hosts' own on OK.
    if (GetItemCheck(IDC_HOST_ASSET_LINK) == BST_UNCHECKED) m_linkId = GUID_NULL;
}

bool CHostAssetPage::OnNotify(NMHDR& header, LRESULT& result)
{
    if (header.idFrom != IDC_HOST_ASSET_LIST) return CHostPropertyPage::OnNotify(header, result);
    const auto& info = reinterpret_cast<const NMLVDISPINFOW&>(header);
    if (header.code == LVN_BEGINLABELEDITW) {
        result = OnBeginLabelEdit(info) ? TRUE : FALSE;
        return true;
    }
    if (header.code == LVN_ENDLABELEDITW) {
        result = OnEndLabelEdit(info) ? TRUE : FALSE;
        return true;
    }
    return false;
}

bool CHostAssetPage::OnBeginLabelEdit(const NMLVDISPINFOW& info)
{
    if (info.item.iSubItem != kValueColumn) return false;
    const CAssetKey* key = RowKey(info.item.iItem);
    CSubItemEditableListCtrl::CLabelEdit* edit = m_list.GetEdit();
    if (key && edit) {
        LONG_PTR style = GetWindowLongPtrW(edit->m_hWnd, GWL_STYLE);
        style = key->Type == AssetKeyType::UInt32 ? style | ES_NUMBER : style & ~static_cast<LONG_PTR>(ES_NUMBER);
        SetWindowLongPtrW(edit->m_hWnd, GWL_STYLE, style);
        SendMessageW(edit->m_hWnd, EM_LIMITTEXT, key->MaxLength, 0);
    }
    return true;
}

bool CHostAssetPage::OnEndLabelEdit(const NMLVDISPINFOW& info)
{
    if (info.item.iSubItem != kValueColumn) return false;
    const std::wstring text = info.item.pszText ? info.item.pszText : L"";
    if (!IsRefusedValue(info.item.iItem, text)) {
        SetModified();
        return true;
    }
    ShowMessage(IDS_INVALID_ASSET_VALUE);
    // The refused text does not reach the cell; the edit opens again once the refused one is gone.
    const int row = info.item.iItem;
    After(0, [this, row] { m_list.EditSubItem(row, kValueColumn); });
    return false;
}

BOOL CHostAssetPage::OnApply()
{
    // Every row again, before anything is written: a value may have come in past the edit's own checks. The values
    // of hosts linked by the box are not written, so not checked either.
    const bool several = Hosts().size() > 1;
    const int rows = CListViewCtrl(m_list.m_hWnd).GetRowCount();
    const bool linking = GetItemCheck(IDC_HOST_ASSET_LINK) == BST_CHECKED;
    for (int row = 0; row < rows && !linking; ++row) {
        if (!IsRefusedValue(row, GetListViewItemText(m_list.m_hWnd, row, kValueColumn))) continue;
        ShowMessage(IDS_INVALID_ASSET_VALUE);
        return FALSE;
    }
    const bool indeterminate = GetItemCheck(IDC_HOST_ASSET_LINK) == BST_INDETERMINATE;
    for (CHost& host : Hosts()) {
        // A box the user left alone leaves each host's link, and a linked host's values, as they were.
        if (m_linkTouched && !indeterminate) host.RefedAssetId = m_linkId;
        if (!IsNullGuid(host.RefedAssetId)) continue;
        for (int row = 0; row < rows; ++row) {
            const CAssetKey* key = RowKey(row);
            if (!key) continue;
            std::wstring text = GetListViewItemText(m_list.m_hWnd, row, kValueColumn);
            if (several && text.empty()) continue;
            host.AssetInfo.Properties[key->Id] = std::move(text);
        }
    }
    return CHostPropertyPage::OnApply();
}

void CHostAssetPage::OnDestroy()
{
    CHostPropertyPage::OnDestroy();
    CListViewCtrl(m_list.m_hWnd).DeleteAllRows();
}
