/*
 * Tests the list view's new, duplicate, properties and delete commands. Each command is routed
 * through the frame, and the test then checks both the registry-backed store and the list's rows.
 * The fixture puts three kit hosts in one folder and has the view show that folder sorted by name,
 * ascending. SheetDriver fills and presses the property sheets and closes error boxes from inside
 * their own modal loops. MessageBoxRecorder answers the delete question. So each command has
 * finished by the time RouteCommand returns, and its results can be checked straight away.
 */
#include "HostListTestSupport.h"

#include "dialogs/HostPropertySheet.h"
#include "res/Resource.h"
#include "testing/RecordingCmdUI.h"

#include "model/Folder.h"
#include "base/RegKeyEx.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <functional>

using namespace DialogDriver;


// Every test starts with A-PC, C-PC and E-PC as rows 0, 1 and 2 of the fixture folder.
class HostCommandsTest : public HostListTest {
protected:
    void SetUp() override
    {
        HostListTest::SetUp();
        CFolder folder;
        folder.FolderName = L"本社";
        ASSERT_EQ(S_OK, m_store->AddFolder(folder));
        m_folder = folder.FolderId;
        // The site's current folder and its tree node both name this folder, so the view lists
        // exactly the hosts added below.
        m_site.currentFolder = m_folder;
        m_site.nodeKind = HostListNodeFolder;
        m_site.nodeId = m_folder;
        // The names skip B and D, so the hosts that later tests create (B-PC, D-PC) must be placed
        // between existing rows.
        std::vector<CHost> hosts{Host(L"A-PC", 0x7F000001), Host(L"C-PC", 0x7F000003), Host(L"E-PC", 0x7F000004)};
        AddHosts(hosts);
        CreateView();
        m_view->Refresh();
        // The sort is set through routed commands after Refresh, and the row numbers passed to
        // SelectRows below depend on this order.
        ASSERT_TRUE(m_frame.RouteCommand(ID_SORT_BY_NAME));
        ASSERT_TRUE(m_frame.RouteCommand(ID_SORT_ASCENDING));
    }
    CHost Host(const std::wstring& name, DWORD address)
    {
        // Each host gets a comment built from its name and a MAC whose last byte is the address's
        // low byte; for example, 0x7F000003 gives 0x03, so MACs differ per host and a copied MAC
        // can be recognised.
        CHost host = KitHost(name, address);
        host.FolderId = m_folder;
        host.Comment = L"本社の" + name;
        host.MACAddress[5] = static_cast<BYTE>(address);
        return host;
    }
    std::vector<CHost> Stored()
    {
        // Reads what was persisted through the store itself, independent of what the list shows.
        std::vector<CHost> hosts;
        EXPECT_EQ(S_OK, m_store->GetHostsInFolder(m_folder, hosts));
        return hosts;
    }
    bool Enabled(UINT id)
    {
        // Runs the view's update handler on a recording CmdUI for one command id; the result is
        // true only when ui.enabled ends up exactly 1.
        RecordingCmdUI ui(id);
        m_view->OnUpdateCommandUI(ui);
        return ui.enabled == 1;
    }

    // Set in SetUp to the folder that holds every fixture host.
    GUID m_folder = GUID_NULL;
};

TEST_F(HostCommandsTest, TheCommandsAreEnabledByTheRowMenusRule)
{
    // With no selection only New is enabled; Duplicate needs exactly one row, while Delete takes
    // one or more.
    SelectRows({});
    EXPECT_TRUE(Enabled(ID_HOST_NEW));
    EXPECT_FALSE(Enabled(ID_HOST_DUPLICATE));
    EXPECT_FALSE(Enabled(ID_HOST_PROPERTIES));
    EXPECT_FALSE(Enabled(ID_HOST_DELETE));
    SelectRows({1});
    EXPECT_TRUE(Enabled(ID_HOST_DUPLICATE));
    EXPECT_TRUE(Enabled(ID_HOST_PROPERTIES));
    EXPECT_TRUE(Enabled(ID_HOST_DELETE));
    SelectRows({0, 1});
    EXPECT_FALSE(Enabled(ID_HOST_DUPLICATE));
    EXPECT_TRUE(Enabled(ID_HOST_DELETE));
}

