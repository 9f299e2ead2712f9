#pragma once
#include "ui/ListViewCtrl.h"
#include "ui/View.h"

#include <string>

// The base of the main window's report views (the host list, the action log): a list view control taken over as a
// view, with the "Explorer" look, press-and-hold acting as a right click, and columns described by header items.
class CBaseListView : public CView {
public:
    // One column of a derived view, held by value in the view's array of columns.
    class CHeaderItem {
    public:
        virtual ~CHeaderItem() = default;
        virtual std::wstring GetTitle() const = 0;
        // 0 left, 2 centred.
        virtual int GetFormat() const = 0;

        DWORD Id = 0;         // which datum the column shows
        DWORD Width = 0;      // pixels at the screen's DPI, used when the column is inserted
        BOOL Ascending = FALSE;
    };

    // Creates the list control ("SysListView32", WS_CHILD | WS_VISIBLE | WS_BORDER and what PreCreateWindow makes of
    // the style) and takes it over as this view.
    bool CreateListView(HWND parent, UINT id, CDocument* document);
    // The frame's way of creating a view: the list's own style, whatever style says.
    bool CreateView(HWND parent, UINT id, DWORD style, CDocument* document) override;
    void OnInitialUpdate() override;
    // 0: a press-and-hold on a touch screen becomes a right click.
    static LRESULT GetGestureStatus() { return 0; }
    // The list control this view is; its rows' data goes with the rows.
    CListViewCtrl List() const { return CListViewCtrl(m_hWnd); }

protected:
    // The list's creation style; derived views add or clear list styles.
    virtual DWORD PreCreateWindow(DWORD style) { return style; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
