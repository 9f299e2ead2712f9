#pragma once
#include "BaseListView.h"
#include "GavelinViewSite.h"
#include "HostGroupTable.h"
#include "HostList.h"
#include "HostListRules.h"

#include "model/Host.h"
#include "store/GavelinDB.h"

#include "base/Guid.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CActionManager;

// Runs the host sheet modally on the hosts, with the site's store, current folder and plug-ins (showHostValues and
// captionId as CHostPropertySheet takes them); true when it ended with OK and the hosts hold what was entered.
bool RunHostSheet(CGavelinViewSite& site, HWND parent, std::vector<CHost>& hosts, bool showHostValues,
                  UINT captionId);
// The properties sheet on the hosts until the store takes what was entered (UpdateHosts) or the user cancels: a
// refusal (a name already taken in the folder) is shown over parent's window with message 13034, and the sheet opens
// again on what was typed. True when the hosts were stored.
bool EditHostsUntilStored(CGavelinViewSite& site, HWND parent, std::vector<CHost>& hosts);

// HostId -> row index of the rows a command acts on.
using HostRowMap = std::map<GUID, int, GuidLess>;

// The main window's host list: one row per host of the tree's selected node, in report or icon style, sortable by
// any column, grouped by asset or by an asset item, with the power commands for the selected rows, a group or every
// group, and the linked actions at start-up and at the end of a session.
class CGavelinView : public CBaseListView, public IHostList {
public:
    class CHeaderItem : public CBaseListView::CHeaderItem {
    public:
        CHeaderItem() = default;
        CHeaderItem(DWORD id, DWORD width)
        {
            Id = id;
            Width = width;
        }
        std::wstring GetTitle() const override;
        int GetFormat() const override;
    };

    explicit CGavelinView(CGavelinViewSite& site);
    ~CGavelinView() override;

    void OnInitialUpdate() override;

    // Row operations of the commands.
    void Refresh();
    void SetItems(const std::vector<CHost>& hosts);
    void UpdateItems(const HostRowMap& rows, const std::vector<CHost>& hosts);
    void DeleteAllItems();
    void GetSelectedItems(HostRowMap& rows) const;
    static void GetItemHostIds(const HostRowMap& rows, std::vector<GUID>& ids);
    static std::wstring GetColumnText(const CHost& host, DWORD id) ;

    // Runs one action on the hosts in the progress dialog, modally; answers the dialog's result.
    INT_PTR RunModal(DWORD actionType, const std::vector<CHost>& hosts, const wchar_t* parameter,
                     bool ignoreFailures = false);
    // Powers on the start-up groups after the configured delay (waited for from the message loop), then goes on with
    // `then` (also when the hosts cannot be read). A start-up power-on still waiting is replaced.
    void RunStartupPowerOn(std::function<void()> then = {});

    // IHostList: what the frame asks of the list.
    void RunLinkedActions(LPARAM trigger) override;
    void OnResumed() override;
    void OnSettingsChanged() override;
    void RunGroupCommand(UINT id) override;
    void ShowHostStatus(const std::vector<HostCheckResult>& results) override;
    void ShowHostAssets(const std::vector<GUID>& hostIds) override;
    void ShowPendingHostStatus() override;
    // How often at most the status run's rows are rewritten and repainted while it goes on; tests set 0 to see each
    // batch at once.
    static DWORD s_statusRepaintMs;
    // How long the linked actions may hold the frame's thread (kLinkedActionsBoundMs); tests shorten it.
    void SetLinkedActionsBound(DWORD milliseconds) { m_linkedActionsBoundMs = milliseconds; }
    static const DWORD kLinkedActionsBoundMs;

    // The view's state, for the frame's menus and the tests.
    const std::vector<CHeaderItem>& GetColumns() const { return m_columns; }
    int GetSortColumn() const { return m_sortColumn; }
    DWORD GetGroupingMode() const { return m_groupingMode; }
    BOOL IsGroupingAscending() const { return m_groupingAscending; }
    const std::wstring& GetGroupingCustomKey() const { return m_groupingCustomKey; }
    const CHostGroupTable& GetGroups() const { return m_groups; }
    bool IsGroupViewEnabled() const { return m_groupViewEnabled; }
    // The HostId and the group id of a row; FALSE for a row that does not exist.
    bool GetRowHost(int row, GUID& hostId, int& groupId) const;
    // A refresh of host information is running or writing its results (the window answers meanwhile).
    bool IsRefreshingHostInfo() const { return m_hostInfoRun != nullptr || m_hostInfoWrites != nullptr; }

protected:
    DWORD PreCreateWindow(DWORD style) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    const CCommandTableBase* GetCommandTable() const override;

private:
    // What a row keeps: its host's id (the only host datum in the row), its group and its place in the current sort.
    struct Row : CListRowData {
        GUID HostId = GUID_NULL;
        int GroupId = 0;
        int SortRank = 0;
    };

