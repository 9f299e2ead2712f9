#pragma once
#include "HostPropertyPage.h"

#include "ui/SubItemEditableListCtrl.h"

#include "model/AssetInfo.h"
#include "model/AssetMasterDB.h"
#include "model/Host.h"

#include <functional>
#include <string>
#include <vector>

// The last page of the host sheet: the hosts' asset values by the groups of the asset master data, edited in place,
// and the link of the hosts to another host's asset record instead of their own.
class CHostAssetPage : public CHostPropertyPage {
public:
    // The groups and keys come from the asset master of the sheet's context, the host to link to from its chooser
    // and, read, from its store.
    explicit CHostAssetPage(CHostPropertySheet& sheet);

    // Whether a value fits its key: no longer than MaxLength and no shorter than MinLength (both compared as signed
    // numbers), and for a UInt32 key digits only that fit in 32 bits. (The page takes an empty cell as no value.)
    static bool IsValidAssetValue(const CAssetKey& key, const std::wstring& value);
    // The rows of the list for the master data: each group's keys in their order, those the master knows.
    struct Row {
        DWORD GroupId;
        CAssetKey Key;
    };
    static std::vector<Row> AssetRows(const CAssetMasterDB& master);

    CSubItemEditableListCtrl& List() { return m_list; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;
    void OnDestroy() override;

private:
    void SetupList();
    void FillValues(const CAssetInfo& info);
    void OnLinkClicked();
    bool OnBeginLabelEdit(const NMLVDISPINFOW& info);
    bool OnEndLabelEdit(const NMLVDISPINFOW& info);
    const CAssetKey* RowKey(int row) const;
    // Whether the text may not go into the row's cell: a value the user typed that does not fit its key.
    bool IsRefusedValue(int row, const std::wstring& text) const;
    void EnableList();

    const CAssetMasterDB& m_master;
    CSubItemEditableListCtrl m_list;
    GUID m_linkId = GUID_NULL;
    // The user clicked the link box: only then do the hosts' links change on OK.
    bool m_linkTouched = false;
};
