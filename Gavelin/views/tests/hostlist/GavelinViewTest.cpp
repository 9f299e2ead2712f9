#include "HostListTestSupport.h"

#include "views/ActionDlg.h"
#include "views/HostListRules.h"
#include "res/WindowMessages.h"
#include "res/Resource.h"

#include "model/ResultCodes.h"
#include "ui/CmdUI.h"
#include "testing/DialogDriver.h"
#include "testing/RecordingCmdUI.h"

#include "ui/ScopedGdi.h"

#include "base/ScopedHandle.h"
#include "base/Thread.h"

#include <commctrl.h>

#include <algorithm>

namespace {

using GavelinViewTest = HostListTest;

int RowImage(HWND list, int row)
{
    LVITEMW item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

void ClickHeader(HWND list, int index)
{
    NMHEADERW header = {};
    header.hdr.hwndFrom = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    header.hdr.code = HDN_ITEMCLICKW;
    header.iItem = index;
    SendMessageW(list, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

using ScopedMemoryDc = ScopedObject<NullHandleTraits<HDC, DeleteDC>>;

// A row as the list paints it: the pixels of its bounds, painted by the list into a bitmap of its own.
std::vector<DWORD> RowPicture(HWND list, int row)
{
    RECT client = {};
    GetClientRect(list, &client);
    RECT bounds = {LVIR_BOUNDS};
    if (!SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds))) return {};
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;  // top-down: row y is line y
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    ScopedBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ScopedMemoryDc dc(CreateCompatibleDC(nullptr));
    if (!bitmap.IsValid() || !dc.IsValid()) return {};
    {
        ScopedSelect select(dc.Get(), bitmap.Get());
        SendMessageW(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
    }
    const DWORD* pixels = static_cast<const DWORD*>(bits);
    std::vector<DWORD> picture;
    for (LONG y = std::max(bounds.top, 0L); y < std::min(bounds.bottom, client.bottom); ++y) {
        for (LONG x = std::max(bounds.left, 0L); x < std::min(bounds.right, client.right); ++x) {
            picture.push_back(pixels[y * client.right + x]);
        }
    }
    return picture;
}

std::vector<CHost> SampleHosts()
{
    std::vector<CHost> hosts = {KitHost(L"beta", 0x0A00000A), KitHost(L"alpha", 0x0A000009), KitHost(L"gamma", 0)};
    hosts[0].PowerStatus = PowerStatusOn;
    hosts[0].GroupFlag = 0x1;
    hosts[0].Comment = L"b";
    hosts[1].PowerStatus = PowerStatusOff;
    hosts[1].GroupFlag = 0x3;
    hosts[1].Comment = L"c";
    hosts[2].PowerStatus = PowerStatusUnknown;
    hosts[2].Comment = L"a";
    hosts[2].BroadcastAddress = 0x0A0000FF;
    return hosts;
}

TEST_F(GavelinViewTest, AFillShowsOneRowPerHostWithItsTextsAndPowerImage)
{
    std::vector<CHost> hosts = SampleHosts();
    AddHosts(hosts);
    CreateView();
    ASSERT_TRUE(m_frame.RouteCommand(ID_VIEW_REFRESH));
    HWND list = m_view->m_hWnd;
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    std::vector<std::wstring> names = ColumnTexts(0);
    for (const CHost& host : hosts) {
        int row = static_cast<int>(std::find(names.begin(), names.end(), host.DisplayName) - names.begin());
        ASSERT_LT(row, 3);
        for (DWORD id = 0; id < kHostColumnCount; ++id) {
            EXPECT_EQ(ColumnTexts(static_cast<int>(id))[row], HostCellText(host, id)) << id;
        }
        EXPECT_EQ(RowImage(list, row), HostImageIndex(host.PowerStatus));
        GUID rowHost = GUID_NULL;
        int group = -1;
        ASSERT_TRUE(m_view->GetRowHost(row, rowHost, group));
        EXPECT_TRUE(GuidEquals(rowHost, host.HostId));
    }
    // The column titles and the icon style the view starts in without saved settings.
    EXPECT_EQ(m_view->GetColumns()[3].GetTitle(), L"ブロードキャストアドレス");
    EXPECT_EQ(GetWindowLongPtrW(list, GWL_STYLE) & LVS_TYPEMASK, LVS_ICON);
    // The start asks the frame for the first listing (the tree rebuild, the status run, the all-hosts node and a
    // refresh), once.
    using Call = CStandInViewSite::FrameCall;
    EXPECT_EQ(m_site.frameCalls, (std::vector<Call>{{CStandInViewSite::FrameRequest::FirstListing}}));
}

TEST_F(GavelinViewTest, ANodeWithoutRecordLeavesTheListAndAStoreFailureShowsTheError)
{
    std::vector<CHost> hosts = SampleHosts();
    AddHosts(hosts);
    CreateView();
    m_view->Refresh();
    m_site.hasNode = false;
    m_view->Refresh();
    EXPECT_EQ(SendMessageW(m_view->m_hWnd, LVM_GETITEMCOUNT, 0, 0), 3);

    m_site.hasNode = true;
    m_site.store = nullptr;
    ErrorBoxRecorder errors;
    m_view->Refresh();
    EXPECT_EQ(SendMessageW(m_view->m_hWnd, LVM_GETITEMCOUNT, 0, 0), 0);
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_EQ(errors.texts[0], L"ホスト情報の取得に失敗しました。");
}

TEST_F(GavelinViewTest, HeaderClicksAndSortCommandsOrderTheRows)
{
    std::vector<CHost> hosts = SampleHosts();
    AddHosts(hosts);
    CreateView();
    m_view->Refresh();
    HWND list = m_view->m_hWnd;

    // The address column sorts by address: the first click descending, the second ascending.
    ClickHeader(list, 2);
    EXPECT_EQ(ColumnTexts(2), (std::vector<std::wstring>{L"10.0.0.10", L"10.0.0.9", L"0.0.0.0"}));
    ClickHeader(list, 2);
    EXPECT_EQ(ColumnTexts(2), (std::vector<std::wstring>{L"0.0.0.0", L"10.0.0.9", L"10.0.0.10"}));
    EXPECT_EQ(m_site.config.HostListViewSortItemIndex, 2);
    EXPECT_EQ(m_site.config.HostListViewSortOrderAscent, 1u);
    // The sort column's header shows the direction, the others nothing.
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    for (int i = 0; i < 8; ++i) {
        HDITEMW item = {};
        item.mask = HDI_FORMAT;
        ASSERT_TRUE(SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(item.fmt & (HDF_SORTUP | HDF_SORTDOWN), i == 2 ? HDF_SORTUP : 0) << i;
    }

    // Every column by its menu command, both ways: the rows follow lstrcmpW of the column's texts.
    const UINT commands[kHostColumnCount] = {ID_SORT_BY_NAME,        ID_SORT_BY_HOST_NAME,
                                             ID_SORT_BY_IP_ADDRESS,  ID_SORT_BY_BROADCAST_ADDRESS,
                                             ID_SORT_BY_MAC_ADDRESS, ID_SORT_BY_STATE,
                                             ID_SORT_BY_GROUP,       ID_SORT_BY_COMMENT};
    for (DWORD id = 0; id < kHostColumnCount; ++id) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(m_frame.RouteCommand(commands[id]));
        EXPECT_EQ(m_view->GetSortColumn(), static_cast<int>(id));
        for (UINT direction : {ID_SORT_ASCENDING, ID_SORT_DESCENDING}) {
            ASSERT_TRUE(m_frame.RouteCommand(direction));
            std::vector<std::wstring> keys;
            for (const std::wstring& text : ColumnTexts(static_cast<int>(id))) {
                keys.push_back(HostSortKey(text, HostColumnFormat(id)));
            }
            for (size_t i = 1; i < keys.size(); ++i) {
                int order = lstrcmpW(keys[i - 1].c_str(), keys[i].c_str());
                if (direction == ID_SORT_ASCENDING) {
                    EXPECT_LE(order, 0) << keys[i - 1] << " " << keys[i];
                } else {
                    EXPECT_GE(order, 0) << keys[i - 1] << " " << keys[i];
                }
            }
            RecordingCmdUI probe(direction);
            ASSERT_TRUE(m_view->OnUpdateCommandUI(probe));
            EXPECT_EQ(probe.radio, 1);
        }
        RecordingCmdUI marked(commands[id]);
        ASSERT_TRUE(m_view->OnUpdateCommandUI(marked));
        EXPECT_EQ(marked.radio, 1);
    }
    EXPECT_EQ(ColumnTexts(7), (std::vector<std::wstring>{L"c", L"b", L"a"}));
}

TEST_F(GavelinViewTest, SavedLayoutAndStateAreReadAndWrittenOnlyWithSaveWindowPosition)
{
    std::vector<CHost> hosts = SampleHosts();
    AddHosts(hosts);
    m_site.config.SaveWindowPosition = 1;
    m_site.config.HostListViewStyle = 1;
    m_site.config.HostListViewSortItemIndex = 0;
    m_site.config.HostListViewSortOrderAscent = 1;
    std::vector<HostColumnLayout> layout;
    for (DWORD id = 0; id < kHostColumnCount; ++id) layout.push_back({7 - id, 50 + id});
    m_site.config.HostListViewHeaderItems = FormatHostListLayout(layout);
    CreateView();
    m_view->Refresh();
    ASSERT_EQ(m_view->GetColumns().size(), kHostColumnCount);
    EXPECT_EQ(m_view->GetColumns()[0].Id, 7u);
    EXPECT_EQ(m_view->GetColumns()[0].Width, 50u);
    EXPECT_EQ(GetWindowLongPtrW(m_view->m_hWnd, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
    // Sorted by the first column (the comment) ascending after the fill.
    EXPECT_EQ(ColumnTexts(0), (std::vector<std::wstring>{L"a", L"b", L"c"}));

    // At the end the layout, the style and the sort are written back and saved.
    SendMessageW(m_view->m_hWnd, LVM_SETCOLUMNWIDTH, 1, 77);
    m_frame.RouteCommand(ID_VIEW_LARGEICON);
    m_view.reset();
    std::vector<HostColumnLayout> saved = ParseHostListLayout(m_site.config.HostListViewHeaderItems);
    ASSERT_EQ(saved.size(), kHostColumnCount);
    EXPECT_EQ(saved[1].Id, 6u);
    EXPECT_EQ(saved[1].Width, 77u);
    EXPECT_EQ(m_site.config.HostListViewStyle, 0u);
    CAppConfig reread;
    ASSERT_EQ(reread.LoadFromRegistry(), S_OK);
    EXPECT_EQ(reread.HostListViewHeaderItems, m_site.config.HostListViewHeaderItems);

    // A layout of three entries is discarded for the default columns; without SaveWindowPosition nothing is read.
    for (DWORD save : {1u, 0u}) {
        SCOPED_TRACE(save);
        m_frame.DestroyWindow();
        m_site.config.SaveWindowPosition = save;
        m_site.config.HostListViewHeaderItems = save ? L"1,2,3" : FormatHostListLayout(layout);
        CreateView();
        ASSERT_EQ(m_view->GetColumns().size(), kHostColumnCount);
        for (DWORD id = 0; id < kHostColumnCount; ++id) EXPECT_EQ(m_view->GetColumns()[id].Id, id);
        if (!save) {
            EXPECT_EQ(m_view->GetSortColumn(), -1);
            EXPECT_EQ(GetWindowLongPtrW(m_view->m_hWnd, GWL_STYLE) & LVS_TYPEMASK, LVS_ICON);
        }
        m_view.reset();
    }
}

TEST_F(GavelinViewTest, GroupingByAssetSharesGroupsByTheReferencedAsset)
{
    std::vector<CHost> hosts = SampleHosts();
    hosts[1].AssetInfo.SetProperty(L"tanwick.gavelin.v3.AssetName", L"PC");
    AddHosts(hosts);  // every new host gets an asset record of its own
    // beta shows alpha's asset through its reference.
    hosts[0].RefedAssetId = hosts[1].AssetId;
    std::vector<CHost> update = {hosts[0]};
    ASSERT_EQ(m_store->UpdateHosts(update), S_OK);
    CreateView();
    ASSERT_TRUE(m_frame.RouteCommand(ID_GROUPING_BY_ASSET));
    EXPECT_TRUE(m_view->IsGroupViewEnabled());
    EXPECT_EQ(m_site.config.HostListViewGroupingGroupSortItem, kGroupingByAsset);

    std::map<std::wstring, int> groupOf;
    std::vector<std::wstring> names = ColumnTexts(0);
    for (int row = 0; row < 3; ++row) {
        GUID id = GUID_NULL;
        int group = -1;
        ASSERT_TRUE(m_view->GetRowHost(row, id, group));
        groupOf[names[row]] = group;
    }
    EXPECT_EQ(groupOf[L"alpha"], groupOf[L"beta"]);
    EXPECT_NE(groupOf[L"alpha"], groupOf[L"gamma"]);
    EXPECT_EQ(m_view->GetGroups().GetCount(), 2u);
    // The header is that of the first host of the group in the fill order.
    EXPECT_EQ(m_view->GetGroups().GetHeader(groupOf[L"alpha"]), L"PC");
    EXPECT_EQ(m_view->GetGroups().GetHeader(groupOf[L"gamma"]), L"(設定値なし)");

    // Switching grouping off keeps the rows and their group ids and only turns the group view off.
    ASSERT_TRUE(m_frame.RouteCommand(ID_GROUPING_NONE));
    EXPECT_FALSE(m_view->IsGroupViewEnabled());
    GUID id = GUID_NULL;
    int group = -1;
    ASSERT_TRUE(m_view->GetRowHost(0, id, group));
    EXPECT_EQ(group, groupOf[names[0]]);
    RecordingCmdUI ascending(ID_GROUPING_ASCENDING);
    ASSERT_TRUE(m_view->OnUpdateCommandUI(ascending));
    EXPECT_EQ(ascending.enabled, 0);
}

TEST_F(GavelinViewTest, TheLastColumnTakesTheRestOfTheWidthAfterAResizeAndADividerDoubleClick)
{
    std::vector<CHost> hosts = SampleHosts();
    AddHosts(hosts);
    CreateView();
    m_view->Refresh();
    HWND list = m_view->m_hWnd;
    ASSERT_TRUE(m_frame.RouteCommand(ID_VIEW_DETAILS));
    EXPECT_EQ(GetWindowLongPtrW(list, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
    SetWindowPos(list, nullptr, 0, 0, 1200, 300, SWP_NOZORDER | SWP_NOMOVE);
    // The resize posts the fitting to the view itself.
    auto fitted = [&] {
        RECT client = {};
        GetClientRect(list, &client);
        int used = 0;
        for (int i = 0; i < 7; ++i) used += static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0));
        return SendMessageW(list, LVM_GETCOLUMNWIDTH, 7, 0) == client.right - used - 1;
    };
    EXPECT_TRUE(PumpUntil(fitted));

    NMHEADERW header = {};
    header.hdr.hwndFrom = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    header.hdr.code = HDN_DIVIDERDBLCLICKW;
    header.iItem = 1;
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, 300);
    EXPECT_EQ(SendMessageW(list, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 1);
    EXPECT_LT(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), 300);
    EXPECT_TRUE(fitted());
}

TEST_F(GavelinViewTest, SelectionCommands)
{
    std::vector<CHost> hosts = SampleHosts();
    AddHosts(hosts);
    CreateView();
    m_view->Refresh();
    HWND list = m_view->m_hWnd;
    SelectRows({1});
    ASSERT_TRUE(m_frame.RouteCommand(ID_EDIT_INVERT_SELECTION));
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED), 0);
    ASSERT_TRUE(m_frame.RouteCommand(ID_EDIT_SELECT_ALL));
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 3);
}

// Delete, Properties and the power commands act on the selected rows wherever the focus is (in the tree after a click
// on it): those rows stay marked while another pane has the focus, in either list style. The list with the focus is
// the twin that shows the pictures can show a mark at all.
TEST_F(GavelinViewTest, SelectedRowsStayMarkedWhileAnotherPaneHasTheFocus)
{
    std::vector<CHost> hosts = SampleHosts();
    AddHosts(hosts);
    CreateView();
    m_view->Refresh();
    HWND list = m_view->m_hWnd;
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 100, 100, m_frame.m_hWnd,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, tree);
    SetForegroundWindow(m_frame.m_hWnd);
    const struct {
        const char* style;
        UINT command;
    } styles[] = {{"icons", ID_VIEW_LARGEICON}, {"report", ID_VIEW_DETAILS}};
    const struct {
        const char* where;
        HWND window;
    } focuses[] = {{"the list has the focus", list}, {"the tree has the focus", tree}};
    for (const auto& style : styles) {
        ASSERT_TRUE(m_frame.RouteCommand(style.command));
        for (const auto& focus : focuses) {
            SCOPED_TRACE(std::string(style.style) + ", " + focus.where);
            SetFocus(focus.window);
            ASSERT_EQ(focus.window, GetFocus());
            SelectRows({});
            const std::vector<DWORD> unmarked = RowPicture(list, 1);
            ASSERT_FALSE(unmarked.empty());
            SelectRows({1});
            EXPECT_TRUE(RowPicture(list, 1) != unmarked) << "the selected row looks like a row not selected";
        }
    }
    DestroyWindow(tree);
}