    // Commands (the table in GavelinView.cpp) and their rules.
    void OnRefresh(UINT) { Refresh(); }
    void OnRefreshHosts(UINT) { RefreshHosts(); }
    void OnChangeStyle(UINT);
    void OnListStyle(UINT id);
    void OnSelectAll(UINT);
    void OnInvertSelection(UINT);
    template <DWORD ColumnId>
    void OnSortBy(UINT);
    void OnSortOrder(UINT id);
    void OnGroupByAsset(UINT);
    void OnGroupingNone(UINT);
    void OnGroupByItem(UINT);
    void OnGroupingOrder(UINT id);
    void OnPowerCommand(UINT id);
    void OnNewHost(UINT);
    void OnDuplicateHost(UINT);
    void OnHostProperties(UINT);
    void OnDeleteHosts(UINT);
    // Remote commands and external programs (GavelinViewRemote.cpp).
    void OnSendMessage(UINT);
    void OnRunProgram(UINT);
    void OnExternalProgram(UINT id);
    void OnRefreshHostInfo(UINT);
    void OnUpdateAssetInfo(UINT);
    bool IsHostInfoRefreshEnabled(UINT id) const;
    void PollHostInfoRefresh();
    void WriteHostInfoSlice();
    // The selected rows' hosts, in the order of their ids; a failure has been reported.
    HRESULT ReadSelectedHosts(std::vector<CHost>& hosts, HostParts parts);
    // The row menu's external programs (only a single selected host is read for them).
    void ShowContextMenu(HMENU popup);
    // The rows that show these hosts now.
    HostRowMap RowsOfHosts(const std::vector<CHost>& hosts) const;
    void OnMoveToFolder(UINT);
    void OnDropHosts(UINT);
    void OnBeginDrag();
    void MoveSelectedHosts(const GUID& folderId);
    // The rule of the host list's menus (GetHostCommandEnabled) for this list now.
    bool IsEnabledByRule(UINT id) const;
    bool IsListStyle(UINT id) const;
    template <DWORD ColumnId>
    bool IsSortedBy(UINT) const;
    bool IsSortOrder(UINT id) const;
    template <DWORD Mode>
    bool IsGroupingMode(UINT) const;
    bool IsGroupingOrder(UINT id) const;

    void LoadColumns();
    void ApplySettings();
    void InsertColumns();
    void SetImageLists();
    void SetItem(const CHost& host);
    void UpdateItem(int row, const CHost& host);
    int AssignGroup(const CHost& host);
    void RefreshHosts();
    void SortItems();
    void SaveSortSettings();
    void SortById(DWORD id);
    void OnHeaderClick(int index);
    void OnDividerDoubleClick(int index);
    void ApplyGroupingSettings();
    bool IsSorted() const { return m_sortColumn >= 0 && static_cast<size_t>(m_sortColumn) < m_columns.size(); }
    HostCommandContext GetCommandContext() const;
    void OnContextMenu(POINT point);
    void FinishStartupRun();
    // A linked-action run that outlived its bound goes on cancelled; it is let go once it has ended.
    void KeepUntilEnded(std::unique_ptr<CActionManager> run);
    void ReleaseEndedRuns();
    void OnDestroy();
    Row* RowData(int row) const { return List().GetRowDataAs<Row>(row); }
    // Maps every row by its host for the status run's batches; made once the rows are in their order after a fill or
    // a sort, so that the run's first batch does not spend tens of milliseconds on ten thousand rows.
    void MapStatusRows();
    // The rows the run changed show now, or with the next burst (s_statusRepaintMs after the last).
    void ShowStatusBurst();
    std::vector<std::wstring> RowTexts(const CHost& host) const;
    void ReportReadFailure(HRESULT hr);
    // Runs the host sheet on the hosts; TRUE when the user confirmed it.
    bool RunHostSheet(std::vector<CHost>& hosts, bool showHostValues, UINT captionId);
    // Reads the selected rows' hosts; FALSE after the failure has been reported.
    bool ReadSelectedHosts(HostRowMap& rows, std::vector<CHost>& hosts);
    // The create sheet on the one host (a new one, or a duplicate that shows its values) until the store adds it or
    // the user cancels; a refusal opens the sheet again on what was typed. The new row is shown.
    void CreateHost(std::vector<CHost>& hosts, bool showHostValues);
    // Deletes the rows, from the highest number to the lowest.
    void DeleteRows(const HostRowMap& rows);

    static int CALLBACK CompareGroups(int first, int second, void* view);

    CGavelinViewSite& m_site;
    std::vector<CHeaderItem> m_columns;
    // Rows by host for the status run's batches, and the row count they were made at.
    HostRowMap m_statusRows;
    int m_statusRowCount = -1;
    // A row the run changed: the values it wrote (without their asset properties), or, with Host, the host read
    // again after its asset values were written, which the row then shows whole.
    struct PendingRow {
        HostCheckResult Status;
        std::unique_ptr<CHost> Host;
    };
    // What the status run handed over and the rows do not show yet, oldest first; the one-shot timer that shows it,
    // and when the rows last showed the run's statuses (tick count; none yet while m_statusShown is false).
    std::vector<PendingRow> m_pendingRows;
    UINT_PTR m_statusRepaint = 0;
    DWORD m_statusShownAt = 0;
    bool m_statusShown = false;
    int m_sortColumn = -1;
    bool m_initialized = false;
    CHostGroupTable m_groups;
    BOOL m_groupingAscending = TRUE;
    DWORD m_groupingMode = 0;
    std::wstring m_groupingCustomKey;
    bool m_groupViewEnabled = false;
    UINT_PTR m_startupRun = 0;   // the start-up power-on waiting for its delay
    std::function<void()> m_afterStartupRun;
    DWORD m_linkedActionsBoundMs = kLinkedActionsBoundMs;
    std::vector<std::unique_ptr<CActionManager>> m_cancelledRuns;
    std::unique_ptr<CActionManager> m_hostInfoRun;   // refresh host information, until its run has ended
    struct HostInfoWrites;
    std::shared_ptr<HostInfoWrites> m_hostInfoWrites;   // then its results, until they are written
};
