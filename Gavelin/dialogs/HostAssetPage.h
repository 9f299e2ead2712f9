#pragma once
#include "ui/PropertySheet.h"
#include "ui/SubItemEditableListCtrl.h"

#include "model/AssetInfo.h"
#include "model/AssetMasterDB.h"
#include "model/Host.h"

#include <functional>
#include <vector>

class CGavelinDB;

// The last page of the host sheet: the hosts' asset values by the groups of the asset master data, edited in place,
// and the link of the hosts to another host's asset record instead of their own.
class CHostAssetPage : public CPropertyPage {
public:
    // Asks the user for the host to link to (the host choice dialog); FALSE when none was chosen.
    using HostChooser = std::function<bool(HWND owner, GUID& hostId)>;

    // hosts: the sheet's copies, written on OK. store: where the chosen host is read (null: none can be read).
    CHostAssetPage(std::vector<CHost>& hosts, const CAssetMasterDB& master, CGavelinDB* store, HostChooser chooseHost);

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
    void EnableList();

    std::vector<CHost>& m_hosts;
    const CAssetMasterDB& m_master;
    CGavelinDB* m_store;
    HostChooser m_chooseHost;
    CSubItemEditableListCtrl m_list;
    GUID m_linkId = GUID_NULL;
    // The user clicked the link box: only then do the hosts' links change on OK.
    bool m_linkTouched = false;
};
