#pragma once
#include <windows.h>

#include "model/Host.h"

#include <string>
#include <vector>

// The host list's rules that need no window: columns and their saved layout, cell texts, sort keys and order, the
// header click, list-view group keys, the power command ranges. The view and its tests share them.

// Column ids: which datum of a host a column shows.
enum HostColumnId : DWORD {
    HostColumnDisplayName = 0,
    HostColumnHostName = 1,
    HostColumnIPAddress = 2,
    HostColumnBroadcastAddress = 3,
    HostColumnMacAddress = 4,
    HostColumnPowerStatus = 5,
    HostColumnGroups = 6,
    HostColumnComment = 7,
};
constexpr size_t kHostColumnCount = 8;

// Grouping modes of the list (HostListViewGroupingGroupSortItem).
constexpr DWORD kGroupingNone = 0;
constexpr DWORD kGroupingByAsset = 1;
constexpr DWORD kGroupingByAssetItem = 0xF0000000;

// One column of a saved layout.
struct HostColumnLayout {
    DWORD Id = 0;
    DWORD Width = 0;
    bool operator==(const HostColumnLayout&) const = default;
};

// The saved layout text: "%u" of (Width << 16) | Id per column, joined by ",". Reading skips empty entries and reads an
// entry that is no number as 0; the caller discards a layout that is not exactly kHostColumnCount columns.
std::vector<HostColumnLayout> ParseHostListLayout(const std::wstring& text);
std::wstring FormatHostListLayout(const std::vector<HostColumnLayout>& columns);
// Width at 96 dpi of a column in the default layout; 0 for an unknown id.
DWORD DefaultHostColumnWidth(DWORD id);
// 0 left, 2 centred (the address columns, which sort by their address key).
int HostColumnFormat(DWORD id);

// "%03d.%03d.%03d.%03d" of the address the text names (an empty text counts as 0.0.0.0), so that the keys sort as the
// addresses do.
std::wstring FormatIpSortKey(const std::wstring& text);

// The cell text of a host in the column of that id; empty for an unknown id.
std::wstring HostCellText(const CHost& host, DWORD id);
// The row image by power status: on 0, off 1, anything else 2.
int HostImageIndex(DWORD powerStatus);
// What a row of a column sorts by: its cell text, or the address key for the centred columns.
std::wstring HostSortKey(const std::wstring& cellText, int format);

// The rank of each key in the order lstrcmpW gives (equal keys share a rank). Sorting rows by rank is the row
// comparison of the list done once per row instead of once per comparison.
std::vector<int> RankSortKeys(const std::vector<std::wstring>& keys);

// The sort state of a list whose columns each keep a direction.
struct HostListSortState {
    int SortColumn = -1;               // index into the columns; -1 unsorted
    std::vector<BOOL> Ascending;       // per column
};
// A click on the header of column i: a new sort column keeps its direction, the sort column's direction turns.
void ClickHostListHeader(HostListSortState& state, int index);
// Sort by a column id from the menu. Answers TRUE when the list is to be sorted again (SortItems runs): the column was
// not the sort column, or the id is not among the columns and a sort column was set (which is then cleared).
bool SortHostListById(HostListSortState& state, const std::vector<DWORD>& columnIds, DWORD id);

// The list-view group of a host: its key and, for a new group, the header text.
struct HostGroupKey {
    std::wstring Key;
    std::wstring Header;
};
HostGroupKey GetHostGroupKey(const CHost& host, DWORD groupingMode, const std::wstring& customKey);

// The power command ranges: 28 ids per action from 32777, in the order of the action types 2 to 7.
constexpr UINT kPowerCommandFirst = 32777;
constexpr UINT kPowerCommandRangeSize = 28;
constexpr UINT kPowerCommandLast = kPowerCommandFirst + 6 * kPowerCommandRangeSize - 1;
struct PowerCommandTarget {
    DWORD ActionType = 0;
    UINT Offset = 0;       // 0 the selected rows, 1..26 group A..Z, 27 every group
    UINT BaseId = 0;
    DWORD GroupMask = 0;   // the group mask of offsets 1..27; 0 for the selected rows
};
// FALSE for an id outside the six ranges.
bool GetPowerCommandTarget(UINT id, PowerCommandTarget& target);

// What the enabled state of the host list's commands depends on.
struct HostCommandContext {
    int SelectedRows = 0;
    DWORD NodeKind = 0;                 // the tree's selected node; 0 when none
    DWORD GroupingMode = kGroupingNone;
};
// Whether a command of the host list's menus (the row context menu, the main menu, the toolbar) is enabled. FALSE for
// an id without a rule of the list: the group and all-group power commands, which stay enabled on an empty list too,
// and every command that is not the list's.
bool GetHostCommandEnabled(UINT id, const HostCommandContext& context, bool& enabled);

// The host a duplicate starts from: a copy of everything but the names, the own ids (host and asset record, GUID_NULL
// until the store gives new ones) and the power state, which is unknown.
CHost DuplicateHostRecord(const CHost& host);

// The rows to delete, each once and from the highest number to the lowest, so that the numbers of those not yet
// deleted stay valid.
std::vector<int> RowsToDelete(std::vector<int> rows);
