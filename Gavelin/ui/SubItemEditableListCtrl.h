#pragma once
#include "Window.h"

#include <string>

// A report list whose cells are edited in place: a double click on a cell opens an edit over it (one at a time).
// The parent hears LVN_BEGINLABELEDITW when the edit is about to open (0 refuses it: no edit opens) and
// LVN_ENDLABELEDITW with the typed text when it closes (nonzero takes the text into the cell). The list's own label
// editing is never used. Its rows may carry data (CListViewCtrl), which goes with them.
class CSubItemEditableListCtrl : public CWindow {
public:
    // The in-place edit: Enter and Esc hand the focus back to the list, which ends the edit with the text as typed.
    class CLabelEdit : public CWindow {
    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    };

    static constexpr UINT kEditId = 1;

    // Takes over a list from a dialog template, without LVS_EDITLABELS.
    bool SubclassList(HWND list);
    // Creates the list; LVS_EDITLABELS is cleared from the style.
    bool CreateList(DWORD style, const RECT& rect, HWND parent, UINT id);

    // Edits that cell; the edit, or null when none opened (also while an edit is open: it keeps its cell).
    CLabelEdit* EditSubItem(int row, int column);
    CLabelEdit* GetEdit() { return m_edit.m_hWnd ? &m_edit : nullptr; }
    int GetEditRow() const { return m_editRow; }
    int GetEditColumn() const { return m_editColumn; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CLabelEdit* BeginEdit();
    void OnLButtonDblClk(LPARAM point);
    void OnEditKillFocus();
    // The parent's answer to a notification about the edited cell; TRUE without a parent.
    bool NotifyParent(UINT code, const std::wstring& text);

    CLabelEdit m_edit;
    int m_editRow = -1;
    int m_editColumn = -1;
};
