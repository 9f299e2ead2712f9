#pragma once
#include "GavelinTreeCtrl.h"
#include "TreeDataSource.h"

#include "ui/Dialog.h"

// The resizable dialog of the folder and host choices: a navigation tree with the dialog's own node mask, filled from
// the caller's data source, and OK enabled while the selected node is of a kind the dialog takes. No drag starts from
// its tree and nothing can be dropped on it: the drop commands act on the main window's tree.
class CTreeSelectDlg : public CDialog {
public:
    // After IDOK: the chosen node's id (a FolderId, GUID_NULL for the folders root, or a HostId).
    GUID GetSelectedId() const { return m_selectedId; }
    CGavelinTreeCtrl& Tree() { return m_tree; }

protected:
    using KindRule = bool (*)(DWORD kind);
    CTreeSelectDlg(UINT templateId, DWORD nodeMask, KindRule accepts, ITreeDataSource* source, HWND parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout();
    RECT GripRect() const;
    void OnSelectionChanged();

    CGavelinTreeCtrl m_tree;
    KindRule m_accepts;
    ITreeDataSource* m_source;
    GUID m_selectedId = GUID_NULL;
    RECT m_grip = {};  // where the size grip was last painted
};