TEST_F(GavelinViewTest, PowerCommandsRunOnTheSelectedRowsAGroupOrEveryGroup)
{
    std::vector<CHost> hosts = SampleHosts();  // beta: A, alpha: A and B, gamma: none
    AddHosts(hosts);
    CreateView();
    m_view->Refresh();

    // The base command needs a selection; group commands are left enabled.
    RecordingCmdUI base(ID_POWER_OFF_SELECTED);
    ASSERT_TRUE(m_view->OnUpdateCommandUI(base));
    EXPECT_EQ(base.enabled, 0);
    RecordingCmdUI groupA(ID_POWER_OFF_SELECTED + 1);
    EXPECT_FALSE(m_view->OnUpdateCommandUI(groupA));
    EXPECT_TRUE(m_view->HasCommand(ID_POWER_OFF_SELECTED + 1));

    struct Case {
        UINT command;
        std::vector<int> selected;
        std::vector<std::wstring> hosts;
    };
    std::vector<std::wstring> names = ColumnTexts(0);
    const Case cases[] = {
        {ID_POWER_OFF_SELECTED, {0, 2}, {names[0], names[2]}},
        {ID_POWER_OFF_SELECTED + 1, {}, {L"alpha", L"beta"}},       // group A
        {ID_POWER_OFF_SELECTED + 2, {}, {L"alpha"}},                // group B
        {ID_POWER_OFF_SELECTED + 27, {}, {L"alpha", L"beta"}},      // every host with a group
        {ID_POWER_OFF_SELECTED + 3, {}, {}},                        // group C: an empty run that closes itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CTestPluginLog log(m_scratch.Path(Format(L"power-%u.log", c.command)));
        SelectRows(c.selected);
        int before = m_site.managersCreated;
        ASSERT_TRUE(m_frame.RouteCommand(c.command));
        EXPECT_EQ(m_site.managersCreated, before + 1);
        std::vector<std::wstring> called;
        for (const auto& call : log.Events(L"call", L"GVMShutdownW")) called.push_back(call.Get(L"HOSTNAME"));
        std::sort(called.begin(), called.end());
        std::vector<std::wstring> expected = c.hosts;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(called, expected);
    }
}

