#pragma once
#include "GuidItemListCtrl.h"

#include "ui/Dialog.h"

class CGavelinDB;

// The catalogue of external programs: adds, edits and deletes them in the data store at once (the one dialog that
// writes to the store itself), so it has OK only.
class CExternalProgramListDlg : public CDialog {
public:
    // store: the document's store; null when the program has none (every operation then fails as the store would).
    explicit CExternalProgramListDlg(CGavelinDB* store, HWND parent = nullptr);

    const CGuidItemListCtrl& GetList() const { return m_list; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;

private:
    void FillList();
    void UpdateButtons();
    void OnAdd();
    void OnEdit();
    void OnDelete();

    CGavelinDB* m_store;
    CGuidItemListCtrl m_list;
};