TEST_F(HostCommandsTest, ANewHostGoesIntoTheStoreAndItsRowIntoItsSortedPlace)
{
    // The one-step constructor repeats its step for every sheet, so a refused create would be
    // filled and pressed again; the sheet count of 1 below shows the first OK succeeded.
    SheetDriver driver([](HWND page) {
        TypeInto(page, IDC_HOST_NAME, L"pc-b");
        TypeInto(page, IDC_DISPLAY_NAME, L"B-PC");
        TypeIpAddress(page, IDC_IP_ADDRESS, 0x7F000005);
    });
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_NEW));
    EXPECT_EQ(1, driver.sheets);
    // B-PC lands between A-PC and C-PC because the list is sorted ascending by name.
    EXPECT_EQ((std::vector<std::wstring>{L"A-PC", L"B-PC", L"C-PC", L"E-PC"}), ColumnTexts(0));
    std::vector<CHost> stored = Stored();
    auto added = std::find_if(stored.begin(), stored.end(), [](const CHost& h) { return h.DisplayName == L"B-PC"; });
    ASSERT_NE(stored.end(), added);
    EXPECT_EQ(L"pc-b", added->HostName);
    EXPECT_EQ(0x7F000005u, added->IPAddress);
    // A non-null id shows the created host was given an id of its own.
    EXPECT_NE(GUID_NULL, added->HostId);
}

TEST_F(HostCommandsTest, ACancelledOrRefusedNewHostStoresNothing)
{
    {
        // The first sheet is cancelled, so nothing reaches the store.
        SheetDriver driver([](HWND page) { TypeInto(page, IDC_HOST_NAME, L"x"); }, PSBTN_CANCEL);
        ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_NEW));
    }
    {
        // A name that the folder already holds: the store refuses and the error box says so; the sheet that opens
        // again is cancelled.
        SheetDriver driver({{[](HWND page) {
                                 // The display name differs from A-PC only in letter case, yet the
                                 // store refuses it.
                                 TypeInto(page, IDC_HOST_NAME, L"x");
                                 TypeInto(page, IDC_DISPLAY_NAME, L"a-pc");
                             }},
                            {[](HWND) {}, PSBTN_CANCEL}});
        ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_NEW));
        ASSERT_EQ(1u, driver.errors.size());
        EXPECT_EQ(L"ホストの作成に失敗しました。", driver.errors[0]);
        // Two sheets: the one that was refused and the one that opened again and was cancelled.
        EXPECT_EQ(2, driver.sheets);
    }
    // Both paths leave the three fixture hosts in the store and in the list.
    EXPECT_EQ(3u, Stored().size());
    EXPECT_EQ(3u, ColumnTexts(0).size());
}