TEST_F(GavelinViewTest, TheRowMenuGreysWhatTheSelectionAndTheGroupingDoNotAllow)
{
    std::vector<CHost> hosts = SampleHosts();
    AddHosts(hosts);
    CreateView();
    m_view->Refresh();
    ASSERT_TRUE(m_frame.RouteCommand(ID_VIEW_DETAILS));
    HWND list = m_view->m_hWnd;
    m_frame.closeMenus = true;
    auto openMenu = [&] {
        m_frame.menuItems.clear();
        int before = m_frame.menusOpened;
        POINT point = {40, 40};
        ClientToScreen(list, &point);
        SendMessageW(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(point.x, point.y));
        return m_frame.menusOpened > before;
    };
    const UINT selectionCommands[] = {ID_POWER_ON_SELECTED, ID_POWER_OFF_SELECTED, ID_REBOOT_SELECTED,
                                      ID_LOGOFF_SELECTED,   ID_SUSPEND_SELECTED,   ID_HIBERNATE_SELECTED};
    const UINT alwaysCommands[] = {ID_VIEW_LARGEICON, ID_VIEW_DETAILS, ID_SORT_BY_NAME, ID_SORT_BY_STATE,
                                   ID_SORT_BY_COMMENT, ID_SORT_ASCENDING, ID_GROUPING_NONE, ID_GROUPING_BY_ASSET,
                                   ID_GROUPING_BY_ITEM};
    struct Case {
        const char* what;
        std::vector<int> selected;
        UINT grouping;
        bool selectionEnabled;
        bool groupOrderEnabled;
    };
    const Case cases[] = {
        {"nothing selected, not grouped", {}, ID_GROUPING_NONE, false, false},
        {"one row", {1}, ID_GROUPING_NONE, true, false},
        {"every row, grouped by asset", {0, 1, 2}, ID_GROUPING_BY_ASSET, true, true},
        {"nothing selected, grouped by asset", {}, ID_GROUPING_BY_ASSET, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_frame.RouteCommand(c.grouping));
        SelectRows(c.selected);
        ASSERT_TRUE(openMenu());
        auto& items = m_frame.menuItems;
        for (UINT id : selectionCommands) {
            ASSERT_TRUE(items.count(id)) << id;
            EXPECT_EQ((items[id] & MF_GRAYED) == 0, c.selectionEnabled) << id;
        }
        for (UINT id : alwaysCommands) {
            ASSERT_TRUE(items.count(id)) << id;
            EXPECT_EQ(items[id] & MF_GRAYED, 0u) << id;
        }
        for (UINT id : {ID_GROUPING_ASCENDING, ID_GROUPING_DESCENDING}) {
            ASSERT_TRUE(items.count(id)) << id;
            EXPECT_EQ((items[id] & MF_GRAYED) == 0, c.groupOrderEnabled) << id;
        }
        // The radio marks of the list style and the grouping; the placeholder of the external programs is gone.
        EXPECT_NE(items[ID_VIEW_DETAILS] & MF_CHECKED, 0u);
        EXPECT_EQ(items[ID_VIEW_LARGEICON] & MF_CHECKED, 0u);
        EXPECT_NE(items[c.grouping] & MF_CHECKED, 0u);
        EXPECT_EQ(items.count(ID_EXTERNAL_PROGRAM_FIRST), 0u);
        // The selection is what the menu was opened on: it stays.
        EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), static_cast<LRESULT>(c.selected.size()));
    }
}

