/*
 * Holds the host list's rules that need no window, as free functions over CHost and plain state. A
 * saved layout string is parsed into column ids and widths, and formatted back the same way. Each
 * row's cell text comes from HostCellText, and HostSortKey turns it into a sort key, with the
 * address columns getting a zero-padded dotted key. RankSortKeys then ranks all keys once, so rows
 * compare as integers. Header clicks and menu sorts change a HostListSortState, GetHostGroupKey
 * yields list-view groups, and command ids are mapped to power targets and enabled states against
 * a HostCommandContext.
 */
#include "HostListRules.h"
#include "GavelinViewSite.h"

#include "res/Resource.h"

#include "base/AddressText.h"
#include "base/Guid.h"
#include "base/ResourceString.h"
#include "base/Text.h"
#include "model/Group.h"

#include <algorithm>
#include <functional>
#include <cwchar>
#include <numeric>

namespace {

// Indexed by HostColumnId, so the order must follow the enum: 125 for the display name through 140
// for the comment.
constexpr DWORD kDefaultWidths[kHostColumnCount] = {125, 100, 90, 90, 110, 45, 60, 140};

const wchar_t kAssetNameProperty[] = L"tanwick.gavelin.v3.AssetName";
const wchar_t kAssetIdProperty[] = L"tanwick.gavelin.v3.AssetId";

}  // namespace

std::vector<HostColumnLayout> ParseHostListLayout(const std::wstring& text)
{
    std::vector<HostColumnLayout> columns;
    size_t start = 0;
    // Using <= lets the last entry be read, whether it follows the final comma or is the whole
    // text. For an empty text, one empty entry is skipped and the loop ends with start at 1.
    while (start <= text.size()) {
        size_t end = text.find(L',', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring entry = text.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) continue;
        unsigned long value = 0;
        // swscanf stops at the first non-digit, so "12x" reads as 12, and an entry with no leading
        // number reads as 0. Example: "8192000" is 125 << 16, giving Id 0 and Width 125.
        if (swscanf(entry.c_str(), L"%lu", &value) != 1) value = 0;
        columns.push_back({value & 0xFFFF, (value >> 16) & 0xFFFF});
    }
    return columns;
}

std::wstring FormatHostListLayout(const std::vector<HostColumnLayout>& columns)
{
    std::wstring text;
    for (const HostColumnLayout& column : columns) {
        if (!text.empty()) text += L',';
        // Only the low 16 bits of width and id are kept, the inverse of ParseHostListLayout's
        // split; width 90 for id 3 gives 90 * 65536 + 3 = 5898243.
        text += Format(L"%u", static_cast<unsigned>(((column.Width & 0xFFFF) << 16) | (column.Id & 0xFFFF)));
    }
    return text;
}

DWORD DefaultHostColumnWidth(DWORD id)
{
    return id < kHostColumnCount ? kDefaultWidths[id] : 0;
}

int HostColumnFormat(DWORD id)
{
    return id == HostColumnIPAddress || id == HostColumnBroadcastAddress ? 2 : 0;
}

std::wstring FormatIpSortKey(const std::wstring& text)
{
    // An empty text skips parsing and gives 0.0.0.0. The high byte is printed first and each byte
    // is padded to three digits, so a plain string compare orders the keys by address, byte by
    // byte.
    DWORD address = text.empty() ? 0 : ParseIPv4Address(text.c_str());
    return Format(L"%03d.%03d.%03d.%03d", static_cast<int>((address >> 24) & 0xFF),
                  static_cast<int>((address >> 16) & 0xFF), static_cast<int>((address >> 8) & 0xFF),
                  static_cast<int>(address & 0xFF));
}

std::wstring HostCellText(const CHost& host, DWORD id)
{
    switch (id) {
    case HostColumnDisplayName: return host.DisplayName;
    case HostColumnHostName: return host.HostName;
    case HostColumnIPAddress: return FormatIPv4Address(host.IPAddress);
    case HostColumnBroadcastAddress: return FormatIPv4Address(host.BroadcastAddress);
    case HostColumnMacAddress: return FormatMacAddress(host.MACAddress);
    case HostColumnPowerStatus:
        // Any status other than off and on shows the unknown string.
        switch (host.PowerStatus) {
        case PowerStatusOff: return LoadResourceString(IDS_POWER_OFF);
        case PowerStatusOn: return LoadResourceString(IDS_POWER_ON);
        default: return LoadResourceString(IDS_POWER_UNKNOWN);
        }
    case HostColumnGroups: return GroupFlagToLetters(host.GroupFlag);
    case HostColumnComment: return host.Comment;
    default: return std::wstring();
    }
}

