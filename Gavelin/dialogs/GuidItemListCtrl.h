#pragma once
#include "ui/ListViewCtrl.h"
#include "ui/Window.h"

#include <string>
#include <vector>

// A report list of a dialog whose rows each carry a record id. The list owns the ids: they go with their rows,
// however the rows are deleted (one, all of them, or with the window).
class CGuidItemListCtrl : public CWindow {
public:
    // Takes over the list of a dialog template.
    bool SubclassList(HWND list);

    CListViewCtrl List() const { return CListViewCtrl(m_hWnd); }
    // Appends a row with its texts and id; answers its index, -1 on failure.
    int AddItem(const std::vector<std::wstring>& texts, const GUID& id);
    // The id of a row; GUID_NULL for a row that does not exist.
    GUID GetItemId(int row) const;
    // The first selected row, -1 when none is.
    int GetSelectedRow() const;
    void DeleteItem(int row);
    void DeleteAllItems();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