TEST_F(GavelinViewTest, LinkedActionsAlwaysAnswerTheFrameAndShowAStoreErrorOnlyAfterwards)
{
    std::vector<CHost> hosts = SampleHosts();
    AddHosts(hosts);
    CreateView();
    using Call = CStandInViewSite::FrameCall;
    const auto done = CStandInViewSite::FrameRequest::LinkedActionsDone;
    m_site.frameCalls.clear();

    // Hosts of group A go to sleep, of group B are switched off: one item per group a host is in.
    m_site.config.LogoffLinkedActionGroupSuspend = 0x1;
    m_site.config.LogoffLinkedActionGroupPowerOff = 0x2;
    m_view->RunLinkedActions(1);
    EXPECT_EQ(m_pluginLog.Events(L"call", L"GVMSuspendW").size(), 2u);
    EXPECT_EQ(m_pluginLog.Events(L"call", L"GVMShutdownW").size(), 1u);
    EXPECT_EQ(m_site.frameCalls, (std::vector<Call>{{done, 1}}));

    // A store that cannot be read: the frame still hears the end, the error comes when the caller has its answer.
    m_site.frameCalls.clear();
    m_site.store = nullptr;
    ErrorBoxRecorder errors;
    m_view->RunLinkedActions(0);
    EXPECT_TRUE(errors.texts.empty());
    EXPECT_EQ(m_site.frameCalls, (std::vector<Call>{{done, 0}}));
    ASSERT_TRUE(PumpUntil([&] { return !errors.texts.empty(); }));
    EXPECT_EQ(errors.texts[0], L"ホスト情報の取得に失敗しました。");
}