// A create or rename that the store refuses (a name the folder already holds) loses nothing of what was typed: the
// sheet closes, the error box comes over the main window, and the sheet opens again on the typed values.
TEST_F(HostCommandsTest, ARefusedCreateOrRenameOpensTheSheetAgainOnWhatWasTyped)
{
    // Each entry holds a trace label, how to select before the command, the command, and the error
    // text its refusal shows; Duplicate and Properties select row 1 (C-PC) first.
    const struct {
        const char* name;
        std::function<void()> select;
        UINT command;
        const wchar_t* failure;
    } commands[] = {
        {"new host", [] {}, ID_HOST_NEW, L"ホストの作成に失敗しました。"},
        {"duplicate host", [this] { SelectRows({1}); }, ID_HOST_DUPLICATE, L"ホストの作成に失敗しました。"},
        {"host properties", [this] { SelectRows({1}); }, ID_HOST_PROPERTIES, L"ホスト情報の更新に失敗しました。"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        // Taken before the command so the count check below can tell an update from an add.
        const std::vector<CHost> before = Stored();
        c.select();
        std::vector<std::wstring> shownAgain;
        // Step one clears each field before typing because Duplicate and Properties open filled
        // from C-PC; step two records what the reopened sheet shows, then types F-PC, which no
        // host holds, so its OK succeeds.
        SheetDriver driver({{[](HWND page) {
                                 Clear(page, IDC_HOST_NAME);
                                 TypeInto(page, IDC_HOST_NAME, L"pc-typed");
                                 Clear(page, IDC_DISPLAY_NAME);
                                 TypeInto(page, IDC_DISPLAY_NAME, L"e-pc");  // E-PC is in the folder
                                 Clear(page, IDC_COMMENT);
                                 TypeInto(page, IDC_COMMENT, L"入力した説明");
                                 TypeIpAddress(page, IDC_IP_ADDRESS, 0x7F000009);
                             }},
                            {[&shownAgain](HWND page) {
                                 for (int id : {IDC_HOST_NAME, IDC_DISPLAY_NAME, IDC_COMMENT, IDC_FOLDER_PATH}) {
                                     shownAgain.push_back(ItemText(page, id));
                                 }
                                 // The address is read as a number and turned into text so all
                                 // five shown values compare in one vector.
                                 shownAgain.push_back(std::to_wstring(IpAddress(page, IDC_IP_ADDRESS)));
                                 Clear(page, IDC_DISPLAY_NAME);
                                 TypeInto(page, IDC_DISPLAY_NAME, L"F-PC");
                             }}});
        ASSERT_TRUE(m_frame.RouteCommand(c.command));
        // This order shows the error box comes after the first sheet has closed and before the
        // sheet opens again.
        EXPECT_EQ((std::vector<std::string>{"sheet", "error", "sheet"}), driver.opened);
        EXPECT_EQ(std::vector<std::wstring>{c.failure}, driver.errors);
        // The error box is owned by the frame, not by the sheet that has already closed.
        EXPECT_EQ(std::vector<HWND>{m_frame.m_hWnd}, driver.errorOwners);
        // The folder path field shows the fixture folder as a slash followed by its name.
        EXPECT_EQ((std::vector<std::wstring>{L"pc-typed", L"e-pc", L"入力した説明", L"/本社",
                                             std::to_wstring(0x7F000009)}),
                  shownAgain);
        std::vector<CHost> stored = Stored();
        auto typed = std::find_if(stored.begin(), stored.end(), [](const CHost& h) { return h.DisplayName == L"F-PC"; });
        ASSERT_NE(stored.end(), typed);
        EXPECT_EQ(L"pc-typed", typed->HostName);
        EXPECT_EQ(L"入力した説明", typed->Comment);
        EXPECT_EQ(0x7F000009u, typed->IPAddress);
        // Properties rewrites C-PC in place, so the count is unchanged; New and Duplicate each add
        // one host.
        EXPECT_EQ(c.command == ID_HOST_PROPERTIES ? before.size() : before.size() + 1, stored.size());
        const std::vector<std::wstring> rows = ColumnTexts(0);
        EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), L"F-PC"));
        // Back as it was for the next command.
        if (c.command != ID_HOST_PROPERTIES) {
            // The host the command created is removed, so the next entry starts from the three
            // fixture hosts.
            ASSERT_EQ(S_OK, m_store->DeleteHosts({typed->HostId}));
        } else {
            // Only the display name is restored, because that is what the list sorts by and the
            // next selection relies on; the typed host name, comment and address stay.
            CHost back = *typed;
            back.DisplayName = L"C-PC";
            std::vector<CHost> one{back};
            ASSERT_EQ(S_OK, m_store->UpdateHosts(one));
        }
        // The store was changed directly, bypassing the view, so the rows are read again.
        m_view->Refresh();
    }
}

TEST_F(HostCommandsTest, ADuplicateCopiesEverythingButTheNamesAndOwnIds)
{
    // The row order from SetUp makes row 1 C-PC.
    SelectRows({1});  // C-PC
    SheetDriver driver([](HWND page) {
        // The copy's sheet opens with an empty display name but with the source's comment.
        EXPECT_EQ(L"", ItemText(page, IDC_DISPLAY_NAME));
        EXPECT_EQ(L"本社のC-PC", ItemText(page, IDC_COMMENT));
        TypeInto(page, IDC_HOST_NAME, L"pc-d");
        TypeInto(page, IDC_DISPLAY_NAME, L"D-PC");
    });
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_DUPLICATE));
    // D-PC is placed between C-PC and E-PC.
    EXPECT_EQ((std::vector<std::wstring>{L"A-PC", L"C-PC", L"D-PC", L"E-PC"}), ColumnTexts(0));
    std::vector<CHost> stored = Stored();
    auto find = [&](const wchar_t* name) {
        return *std::find_if(stored.begin(), stored.end(), [&](const CHost& h) { return h.DisplayName == name; });
    };
    CHost source = find(L"C-PC"), copy = find(L"D-PC");
    EXPECT_NE(source.HostId, copy.HostId);
    // The MAC's last byte came from C-PC's address in Host(), so equal bytes show the MAC was
    // copied and not rebuilt.
    EXPECT_EQ(0, memcmp(source.MACAddress, copy.MACAddress, 6));
    EXPECT_EQ(source.Comment, copy.Comment);
    EXPECT_EQ(source.ModuleId, copy.ModuleId);
    // The power status is not copied from the source; the copy starts out unknown.
    EXPECT_EQ(static_cast<DWORD>(PowerStatusUnknown), copy.PowerStatus);
}

