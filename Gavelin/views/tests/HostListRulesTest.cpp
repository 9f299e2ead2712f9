/*
 * Checks the rules behind the host list and the action dialog, one case table at a time: the
 * column layout text, default widths and formats, address sort keys, cell texts and images, sort
 * ranks, header and menu sorting, grouping keys, power command ids, which row-menu commands are
 * enabled, the dialog's type, state and error texts and its close decision, and the group table's
 * ids and ordering. Each test loops over its table and tags every failure with the case's name,
 * text or id.
 */
#include "views/ActionDlg.h"
#include "views/HostGroupTable.h"
#include "views/GavelinViewSite.h"
#include "views/HostListRules.h"
#include "res/Resource.h"

#include "base/Guid.h"

#include <gtest/gtest.h>

namespace {

TEST(HostListRules, LayoutTextParsesEntryByEntry)
{
    struct Case {
        const wchar_t* text;
        std::vector<HostColumnLayout> columns;
    };
    const Case cases[] = {
        {L"", {}},
        {L"8192000", {{0, 125}}},
        {L"8192000,,6553601", {{0, 125}, {1, 100}}},                 // empty entries are skipped
        {L",8192000,", {{0, 125}}},
        {L"8192000,abc,6553601", {{0, 125}, {0, 0}, {1, 100}}},      // no number: Id 0, width 0 at that place
        {L"4294967295", {{0xFFFF, 0xFFFF}}},
        {L"65543", {{7, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseHostListLayout(c.text), c.columns);
    }
}

TEST(HostListRules, LayoutTextRoundTripsAndKeepsTheLow16BitsOfWidthAndId)
{
    std::vector<HostColumnLayout> columns;
    // Ids 7 down to 0 with their default widths, so the round trip also shows that the order of
    // entries is kept and not sorted by id.
    for (DWORD id = 0; id < kHostColumnCount; ++id) columns.push_back({7 - id, DefaultHostColumnWidth(7 - id)});
    std::wstring text = FormatHostListLayout(columns);
    EXPECT_EQ(ParseHostListLayout(text), columns);
    EXPECT_EQ(FormatHostListLayout({{0, 125}, {1, 100}}), L"8192000,6553601");
    // Only the low 16 bits of each field are written: id 0x10002 becomes 2 and width 0x10005
    // becomes 5, giving 5 × 65536 + 2 = 327682.
    EXPECT_EQ(FormatHostListLayout({{0x10002, 0x10005}}), L"327682");
}

TEST(HostListRules, DefaultWidthsAndFormats)
{
    const DWORD widths[kHostColumnCount] = {125, 100, 90, 90, 110, 45, 60, 140};
    for (DWORD id = 0; id < kHostColumnCount; ++id) {
        EXPECT_EQ(DefaultHostColumnWidth(id), widths[id]) << id;
        // Only the two address columns, ids 2 and 3, get format 2; every other column gets 0.
        EXPECT_EQ(HostColumnFormat(id), id == 2 || id == 3 ? 2 : 0) << id;
    }
    // An id past the last column has no default width.
    EXPECT_EQ(DefaultHostColumnWidth(8), 0u);
}

// Each octet is zero-padded to three digits, so comparing the keys as text follows the numeric
// order of the addresses.
TEST(HostListRules, IpSortKeysSortAsTheAddresses)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* key;
    };
    const Case cases[] = {
        {L"192.168.1.10", L"192.168.001.010"},
        {L"", L"000.000.000.000"},
        {L"0.0.0.0", L"000.000.000.000"},
        {L"10.0.0.2", L"010.000.000.002"},
        {L"255.255.255.255", L"255.255.255.255"},
        {L"not an address", L"255.255.255.255"},  // what the address parser gives for text it cannot read
    };
    for (const Case& c : cases) EXPECT_EQ(FormatIpSortKey(c.text), c.key) << c.text;
    EXPECT_LT(FormatIpSortKey(L"10.0.0.2"), FormatIpSortKey(L"10.0.0.10"));
    EXPECT_LT(FormatIpSortKey(L"10.0.0.9"), FormatIpSortKey(L"10.0.0.10"));
    // Only column 2, the address column, is keyed this way; other columns sort by their text as
    // given.
    EXPECT_EQ(HostSortKey(L"10.0.0.9", 2), L"010.000.000.009");
    EXPECT_EQ(HostSortKey(L"10.0.0.9", 0), L"10.0.0.9");
}

TEST(HostListRules, CellTextsAndImagesOfAHost)
{
    CHost host;
    host.DisplayName = L"表示名";
    host.HostName = L"PC01";
    host.IPAddress = 0xC0A8010A;
    host.BroadcastAddress = 0xC0A801FF;
    const BYTE mac[6] = {0x00, 0x1B, 0xa0, 0x0c, 0xff, 0x01};
    memcpy(host.MACAddress, mac, 6);
    // Bits 0 and 2 are set, which the group column shows as the letters A and C.
    host.GroupFlag = 0x5;
    host.Comment = L"コメント";
    const wchar_t* expected[kHostColumnCount] = {L"表示名", L"PC01", L"192.168.1.10", L"192.168.1.255",
                                                 L"00:1B:A0:0C:FF:01", L"不明", L"A,C", L"コメント"};
    for (DWORD id = 0; id < kHostColumnCount; ++id) EXPECT_EQ(HostCellText(host, id), expected[id]) << id;
    // A column id past the last gives empty text.
    EXPECT_EQ(HostCellText(host, 8), L"");

    struct Case {
        DWORD status;
        const wchar_t* text;
        int image;
    };
    // Status 0 is off with image 1, 1 is on with image 0, and any other value, such as 2 or 7, is
    // unknown with image 2.
    const Case cases[] = {{0, L"オフ", 1}, {1, L"オン", 0}, {2, L"不明", 2}, {7, L"不明", 2}};
    for (const Case& c : cases) {
        host.PowerStatus = c.status;
        EXPECT_EQ(HostCellText(host, HostColumnPowerStatus), c.text) << c.status;
        EXPECT_EQ(HostImageIndex(c.status), c.image) << c.status;
    }
}

TEST(HostListRules, RanksFollowLstrcmpAndShareEqualKeys)
{
    // Ranks are dense from 0 over the distinct keys in lstrcmp order, and equal keys share one
    // rank: the empty key is 0, both a keys are 1, b is 2 and c is 3.
    std::vector<std::wstring> keys = {L"b", L"a", L"c", L"a", L""};
    std::vector<int> ranks = RankSortKeys(keys);
    EXPECT_EQ(ranks, (std::vector<int>{2, 1, 3, 1, 0}));
    EXPECT_TRUE(RankSortKeys({}).empty());
}

TEST(HostListRules, HeaderClicksSortANewColumnByItsOwnDirectionAndTurnTheSortColumn)
{
    // Every column starts descending: the first click on a column sorts it descending, the second ascending.
    struct Step {
        int click;
        int sortColumn;
        std::vector<BOOL> ascending;
    };
    // A click on a column that is not the sort column makes it the sort column with the direction
    // it last had; a click on the sort column flips that direction.
    const Step steps[] = {
        {2, 2, {FALSE, FALSE, FALSE, FALSE}},
        {2, 2, {FALSE, FALSE, TRUE, FALSE}},
        {0, 0, {FALSE, FALSE, TRUE, FALSE}},
        {2, 2, {FALSE, FALSE, TRUE, FALSE}},   // back to a column: it keeps its direction
        {2, 2, {FALSE, FALSE, FALSE, FALSE}},
        {9, 2, {FALSE, FALSE, FALSE, FALSE}},  // no such column: nothing
    };
    // SortColumn starts at -1, with no column sorted, and Ascending holds one direction per
    // column, which each column keeps while another is sorted.
    HostListSortState state;
    state.Ascending.assign(4, FALSE);
    for (const Step& step : steps) {
        ClickHostListHeader(state, step.click);
        EXPECT_EQ(state.SortColumn, step.sortColumn) << step.click;
        EXPECT_EQ(state.Ascending, step.ascending) << step.click;
    }
}

TEST(HostListRules, SortByIdFromTheMenu)
{
    // The column ids in list order; here each id equals its position.
    const std::vector<DWORD> ids = {0, 1, 2, 3, 4, 5, 6, 7};
    struct Step {
        DWORD id;
        bool sorts;
        int sortColumn;
    };
    const Step steps[] = {
        {99, false, -1},  // not among the columns and nothing sorted: nothing
        {2, true, 2},
        {2, false, 2},    // already the sort column: nothing
        {5, true, 5},
        {99, true, -1},   // not among the columns: the sort column is cleared and the setting written
    };
    HostListSortState state;
    state.Ascending.assign(8, FALSE);
    for (const Step& step : steps) {
        // The return says whether anything changed: it is false for an unknown id while nothing is
        // sorted, and for the id that is already sorted.
        EXPECT_EQ(SortHostListById(state, ids, step.id), step.sorts) << step.id;
        EXPECT_EQ(state.SortColumn, step.sortColumn) << step.id;
    }
}

TEST(HostListRules, GroupKeysAndHeaders)
{
    GUID asset = {}, other = {};
    GuidFromString(L"{11111111-2222-3333-4444-555555555555}", &asset);
    GuidFromString(L"{AAAAAAAA-2222-3333-4444-555555555555}", &other);
    // This host's own asset id is other, but its key is taken from the referenced asset.
    CHost referencing;
    referencing.AssetId = other;
    referencing.RefedAssetId = asset;
    // The asset name and asset id properties make the header: the name followed by the id in
    // parentheses.
    referencing.AssetInfo.SetProperty(L"tanwick.gavelin.v3.AssetName", L"事務所PC");
    referencing.AssetInfo.SetProperty(L"tanwick.gavelin.v3.AssetId", L"A-01");
    referencing.AssetInfo.SetProperty(L"os", L"Windows");
    CHost own;
    own.AssetId = asset;
    CHost none;

    struct Case {
        const char* name;
        const CHost& host;
        DWORD mode;
        const wchar_t* customKey;
        std::wstring key;
        std::wstring header;
    };
    // By asset, the key is the referenced asset id if set, else the host's own, else the zero
    // GUID, and without both name properties the header is the placeholder text. By item, key and
    // header are the named property's value. Any other mode gives an empty key and header.
    const Case cases[] = {
        {"referenced asset wins", referencing, kGroupingByAsset, L"", GuidToString(asset), L"事務所PC (A-01)"},
        {"own asset", own, kGroupingByAsset, L"", GuidToString(asset), L"(設定値なし)"},
        {"no asset: the zero GUID", none, kGroupingByAsset, L"", L"{00000000-0000-0000-0000-000000000000}",
         L"(設定値なし)"},
        {"asset item", referencing, kGroupingByAssetItem, L"os", L"Windows", L"Windows"},
        {"asset item missing", own, kGroupingByAssetItem, L"os", L"", L"(設定値なし)"},
        {"no grouping", referencing, kGroupingNone, L"os", L"", L""},
        {"other mode", referencing, 5, L"os", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostGroupKey group = GetHostGroupKey(c.host, c.mode, c.customKey);
        EXPECT_EQ(group.Key, c.key);
        EXPECT_EQ(group.Header, c.header);
    }
}

TEST(HostListRules, PowerCommandIdsGiveActionAndTarget)
{
    struct Case {
        UINT id;
        bool known;
        DWORD type;
        UINT offset;
        UINT baseId;
        DWORD mask;
    };
    // Each action type owns 28 consecutive ids from its base: offset 0 is the selected hosts with
    // mask 0, offsets 1 to 26 are one group each with mask 1 << (offset − 1), so offset 26 gives
    // 0x2000000, and offset 27 is every group with all bits set.
    const Case cases[] = {
        {32776, false, 0, 0, 0, 0},
        {32777, true, 2, 0, 32777, 0},
        {32778, true, 2, 1, 32777, 0x1},
        {32803, true, 2, 26, 32777, 0x2000000},
        {32804, true, 2, 27, 32777, 0xFFFFFFFF},
        {32805, true, 3, 0, 32805, 0},
        {32833, true, 4, 0, 32833, 0},
        {32862, true, 5, 1, 32861, 0x1},
        {32890, true, 6, 1, 32889, 0x1},
        {32917, true, 7, 0, 32917, 0},
        {32944, true, 7, 27, 32917, 0xFFFFFFFF},
        {32945, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        PowerCommandTarget target;
        ASSERT_EQ(GetPowerCommandTarget(c.id, target), c.known);
        // The id just below the first base, 32776, and the one just past the last, 32945, are
        // unknown, and their target fields are not checked.
        if (!c.known) continue;
        EXPECT_EQ(target.ActionType, c.type);
        EXPECT_EQ(target.Offset, c.offset);
        EXPECT_EQ(target.BaseId, c.baseId);
        EXPECT_EQ(target.GroupMask, c.mask);
    }
}

TEST(HostListRules, CommandsOfTheRowMenuAreGreyedByTheSelectionTheNodeAndTheGrouping)
{
    enum Expect { NoRule, Enabled, Disabled };
    struct Case {
        const char* what;
        UINT id;
        int selected;
        DWORD node;
        DWORD grouping;
        Expect expect;
    };
    const DWORD allHosts = HostListNodeAllHosts, folders = HostListNodeFoldersRoot, folder = HostListNodeFolder;
    const DWORD network = HostListNodeNetwork, group = HostListNodeGroup;
    const Case cases[] = {
        // The six selected-hosts power commands need a selected row; their group and all-group ids have no rule.
        {"power on, nothing selected", ID_POWER_ON_SELECTED, 0, allHosts, 0, Disabled},
        {"power on, one row", ID_POWER_ON_SELECTED, 1, allHosts, 0, Enabled},
        {"power off, one row", ID_POWER_OFF_SELECTED, 1, network, 0, Enabled},
        {"reboot, nothing selected", ID_REBOOT_SELECTED, 0, folder, 0, Disabled},
        {"log off, three rows", ID_LOGOFF_SELECTED, 3, group, 0, Enabled},
        {"sleep, nothing selected", ID_SUSPEND_SELECTED, 0, allHosts, 0, Disabled},
        {"hibernate, two rows", ID_HIBERNATE_SELECTED, 2, allHosts, 0, Enabled},
        {"power on group A", ID_POWER_ON_SELECTED + 1, 0, allHosts, 0, NoRule},
        {"hibernate every group", ID_HIBERNATE_SELECTED + 27, 0, 0, 0, NoRule},
        // A new host goes into a folder: only from the nodes that list a folder's hosts.
        {"new host, all hosts", ID_HOST_NEW, 0, allHosts, 0, Enabled},
        {"new host, folders root", ID_HOST_NEW, 0, folders, 0, Enabled},
        {"new host, a folder", ID_HOST_NEW, 2, folder, 0, Enabled},
        {"new host, a network", ID_HOST_NEW, 0, network, 0, Disabled},
        {"new host, a group", ID_HOST_NEW, 1, group, 0, Disabled},
        {"new host, no node", ID_HOST_NEW, 0, 0, 0, Disabled},
        // Duplicating takes exactly one row, on those nodes too.
        {"duplicate, one row in a folder", ID_HOST_DUPLICATE, 1, folder, 0, Enabled},
        {"duplicate, nothing selected", ID_HOST_DUPLICATE, 0, folder, 0, Disabled},
        {"duplicate, two rows", ID_HOST_DUPLICATE, 2, allHosts, 0, Disabled},
        {"duplicate, one row in a network", ID_HOST_DUPLICATE, 1, network, 0, Disabled},
        // The rest of the row commands need a selected row, on any node.
        {"delete, nothing selected", ID_HOST_DELETE, 0, allHosts, 0, Disabled},
        {"delete, two rows in a group", ID_HOST_DELETE, 2, group, 0, Enabled},
        {"properties, nothing selected", ID_HOST_PROPERTIES, 0, folder, 0, Disabled},
        {"properties, two rows", ID_HOST_PROPERTIES, 2, network, 0, Enabled},
        {"refresh information, nothing selected", ID_HOST_REFRESH_INFO, 0, allHosts, 0, Disabled},
        {"refresh information, one row", ID_HOST_REFRESH_INFO, 1, allHosts, 0, Enabled},
        {"update asset, nothing selected", ID_HOST_UPDATE_ASSET, 0, allHosts, 0, Disabled},
        {"update asset, one row", ID_HOST_UPDATE_ASSET, 1, group, 0, Enabled},
        // List style, sorting and the grouping choice work on an empty list.
        {"large icons", ID_VIEW_LARGEICON, 0, 0, 0, Enabled},
        {"details", ID_VIEW_DETAILS, 0, network, 0, Enabled},
        {"sort by name", ID_SORT_BY_NAME, 0, allHosts, 0, Enabled},
        {"sort by state", ID_SORT_BY_STATE, 0, allHosts, 0, Enabled},
        {"sort by comment", ID_SORT_BY_COMMENT, 0, allHosts, 0, Enabled},
        {"sort descending", ID_SORT_DESCENDING, 0, allHosts, 0, Enabled},
        {"no grouping", ID_GROUPING_NONE, 0, allHosts, 0, Enabled},
        {"group by asset", ID_GROUPING_BY_ASSET, 0, allHosts, 0, Enabled},
        {"group by an item", ID_GROUPING_BY_ITEM, 0, allHosts, 0, Enabled},
        // The grouping order only while grouping.
        {"grouping ascending, not grouped", ID_GROUPING_ASCENDING, 3, allHosts, kGroupingNone, Disabled},
        {"grouping descending, not grouped", ID_GROUPING_DESCENDING, 3, allHosts, kGroupingNone, Disabled},
        {"grouping ascending, by asset", ID_GROUPING_ASCENDING, 0, allHosts, kGroupingByAsset, Enabled},
        {"grouping descending, by an item", ID_GROUPING_DESCENDING, 0, allHosts, kGroupingByAssetItem, Enabled},
        // Not the list's: the external programs (no update rule), the frame's commands.
        {"external program", ID_EXTERNAL_PROGRAM_FIRST, 1, allHosts, 0, NoRule},
        {"change style", ID_VIEW_CHANGE_STYLE, 0, allHosts, 0, NoRule},
        {"help", ID_HELP_CONTENTS, 1, allHosts, 0, NoRule},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The context carries only the selected row count, the tree node kind and the grouping
        // mode that the rules read.
        HostCommandContext context;
        context.SelectedRows = c.selected;
        context.NodeKind = c.node;
        context.GroupingMode = c.grouping;
        bool enabled = c.expect != Enabled;  // the opposite of what is expected, so that an untouched value shows
        // The return says whether the command has a rule at all; only then is enabled written and
        // compared.
        ASSERT_EQ(GetHostCommandEnabled(c.id, context, enabled), c.expect != NoRule);
        if (c.expect != NoRule) {
            EXPECT_EQ(enabled, c.expect == Enabled);
        }
    }
}

TEST(ActionDlgRules, TypeAndStateTexts)
{
    // Types 0 and 8, and any type past 11, have no text.
    const std::pair<DWORD, const wchar_t*> types[] = {
        {0, L""}, {1, L"電源ステータス更新"}, {2, L"電源オン"}, {3, L"電源オフ"}, {4, L"再起動"}, {5, L"ログオフ"},
        {6, L"スリープ"}, {7, L"休止状態"}, {8, L""}, {9, L"プログラム実行"}, {10, L"メッセージ送信"},
        {11, L"資産情報更新"}, {12, L""}};
    for (const auto& [type, text] : types) EXPECT_EQ(GetActionTypeText(type), text) << type;
    // States 0 to 5 have texts; 6 has none.
    const std::pair<DWORD, const wchar_t*> states[] = {{0, L"待機中"}, {1, L"失敗"},     {2, L"成功"}, {3, L"中止"},
                                                       {4, L"実行中"}, {5, L"スキップ"}, {6, L""}};
    for (const auto& [state, text] : states) EXPECT_EQ(GetActionStateText(state), text) << state;
}

TEST(ActionDlgRules, ErrorColumnText)
{
    struct Case {
        HRESULT result;
        const wchar_t* message;
        const wchar_t* text;
    };
    // Line breaks are removed without a space. A failure code is appended as eight upper-case hex
    // digits in parentheses, after a space when there is a message. S_OK and the other codes
    // without the failure bit show only the message.
    const Case cases[] = {
        {static_cast<HRESULT>(0x80070005), L"アクセスが拒否されました。", L"アクセスが拒否されました。 (0x80070005)"},
        {static_cast<HRESULT>(0xA0044EE8), L"", L"(0xA0044EE8)"},
        {static_cast<HRESULT>(0x80004005), L"line one\r\nline two\r\n", L"line oneline two (0x80004005)"},
        {S_OK, L"", L""},
        {S_FALSE, L"中止\r\n", L"中止"},
        {static_cast<HRESULT>(0x20042710), L"skipped", L"skipped"},
    };
    for (const Case& c : cases) EXPECT_EQ(CActionDlg::FormatErrorColumn(c.result, c.message), c.text) << c.text;
}

TEST(ActionDlgRules, CloseDecisionAtTheEndOfARun)
{
    struct Case {
        bool failed;
        UINT waiting;
        bool ignore;
        bool closes;
    };
    // The dialog closes after a run when nothing failed and no item is still waiting, or whenever
    // the ignore flag is set.
    const Case cases[] = {
        {false, 0, false, true},
        {true, 0, false, false},
        {false, 3, false, false},  // items no worker could run count as failures
        {true, 0, true, true},
        {false, 3, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CActionDlg::ShouldCloseAfterRun(c.failed, c.waiting, c.ignore), c.closes)
            << c.failed << " " << c.waiting << " " << c.ignore;
    }
}

}  // namespace

namespace {

TEST(HostGroupTable, IdsFollowTheFirstComingOfEachKeyAndGroupsSortByHeader)
{
    // An empty table reports -1 as its last group id.
    CHostGroupTable groups;
    EXPECT_EQ(groups.GetLastGroupId(), -1);
    struct Step {
        const wchar_t* key;
        const wchar_t* header;
        int id;
        bool created;
    };
    // Ids are handed out from 0 in the order keys first appear, and the empty key is a key like
    // any other.
    const Step steps[] = {
        {L"k1", L"Beta", 0, true},
        {L"k2", L"alpha", 1, true},
        {L"k1", L"other header", 0, false},  // the header stays that of the first host
        {L"", L"(設定値なし)", 2, true},
    };
    for (const Step& step : steps) {
        bool created = false;
        EXPECT_EQ(groups.Lookup(step.key, step.header, created), step.id) << step.key;
        EXPECT_EQ(created, step.created) << step.key;
    }
    EXPECT_EQ(groups.GetHeader(0), L"Beta");
    // An id never handed out has an empty header.
    EXPECT_EQ(groups.GetHeader(7), L"");
    EXPECT_EQ(groups.GetLastGroupId(), 2);

    // The expected order is taken from lstrcmpW itself, so the check holds for whatever it makes
    // of the mixed-case Beta and alpha; descending reverses it.
    const int order = lstrcmpW(L"Beta", L"alpha");
    EXPECT_EQ(groups.CompareGroups(0, 1, true) < 0, order < 0);
    EXPECT_EQ(groups.CompareGroups(0, 1, false) < 0, order > 0);
    EXPECT_EQ(groups.CompareGroups(0, 0, true), 0);
    EXPECT_GT(groups.CompareGroups(0, 7, true), 0);  // an id without a header counts as an empty text

    // Clear drops every key, so numbering starts again at 0 and a key seen before counts as new.
    groups.Clear();
    bool created = false;
    EXPECT_EQ(groups.Lookup(L"k2", L"x", created), 0);
    EXPECT_TRUE(created);
}

}  // namespace