TEST_F(GavelinViewTest, StartupPowerOnRunsOnlyWhenWakeupIsConfiguredAndHonoursIgnoreError)
{
    std::vector<CHost> hosts = SampleHosts();
    AddHosts(hosts);
    CreateView();
    m_site.config.LogonLinkedActionGroupPowerOn = 0x1;
    m_site.config.LogonLinkedActionByWakeup = 0;
    m_view->OnResumed();
    EXPECT_EQ(m_site.managersCreated, 0);

    // The kit has no sender for these hosts, so every power-on fails; with IgnoreError the dialog still closes.
    m_site.config.LogonLinkedActionByWakeup = 1;
    m_site.config.IgnoreError = 1;
    m_view->OnResumed();
    EXPECT_EQ(m_site.managersCreated, 1);
}

TEST_F(GavelinViewTest, StartupPowerOnWaitsTheConfiguredDelayBeforeTheDialogOpens)
{
    std::vector<CHost> hosts = SampleHosts();
    AddHosts(hosts);
    CreateView();
    m_site.config.LogonLinkedActionByWakeup = 1;
    m_site.config.LogonLinkedActionGroupPowerOn = 0x1;
    m_site.config.IgnoreError = 1;  // the kit has no sender: the power-on fails, and the dialog closes all the same
    struct Case {
        DWORD delaySeconds;
        std::vector<DWORD> waits;
    };
    const Case cases[] = {
        {0, {}},          // no delay: no wait at all
        {30, {30000}},    // seconds become milliseconds
        {1, {1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delaySeconds);
        m_site.config.AutorunDelay = c.delaySeconds;
        m_site.waits.clear();
        int before = m_site.managersCreated;
        m_view->OnResumed();
        EXPECT_EQ(m_site.managersCreated, before + 1);
        std::vector<DWORD> waited;
        for (const auto& wait : m_site.waits) {
            waited.push_back(wait.Milliseconds);
            EXPECT_EQ(wait.ManagersCreatedBefore, before) << "the wait comes before the run and its dialog";
        }
        EXPECT_EQ(waited, c.waits);
    }

    // Hosts that cannot be read: the error box, and neither a wait nor a run.
    m_site.config.AutorunDelay = 30;
    m_site.waits.clear();
    m_site.store = nullptr;
    int before = m_site.managersCreated;
    ErrorBoxRecorder errors;
    m_view->OnResumed();
    EXPECT_TRUE(m_site.waits.empty());
    EXPECT_EQ(m_site.managersCreated, before);
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_EQ(errors.texts[0], L"ホスト情報の取得に失敗しました。");
}

}  // namespace

