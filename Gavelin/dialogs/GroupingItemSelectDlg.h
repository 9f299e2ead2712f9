#pragma once
#include "ui/Dialog.h"
#include "model/AssetMasterDB.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The asset item by which the host list is grouped.
class CGroupingItemSelectDlg : public CDialog {
public:
    explicit CGroupingItemSelectDlg(const CAssetMasterDB& master, HWND parent = nullptr);

    // The items offered, (name, key id), group by group and within a group in display order; entries whose key is
    // missing are left out.
    static std::vector<std::pair<std::wstring, std::wstring>> ListItems(const CAssetMasterDB& master);

    // In: the current key id; out after OK: the chosen one (unchanged without a selection).
    std::wstring m_keyId;
    std::wstring GetResultText() const { return m_keyId; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;
    void OnOK() override;
    void OnDestroy() override;

private:
    const CAssetMasterDB& m_master;
    // The key ids the combo items point at.
    std::vector<std::unique_ptr<std::wstring>> m_itemKeys;
};