int HostImageIndex(DWORD powerStatus)
{
    switch (powerStatus) {
    case PowerStatusOn: return 0;
    case PowerStatusOff: return 1;
    default: return 2;
    }
}

std::wstring HostSortKey(const std::wstring& cellText, int format)
{
    // Format 2 is what HostColumnFormat gives the two address columns, so the column's alignment
    // also selects its key; any other format sorts by the raw text.
    return format == 2 ? FormatIpSortKey(cellText) : cellText;
}

std::vector<int> RankSortKeys(const std::vector<std::wstring>& keys)
{
    // Indices are sorted rather than the strings, so each key's original position is known when
    // its rank is written back.
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // std::sort is not stable, but equal keys get the same rank below, so their relative order
    // here has no effect.
    std::sort(order.begin(), order.end(),
              [&keys](size_t a, size_t b) { return lstrcmpW(keys[a].c_str(), keys[b].c_str()) < 0; });
    std::vector<int> ranks(keys.size());
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // The rank rises only when a key differs from the one before it in sorted order. Example:
        // keys {"b","a","b"} sort to indices 1,0,2 and give ranks {1,0,1}.
        if (i > 0 && lstrcmpW(keys[order[i - 1]].c_str(), keys[order[i]].c_str()) != 0) ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

void ClickHostListHeader(HostListSortState& state, int index)
{
    // An index outside the per-column direction vector is ignored, so SortColumn is only ever set
    // to a valid position in it.
    if (index < 0 || static_cast<size_t>(index) >= state.Ascending.size()) return;
    // Only a repeat click flips the direction; a click on another column keeps that column's own
    // stored direction.
    if (index == state.SortColumn) state.Ascending[index] = !state.Ascending[index];
    state.SortColumn = index;
}

bool SortHostListById(HostListSortState& state, const std::vector<DWORD>& columnIds, DWORD id)
{
    auto found = std::find(columnIds.begin(), columnIds.end(), id);
    if (found == columnIds.end()) {
        // False means nothing changed, so the caller can skip a re-sort: either an absent id with
        // no sort column set, or the current column chosen again.
        if (state.SortColumn == -1) return false;
        state.SortColumn = -1;
        return true;
    }
    // Example: ids {0,2,5} and id 5 give index 2; if SortColumn was 0, it becomes 2 and true is
    // returned.
    int index = static_cast<int>(found - columnIds.begin());
    if (index == state.SortColumn) return false;
    state.SortColumn = index;
    return true;
}

HostGroupKey GetHostGroupKey(const CHost& host, DWORD groupingMode, const std::wstring& customKey)
{
    HostGroupKey group;
    // Any other mode, including kGroupingNone, leaves both Key and Header empty.
    if (groupingMode == kGroupingByAsset) {
        // A host that refers to another asset groups under that asset's id; only when RefedAssetId
        // is null does the host's own AssetId key the group.
        group.Key = GuidToString(IsNullGuid(host.RefedAssetId) ? host.AssetId : host.RefedAssetId);
        group.Header = host.GetAssetProperty(kAssetNameProperty);
        if (group.Header.empty()) group.Header = LoadResourceString(IDS_NO_VALUE);
        std::wstring assetId = host.GetAssetProperty(kAssetIdProperty);
        // The asset id property, when present, follows the name in parentheses, so same-named
        // assets get different headers.
        if (!assetId.empty()) group.Header += Format(L" (%ls)", assetId.c_str());
    } else if (groupingMode == kGroupingByAssetItem) {
        group.Key = host.GetAssetProperty(customKey);
        // Hosts lacking the chosen property share the empty key and the no-value header.
        group.Header = group.Key.empty() ? LoadResourceString(IDS_NO_VALUE) : group.Key;
    }
    return group;
}

bool GetPowerCommandTarget(UINT id, PowerCommandTarget& target)
{
    if (id < kPowerCommandFirst || id > kPowerCommandLast) return false;
    // Integer division picks which of the six 28-id ranges holds the id, and ActionType counts
    // from 2 for the first range.
    UINT range = (id - kPowerCommandFirst) / kPowerCommandRangeSize;
    target.ActionType = 2 + range;
    target.BaseId = kPowerCommandFirst + range * kPowerCommandRangeSize;
    target.Offset = id - target.BaseId;
    // Example: id 32808 lies in range 1 (32805..32832), giving ActionType 3, Offset 3 and
    // GroupMask 1 << 2 = 4, which is group C. Offset 27 sets every bit.
    if (target.Offset == 0) {
        target.GroupMask = 0;
    } else if (target.Offset <= 26) {
        target.GroupMask = 1u << (target.Offset - 1);
    } else {
        target.GroupMask = 0xFFFFFFFF;
    }
    return true;
}

namespace {

// The nodes that list hosts of a folder, where a new host can be put.
bool IsFolderNode(DWORD kind)
{
    return kind == HostListNodeAllHosts || kind == HostListNodeFoldersRoot || kind == HostListNodeFolder;
}

}  // namespace

bool GetHostCommandEnabled(UINT id, const HostCommandContext& context, bool& enabled)
{
    const bool selection = context.SelectedRows > 0;
    PowerCommandTarget target;
    if (GetPowerCommandTarget(id, target)) {
        // Group and all-group power commands report no rule and leave enabled unchanged; only the
        // selected-rows command follows the selection.
        if (target.Offset != 0) return false;
        enabled = selection;
        return true;
    }
    switch (id) {
    case ID_HOST_NEW:
        // New hosts can only be added where a folder's hosts are listed.
        enabled = IsFolderNode(context.NodeKind);
        return true;
    case ID_HOST_DUPLICATE:
        // Duplicate also needs exactly one source row.
        enabled = IsFolderNode(context.NodeKind) && context.SelectedRows == 1;
        return true;
    case ID_HOST_DELETE:
    case ID_HOST_MOVE_TO_FOLDER:
    case ID_HOST_PROPERTIES:
    case ID_HOST_REFRESH_INFO:
    case ID_HOST_UPDATE_ASSET:
    case ID_SEND_MESSAGE:
    case ID_RUN_PROGRAM:
        enabled = selection;
        return true;
    case ID_VIEW_LARGEICON:
    case ID_VIEW_DETAILS:
    case ID_VIEW_SMALLICON:
    case ID_SORT_BY_NAME:
    case ID_SORT_BY_HOST_NAME:
    case ID_SORT_BY_IP_ADDRESS:
    case ID_SORT_BY_BROADCAST_ADDRESS:
    case ID_SORT_BY_MAC_ADDRESS:
    case ID_SORT_BY_STATE:
    case ID_SORT_BY_GROUP:
    case ID_SORT_BY_COMMENT:
    case ID_SORT_ASCENDING:
    case ID_SORT_DESCENDING:
    case ID_GROUPING_NONE:
    case ID_GROUPING_BY_ASSET:
    case ID_GROUPING_BY_ITEM:
        // The view, sort and grouping-mode choices do not depend on the selection or the node.
        enabled = true;
        return true;
    case ID_GROUPING_ASCENDING:
    case ID_GROUPING_DESCENDING:
        // The grouping direction only matters once a grouping mode is set.
        enabled = context.GroupingMode != kGroupingNone;
        return true;
    // For an unknown id, enabled is left as the caller passed it.
    default:
        return false;
    }
}

CHost DuplicateHostRecord(const CHost& host)
{
    // Every field other than those cleared below is taken from the source host.
    CHost copy = host;
    copy.HostName.clear();
    copy.DisplayName.clear();
    copy.PowerStatus = PowerStatusUnknown;
    copy.HostId = GUID_NULL;
    copy.AssetId = GUID_NULL;
    return copy;
}

std::vector<int> RowsToDelete(std::vector<int> rows)
{
    // Descending order means each deletion leaves the lower row numbers unchanged. Sorting first
    // puts duplicates next to each other, so std::unique removes them: {2,5,2} becomes {5,2}.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}