namespace {

TEST_F(GavelinViewTest, AnAutorunStartPowersOnTheStartupGroupsAndClosesUnlessResident)
{
    std::vector<CHost> hosts = SampleHosts();
    AddHosts(hosts);
    m_site.autorun = true;
    m_site.config.LogonLinkedActionGroupPowerOn = 0x2;
    m_site.config.IgnoreError = 1;  // the kit has no sender: the power-on fails, and the dialog closes all the same
    m_site.config.AutorunDelay = 45;
    for (DWORD resident : {0u, 1u}) {
        SCOPED_TRACE(resident);
        m_site.config.StayTasktray = resident;
        m_site.managersCreated = 0;
        m_site.waits.clear();
        CreateView();
        EXPECT_EQ(m_site.managersCreated, 1);
        // The delay comes first, then the run.
        ASSERT_EQ(m_site.waits.size(), 1u);
        EXPECT_EQ(m_site.waits[0].Milliseconds, 45000u);
        EXPECT_EQ(m_site.waits[0].ManagersCreatedBefore, 0);
        // After the run: the program closes, or, resident, goes on to its first listing.
        using Request = CStandInViewSite::FrameRequest;
        ASSERT_EQ(m_site.frameCalls.size(), 1u);
        EXPECT_EQ(m_site.frameCalls[0].Request, resident ? Request::FirstListing : Request::CloseProgram);
        m_site.frameCalls.clear();
        m_view.reset();
        m_frame.DestroyWindow();
    }
}

TEST_F(GavelinViewTest, ReReadingTheListedHostsRewritesTheirRowsInPlace)
{
    std::vector<CHost> hosts = SampleHosts();
    AddHosts(hosts);
    CreateView();
    m_view->Refresh();
    ASSERT_TRUE(m_frame.RouteCommand(ID_SORT_BY_STATE));
    std::vector<std::wstring> before = ColumnTexts(0);
    // The status run wrote new states: every host is on now.
    for (CHost& host : hosts) host.PowerStatus = PowerStatusOn;
    ASSERT_EQ(m_store->UpdateHostStatus(hosts), S_OK);
    ASSERT_TRUE(m_frame.RouteCommand(ID_VIEW_REFRESH_HOSTS));
    EXPECT_EQ(ColumnTexts(0), before);  // no sorting
    EXPECT_EQ(ColumnTexts(5), (std::vector<std::wstring>{L"オン", L"オン", L"オン"}));
    for (int row = 0; row < 3; ++row) EXPECT_EQ(RowImage(m_view->m_hWnd, row), 0);
}

// What the status run wrote of these hosts: their power status, and their addresses when the run changed them.
std::vector<HostCheckResult> CheckResults(const std::vector<CHost>& hosts, bool addresses)
{
    std::vector<HostCheckResult> results;
    for (const CHost& host : hosts) {
        HostCheckResult result;
        result.HostId = host.HostId;
        result.WritesPowerStatus = true;
        result.PowerStatus = host.PowerStatus;
        result.WritesIPAddress = result.WritesBroadcastAddress = addresses;
        result.IPAddress = host.IPAddress;
        result.BroadcastAddress = host.BroadcastAddress;
        results.push_back(result);
    }
    return results;
}

// What the status run wrote reaches the rows of those hosts without a read: the power state, and an address only when
// the run wrote it (a row keeps the address it lists otherwise, which may be a user's newer one); also after the rows
// were sorted in between; hosts not listed are passed over, and so is an asset update's result.
TEST_F(GavelinViewTest, StatusesTheRunWroteShowInTheirRowsWhereverTheRowsAre)
{
    std::vector<CHost> hosts = SampleHosts();
    AddHosts(hosts);
    CreateView();
    m_view->Refresh();
    auto rowOf = [&](const std::wstring& name) {
        const std::vector<std::wstring> names = ColumnTexts(0);
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    };
    std::vector<CHost> shown = hosts;
    const struct {
        bool sortFirst;
        bool addresses;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sortFirst);
        if (c.sortFirst) {
            ASSERT_TRUE(m_frame.RouteCommand(ID_SORT_DESCENDING));
        }
        std::vector<CHost> written = hosts;
        for (CHost& host : written) {
            host.PowerStatus = c.sortFirst ? PowerStatusOff : PowerStatusOn;
            host.IPAddress = c.sortFirst ? 0x0A000101 : 0x0A000102;
            host.DisplayName = L"renamed";   // not the run's to write
        }
        written.push_back(KitHost(L"elsewhere", 0x0A000001));
        std::vector<HostCheckResult> results = CheckResults(written, c.addresses);
        HostCheckResult asset;
        asset.HostId = hosts[0].HostId;
        asset.AssetProperties[L"OS"] = L"Windows";
        results.push_back(asset);
        m_view->ShowHostStatus(results);
        m_view->ShowPendingHostStatus();
        for (size_t i = 0; i < hosts.size(); ++i) {
            if (c.addresses) shown[i].IPAddress = written[i].IPAddress;
            const int row = rowOf(hosts[i].DisplayName);
            ASSERT_LT(row, 3);
            EXPECT_EQ(ColumnTexts(HostColumnIPAddress)[row], HostCellText(shown[i], HostColumnIPAddress));
            EXPECT_EQ(ColumnTexts(HostColumnPowerStatus)[row], HostCellText(written[i], HostColumnPowerStatus));
            EXPECT_EQ(RowImage(m_view->m_hWnd, row), HostImageIndex(written[i].PowerStatus));
        }
    }
}

// The run's statuses reach the rows a burst at a time: the first at once, those handed over soon after it together
// once the repaint interval has passed (or at once when asked, as at the run's end), and before anything else that
// rewrites, sorts or reads the rows again.
TEST_F(GavelinViewTest, TheRunsStatusesReachTheRowsABurstAtATime)
{
    std::vector<CHost> hosts = SampleHosts();
    AddHosts(hosts);
    CreateView();
    m_view->Refresh();
    const DWORD interval = CGavelinView::s_statusRepaintMs;
    CGavelinView::s_statusRepaintMs = 60000;
    auto withStatus = [&](DWORD status) {
        std::vector<CHost> written = hosts;
        for (CHost& host : written) host.PowerStatus = status;
        return written;
    };
    auto statuses = [&] { return ColumnTexts(HostColumnPowerStatus); };
    auto allShow = [&](DWORD status) {
        return statuses() == std::vector<std::wstring>(3, HostCellText(withStatus(status)[0], HostColumnPowerStatus));
    };

    m_view->ShowHostStatus(CheckResults(withStatus(PowerStatusOn), true));
    EXPECT_TRUE(allShow(PowerStatusOn)) << "the first burst shows at once";
    m_view->ShowHostStatus(CheckResults(withStatus(PowerStatusOff), true));
    m_view->ShowHostStatus(CheckResults(withStatus(PowerStatusUnknown), true));
    DialogDriver::PumpPending();
    EXPECT_TRUE(allShow(PowerStatusOn)) << "the bursts within the interval wait";
    m_view->ShowPendingHostStatus();
    EXPECT_TRUE(allShow(PowerStatusUnknown));
    for (int row = 0; row < 3; ++row) EXPECT_EQ(RowImage(m_view->m_hWnd, row), HostImageIndex(PowerStatusUnknown));

    // Once the interval has passed, the waiting statuses show from the message loop without being asked for.
    CGavelinView::s_statusRepaintMs = 200;
    m_view->ShowHostStatus(CheckResults(withStatus(PowerStatusOff), true));
    EXPECT_TRUE(allShow(PowerStatusUnknown));
    ASSERT_TRUE(PumpUntil([&] { return allShow(PowerStatusOff); }));

    // A sort by the state column sorts by what the rows are to show.
    CGavelinView::s_statusRepaintMs = 60000;
    std::vector<CHost> mixed = withStatus(PowerStatusOn);
    mixed[1].PowerStatus = PowerStatusOff;
    m_view->ShowHostStatus(CheckResults(mixed, true));
    ASSERT_TRUE(m_frame.RouteCommand(ID_SORT_BY_STATE));
    const std::vector<std::wstring> sorted = statuses();
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()) || std::is_sorted(sorted.rbegin(), sorted.rend()));
    EXPECT_EQ(std::count(sorted.begin(), sorted.end(), HostCellText(mixed[1], HostColumnPowerStatus)), 1);

    // A fill reads the rows from the store: statuses still waiting are dropped, not laid over what it read.
    m_view->ShowHostStatus(CheckResults(withStatus(PowerStatusOn), true));
    m_view->Refresh();
    m_view->ShowPendingHostStatus();
    std::vector<std::wstring> stored;
    for (const CHost& host : hosts) stored.push_back(HostCellText(host, HostColumnPowerStatus));
    std::vector<std::wstring> shown = statuses();
    std::sort(stored.begin(), stored.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, stored);
    CGavelinView::s_statusRepaintMs = interval;
}