TEST_F(HostCommandsTest, PropertiesByDoubleClickRewriteTheRowsInPlace)
{
    // Two rows select the multiple-host general page, and one sheet serves both hosts.
    SelectRows({0, 2});
    SheetDriver driver([](HWND page) { TypeInto(page, IDC_COMMENT, L"共通"); });
    // The notification carries the view's window and the same control id that CreateView gave the
    // list.
    NMHDR click = {m_view->m_hWnd, 59648, NM_DBLCLK};
    SendMessageW(m_frame.m_hWnd, WM_NOTIFY, 59648, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(1, driver.sheets);
    for (const CHost& host : Stored()) {
        // C-PC was not selected, so it keeps its fixture comment.
        EXPECT_EQ(host.DisplayName == L"C-PC" ? L"本社のC-PC" : L"共通", host.Comment) << host.DisplayName;
    }
    const int comment = 7;  // the comment column
    std::vector<std::wstring> comments = ColumnTexts(comment);
    // The rows stay in name order: A-PC, C-PC, E-PC.
    EXPECT_EQ(L"共通", comments[0]);
    EXPECT_EQ(L"本社のC-PC", comments[1]);
    EXPECT_EQ(L"共通", comments[2]);
}

TEST_F(HostCommandsTest, DeleteAsksFirstAndRemovesTheRowsAndTheRecords)
{
    SelectRows({0, 2});
    {
        // Scoped, so this recorder's No answer ends before the Yes recorder below begins.
        MessageBoxRecorder no(IDNO);
        ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_DELETE));
        ASSERT_EQ(1u, no.boxes.size());
        EXPECT_EQ(L"選択したホストを削除してもよろしいですか？", no.boxes[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), no.boxes[0].type);
    }
    // Answering No leaves both the store and the list untouched.
    EXPECT_EQ(3u, Stored().size());
    EXPECT_EQ(3u, ColumnTexts(0).size());
    MessageBoxRecorder yes(IDYES);
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_DELETE));
    // Rows 0 and 2 are gone; only the unselected C-PC remains.
    EXPECT_EQ((std::vector<std::wstring>{L"C-PC"}), ColumnTexts(0));
    std::vector<CHost> stored = Stored();
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ(L"C-PC", stored[0].DisplayName);
}

TEST_F(HostCommandsTest, ADeleteThatFailsPartWayShowsTheErrorAndWhatTheStoreStillHolds)
{
    SelectRows({0, 1, 2});
    MessageBoxRecorder yes(IDYES);
    // No sheet opens here; the driver is used only for its init hook, which records and closes the
    // error box.
    SheetDriver errors([](HWND) {});
    // The second host key deletion fails: the first host is gone, the others are not.
    RegistryFaultInjector::FailNthCall(2, ERROR_ACCESS_DENIED, RegistryFaultInjector::Delete);
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_DELETE));
    // Cleared before the store is read back, so the checks below run without injected faults.
    RegistryFaultInjector::Clear();
    ASSERT_EQ(1u, errors.errors.size());
    EXPECT_EQ(L"ホストの削除に失敗しました。", errors.errors[0]);
    std::vector<std::wstring> stored;
    for (const CHost& host : Stored()) stored.push_back(host.DisplayName);
    std::sort(stored.begin(), stored.end());
    // Fewer than three hosts are left; the exact count is not fixed here.
    EXPECT_GT(3u, stored.size());
    // The list matches the sorted store names, showing the view read the store again after the
    // failure.
    EXPECT_EQ(stored, ColumnTexts(0));
}

TEST_F(HostCommandsTest, ADuplicateOfAHostTheStoreNoLongerHoldsShowsTheError)
{
    SelectRows({1});
    std::vector<CHost> stored = Stored();
    auto gone = std::find_if(stored.begin(), stored.end(), [](const CHost& h) { return h.DisplayName == L"C-PC"; });
    // C-PC is removed behind the view's back; its row stays listed and selected.
    ASSERT_EQ(S_OK, m_store->DeleteHosts({gone->HostId}));
    SheetDriver driver([](HWND) {});
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_DUPLICATE));
    // Reading the host fails before any sheet opens, so only the error box appears.
    EXPECT_EQ(0, driver.sheets);
    ASSERT_EQ(1u, driver.errors.size());
    EXPECT_EQ(L"ホスト情報の取得に失敗しました。", driver.errors[0]);
    // The two other fixture hosts are untouched.
    EXPECT_EQ(2u, Stored().size());
}
