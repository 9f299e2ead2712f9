#pragma once
#include "BaseListView.h"
#include "GavelinViewSite.h"

#include "engine/ActionLogRecord.h"
#include "model/Host.h"

#include <string>
#include <vector>

// The main window's action log view: the records of the action log files, newest first, up to the
// ActionLogMaxViewItems setting, in an owner-data report list (the view keeps the records; the list asks for each
// cell's text as it draws). Its row menu copies rows, selects all and opens the host sheet of the rows' hosts; the
// tree's menu clears the log.
class CActionLogView : public CBaseListView {
public:
    class CHeaderItem : public CBaseListView::CHeaderItem {
    public:
        CHeaderItem(DWORD id, DWORD width)
        {
            Id = id;
            Width = width;
        }
        std::wstring GetTitle() const override;
        int GetFormat() const override { return 0; }
    };

    explicit CActionLogView(CGavelinViewSite& site);
    ~CActionLogView() override;

    void OnInitialUpdate() override;
    // Reads the log again when the tree's selected node is the action log; any other node leaves the view empty.
    void Refresh();
    // "<count> アイテム" while the view is shown.
    bool GetStatusText(std::wstring& text) const override;

    const std::vector<CHeaderItem>& GetColumns() const { return m_columns; }
    const std::vector<CActionLogRecord>& GetRecords() const { return m_records; }
    // The text the copy command puts on the clipboard: the selected rows, tab-separated, one line each.
    std::wstring GetSelectedRowsText() const;

protected:
    DWORD PreCreateWindow(DWORD style) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    const CCommandTableBase* GetCommandTable() const override;

private:
    // Commands (the table in ActionLogView.cpp) and their rules.
    void OnRefresh(UINT) { Refresh(); }
    void OnClearLog(UINT);
    void OnCopy(UINT);
    void OnSelectAll(UINT);
    void OnHostProperties(UINT);
    bool HasSelection(UINT) const;
    bool CanShowHostProperties(UINT) const;
    // The hosts behind the selected rows, each once; false (and the store's result in hr) when they cannot be read.
    bool ReadSelectedHosts(std::vector<CHost>& hosts, HRESULT& hr) const;

    void DeleteAllItems();
    void OnGetDispInfo(NMLVDISPINFOW& info) const;
    void OnContextMenu(POINT point);
    // Asks the frame to show the status text again, once the message at hand is done.
    void UpdateStatusText();

    CGavelinViewSite& m_site;
    std::vector<CHeaderItem> m_columns;
    std::vector<CActionLogRecord> m_records;
    bool m_initialized = false;
};