// Hosts whose asset values the run wrote are read again and their rows rewritten whole, in their turn among the
// statuses handed over: a row moves to the group of its new asset value, a status handed over after the read shows
// over it, and a host deleted meanwhile is passed over.
TEST_F(GavelinViewTest, TheRowsOfTheRunsAssetWritesAreReadAgainInTheirTurn)
{
    std::vector<CHost> hosts = SampleHosts();
    for (CHost& host : hosts) host.AssetInfo.SetProperty(L"OSName", L"Windows 10");
    AddHosts(hosts);
    GroupByAssetItem(L"OSName");
    CreateView();
    m_view->Refresh();
    const DWORD interval = CGavelinView::s_statusRepaintMs;
    CGavelinView::s_statusRepaintMs = 60000;
    auto groupOf = [&](const CHost& host) { return GroupOfHost(host.HostId); };
    auto stateOf = [&](const CHost& host) { return ColumnTexts(HostColumnPowerStatus)[RowOfHost(host.HostId)]; };

    // The run writes beta's and alpha's asset values and their statuses; alpha is deleted before the rows read them.
    std::vector<CHost> written;
    ASSERT_EQ(S_OK, m_store->GetHostsByIds({hosts[0].HostId, hosts[1].HostId}, written));
    for (CHost& host : written) {
        host.AssetInfo.SetProperty(L"OSName", L"Windows 11");
        host.PowerStatus = PowerStatusOn;
    }
    ASSERT_EQ(S_OK, m_store->UpdateHosts(written));
    ASSERT_EQ(S_OK, m_store->DeleteHosts({hosts[1].HostId}));
    std::vector<CHost> off = hosts;
    for (CHost& host : off) host.PowerStatus = PowerStatusOff;
    m_view->ShowHostStatus(CheckResults(off, false));   // the first burst shows at once
    m_view->ShowHostAssets({hosts[0].HostId, hosts[1].HostId});
    std::vector<CHost> unknown = {hosts[2]};
    unknown[0].PowerStatus = PowerStatusUnknown;
    m_view->ShowHostStatus(CheckResults(unknown, false));
    EXPECT_EQ(L"Windows 10", groupOf(hosts[0])) << "the rows wait for the next burst";
    EXPECT_EQ(L"オフ", stateOf(hosts[0]));
    m_view->ShowPendingHostStatus();
    EXPECT_EQ(L"Windows 11", groupOf(hosts[0]));
    EXPECT_EQ(L"オン", stateOf(hosts[0])) << "as stored when it was read, after the earlier status";
    EXPECT_EQ(L"Windows 10", groupOf(hosts[1])) << "deleted: its row as it was";
    EXPECT_EQ(L"オフ", stateOf(hosts[1]));
    EXPECT_EQ(L"Windows 10", groupOf(hosts[2]));
    EXPECT_EQ(L"不明", stateOf(hosts[2]));

    // A status handed over after the read shows over the record.
    std::vector<CHost> later = {hosts[0]};
    later[0].PowerStatus = PowerStatusUnknown;
    m_view->ShowHostAssets({hosts[0].HostId});
    m_view->ShowHostStatus(CheckResults(later, false));
    m_view->ShowPendingHostStatus();
    EXPECT_EQ(L"不明", stateOf(hosts[0]));
    EXPECT_EQ(L"Windows 11", groupOf(hosts[0]));
    CGavelinView::s_statusRepaintMs = interval;
}

TEST_F(GavelinViewTest, GroupingByAChosenAssetItem)
{
    std::vector<CHost> hosts = SampleHosts();
    hosts[0].AssetInfo.SetProperty(L"OSName", L"Windows 10");
    hosts[1].AssetInfo.SetProperty(L"OSName", L"Windows 10");
    AddHosts(hosts);
    m_site.assets.Keys[L"OSName"] = {L"OSName", L"OS 名"};
    m_site.assets.DisplayOrders[1].push_back({1, 0, L"OSName"});
    CreateView();
    CDialog::SetInitHook([](CDialog& dialog) {
        if (dialog.m_templateId != IDD_GROUPING_ITEM_SELECT) return;
        DialogDriver::SelectComboItem(dialog.m_hWnd, IDC_GROUPING_ITEM, 0);
        PostMessageW(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(m_frame.RouteCommand(ID_GROUPING_BY_ITEM));
    CDialog::SetInitHook({});
    EXPECT_EQ(m_view->GetGroupingMode(), kGroupingByAssetItem);
    EXPECT_EQ(m_view->GetGroupingCustomKey(), L"OSName");
    EXPECT_EQ(m_site.config.HostListViewGroupingCustomSortKey, L"OSName");
    EXPECT_EQ(m_view->GetGroups().GetCount(), 2u);
    std::vector<std::wstring> headers = {m_view->GetGroups().GetHeader(0), m_view->GetGroups().GetHeader(1)};
    std::sort(headers.begin(), headers.end());
    EXPECT_EQ(headers, (std::vector<std::wstring>{L"(設定値なし)", L"Windows 10"}));
    RecordingCmdUI marked(ID_GROUPING_BY_ITEM);
    ASSERT_TRUE(m_view->OnUpdateCommandUI(marked));
    EXPECT_EQ(marked.radio, 1);
}

}  // namespace

namespace {

// Linked actions that outlive their bound: the caller gets its answer when the bound has passed, the rest of the run
// is cancelled and its manager let go once it has ended. Beside it, a run within its bound.
TEST_F(GavelinViewTest, LinkedActionsHoldTheCallerNoLongerThanTheirBound)
{
    std::vector<CHost> hosts = SampleHosts();
    hosts[0].ModuleOption = L"WAITCANCEL=1&DELAY=20000";   // beta, group A: waits until cancelled
    AddHosts(hosts);
    CreateView();
    m_site.config.ActionThreads = 1;
    using Call = CStandInViewSite::FrameCall;
    const auto done = CStandInViewSite::FrameRequest::LinkedActionsDone;

    // Within the bound: group B's host answers at once.
    m_site.config.LogoffLinkedActionGroupPowerOff = 0x2;
    m_site.frameCalls.clear();
    m_view->SetLinkedActionsBound(20000);
    m_view->RunLinkedActions(1);
    EXPECT_EQ(m_pluginLog.Events(L"call", L"GVMShutdownW").size(), 1u);
    EXPECT_EQ(m_site.frameCalls, (std::vector<Call>{{done, 1}}));

    // Past the bound: beta holds its worker; the caller is back after the bound, with its answer.
    m_site.config.LogoffLinkedActionGroupPowerOff = 0x1;
    m_site.frameCalls.clear();
    m_view->SetLinkedActionsBound(300);
    const DWORD start = GetTickCount();
    m_view->RunLinkedActions(0);
    const DWORD held = GetTickCount() - start;
    EXPECT_GE(held, 250u);
    EXPECT_LT(held, 10000u) << "held until the plug-in's own time-out";
    EXPECT_EQ(m_site.frameCalls, (std::vector<Call>{{done, 0}}));
    // The waiting item is cancelled: the kit's call ends with the cancel event, long before its 20 s.
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& call : m_pluginLog.Events(L"call", L"GVMShutdownW")) {
            if (call.Get(L"HOSTNAME") == L"beta") return true;
        }
        return false;
    }));
    EXPECT_LT(GetTickCount() - start, 15000u);
    // The window goes on; the run's manager goes when its threads have ended (the view's destruction would wait).
    m_view.reset();
}

// A site whose delays are the window's own timers, as in the program.
class TimedSite : public CStandInViewSite {
public:
    UINT_PTR Delay(CWindow& window, DWORD milliseconds, std::function<void()> then) override
    {
        return CGavelinViewSite::Delay(window, milliseconds, std::move(then));
    }
};

unsigned __stdcall AskWindow(void* window)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(static_cast<HWND>(window), LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 5000, &result) ? 1 : 0;
}

// The start-up power-on's delay passes on the message loop: the list answers meanwhile, and the run follows.
TEST_F(GavelinViewTest, TheStartupDelayLeavesTheWindowAnswering)
{
    std::vector<CHost> hosts = SampleHosts();
    AddHosts(hosts);
    TimedSite site;
    site.store = m_store.get();
    site.plugins = s_plugins;
    site.config.EnableActionLog = 0;
    site.config.LogonLinkedActionByWakeup = 1;
    site.config.LogonLinkedActionGroupPowerOn = 0x1;
    site.config.IgnoreError = 1;   // the kit has no sender: the power-on fails, and the dialog closes all the same
    site.config.AutorunDelay = 1;
    ASSERT_TRUE(m_frame.CreateFrame(L"GavelinHostListTestFrame", L"Gavelin", WS_OVERLAPPEDWINDOW, nullptr, nullptr));
    m_view = std::make_unique<CGavelinView>(site);
    ASSERT_TRUE(m_view->CreateListView(m_frame.m_hWnd, 59648, nullptr));
    m_view->OnInitialUpdate();

    const DWORD start = GetTickCount();
    m_view->OnResumed();
    EXPECT_EQ(site.managersCreated, 0) << "not before the delay";
    EXPECT_LT(GetTickCount() - start, 500u) << "the call does not wait";
    // Only sent messages are taken in while the other thread asks: the delay's timer stays in the queue.
    ScopedHandle asker;
    ASSERT_EQ(StartThread(AskWindow, m_view->m_hWnd, asker), S_OK);
    HANDLE thread = asker.Get();
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, 10000, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    DWORD answered = 0;
    GetExitCodeThread(asker.Get(), &answered);
    EXPECT_EQ(answered, 1u) << "the list answered during the delay";
    EXPECT_EQ(site.managersCreated, 0);
    ASSERT_TRUE(PumpUntil([&] { return site.managersCreated == 1; }));
    EXPECT_GE(GetTickCount() - start, 900u);

    // A second resume while one waits replaces it: one run, not two.
    m_view->OnResumed();
    m_view->OnResumed();
    ASSERT_TRUE(PumpUntil([&] { return site.managersCreated == 2; }));
    bool extra = false;
    m_view->After(1500, [&] { extra = true; });
    ASSERT_TRUE(PumpUntil([&] { return extra; }));
    EXPECT_EQ(site.managersCreated, 2);
    m_view.reset();
}

}  // namespace
