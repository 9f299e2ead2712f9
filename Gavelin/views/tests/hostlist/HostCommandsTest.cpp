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


class HostCommandsTest : public HostListTest {
protected:
    void SetUp() override
    {
        HostListTest::SetUp();
        CFolder folder;
        folder.FolderName = L"本社";
        ASSERT_EQ(S_OK, m_store->AddFolder(folder));
        m_folder = folder.FolderId;
        m_site.currentFolder = m_folder;
        m_site.nodeKind = HostListNodeFolder;
        m_site.nodeId = m_folder;
        std::vector<CHost> hosts{Host(L"A-PC", 0x7F000001), Host(L"C-PC", 0x7F000003), Host(L"E-PC", 0x7F000004)};
        AddHosts(hosts);
        CreateView();
        m_view->Refresh();
        ASSERT_TRUE(m_frame.RouteCommand(ID_SORT_BY_NAME));
        ASSERT_TRUE(m_frame.RouteCommand(ID_SORT_ASCENDING));
    }
    CHost Host(const std::wstring& name, DWORD address)
    {
        CHost host = KitHost(name, address);
        host.FolderId = m_folder;
        host.Comment = L"本社の" + name;
        host.MACAddress[5] = static_cast<BYTE>(address);
        return host;
    }
    std::vector<CHost> Stored()
    {
        std::vector<CHost> hosts;
        EXPECT_EQ(S_OK, m_store->GetHostsInFolder(m_folder, hosts));
        return hosts;
    }
    bool Enabled(UINT id)
    {
        RecordingCmdUI ui(id);
        m_view->OnUpdateCommandUI(ui);
        return ui.enabled == 1;
    }

    GUID m_folder = GUID_NULL;
};

TEST_F(HostCommandsTest, TheCommandsAreEnabledByTheRowMenusRule)
{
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
    SheetDriver driver([](HWND page) {
        TypeInto(page, IDC_HOST_NAME, L"pc-b");
        TypeInto(page, IDC_DISPLAY_NAME, L"B-PC");
        TypeIpAddress(page, IDC_IP_ADDRESS, 0x7F000005);
    });
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_NEW));
    EXPECT_EQ(1, driver.sheets);
    EXPECT_EQ((std::vector<std::wstring>{L"A-PC", L"B-PC", L"C-PC", L"E-PC"}), ColumnTexts(0));
    std::vector<CHost> stored = Stored();
    auto added = std::find_if(stored.begin(), stored.end(), [](const CHost& h) { return h.DisplayName == L"B-PC"; });
    ASSERT_NE(stored.end(), added);
    EXPECT_EQ(L"pc-b", added->HostName);
    EXPECT_EQ(0x7F000005u, added->IPAddress);
    EXPECT_NE(GUID_NULL, added->HostId);
}

TEST_F(HostCommandsTest, ACancelledOrRefusedNewHostStoresNothing)
{
    {
        SheetDriver driver([](HWND page) { TypeInto(page, IDC_HOST_NAME, L"x"); }, PSBTN_CANCEL);
        ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_NEW));
    }
    {
        // A name that the folder already holds: the store refuses and the error box says so.
        SheetDriver driver([](HWND page) {
            TypeInto(page, IDC_HOST_NAME, L"x");
            TypeInto(page, IDC_DISPLAY_NAME, L"a-pc");
        });
        ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_NEW));
        ASSERT_EQ(1u, driver.errors.size());
        EXPECT_EQ(L"ホストの作成に失敗しました。", driver.errors[0]);
    }
    EXPECT_EQ(3u, Stored().size());
    EXPECT_EQ(3u, ColumnTexts(0).size());
}

TEST_F(HostCommandsTest, ADuplicateCopiesEverythingButTheNamesAndOwnIds)
{
    SelectRows({1});  // C-PC
    SheetDriver driver([](HWND page) {
        EXPECT_EQ(L"", ItemText(page, IDC_DISPLAY_NAME));
        EXPECT_EQ(L"本社のC-PC", ItemText(page, IDC_COMMENT));
        TypeInto(page, IDC_HOST_NAME, L"pc-d");
        TypeInto(page, IDC_DISPLAY_NAME, L"D-PC");
    });
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_DUPLICATE));
    EXPECT_EQ((std::vector<std::wstring>{L"A-PC", L"C-PC", L"D-PC", L"E-PC"}), ColumnTexts(0));
    std::vector<CHost> stored = Stored();
    auto find = [&](const wchar_t* name) {
        return *std::find_if(stored.begin(), stored.end(), [&](const CHost& h) { return h.DisplayName == name; });
    };
    CHost source = find(L"C-PC"), copy = find(L"D-PC");
    EXPECT_NE(source.HostId, copy.HostId);
    EXPECT_EQ(0, memcmp(source.MACAddress, copy.MACAddress, 6));
    EXPECT_EQ(source.Comment, copy.Comment);
    EXPECT_EQ(source.ModuleId, copy.ModuleId);
    EXPECT_EQ(static_cast<DWORD>(PowerStatusUnknown), copy.PowerStatus);
}

TEST_F(HostCommandsTest, PropertiesByDoubleClickRewriteTheRowsInPlace)
{
    SelectRows({0, 2});
    SheetDriver driver([](HWND page) { TypeInto(page, IDC_COMMENT, L"共通"); });
    NMHDR click = {m_view->m_hWnd, 59648, NM_DBLCLK};
    SendMessageW(m_frame.m_hWnd, WM_NOTIFY, 59648, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(1, driver.sheets);
    for (const CHost& host : Stored()) {
        EXPECT_EQ(host.DisplayName == L"C-PC" ? L"本社のC-PC" : L"共通", host.Comment) << host.DisplayName;
    }
    const int comment = 7;  // the comment column
    std::vector<std::wstring> comments = ColumnTexts(comment);
    EXPECT_EQ(L"共通", comments[0]);
    EXPECT_EQ(L"本社のC-PC", comments[1]);
    EXPECT_EQ(L"共通", comments[2]);
}

TEST_F(HostCommandsTest, DeleteAsksFirstAndRemovesTheRowsAndTheRecords)
{
    SelectRows({0, 2});
    {
        MessageBoxRecorder no(IDNO);
        ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_DELETE));
        ASSERT_EQ(1u, no.boxes.size());
        EXPECT_EQ(L"選択したホストを削除してもよろしいですか？", no.boxes[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), no.boxes[0].type);
    }
    EXPECT_EQ(3u, Stored().size());
    EXPECT_EQ(3u, ColumnTexts(0).size());
    MessageBoxRecorder yes(IDYES);
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_DELETE));
    EXPECT_EQ((std::vector<std::wstring>{L"C-PC"}), ColumnTexts(0));
    std::vector<CHost> stored = Stored();
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ(L"C-PC", stored[0].DisplayName);
}

TEST_F(HostCommandsTest, ADeleteThatFailsPartWayShowsTheErrorAndWhatTheStoreStillHolds)
{
    SelectRows({0, 1, 2});
    MessageBoxRecorder yes(IDYES);
    SheetDriver errors([](HWND) {});
    // The second host key deletion fails: the first host is gone, the others are not.
    RegistryFaultInjector::FailNthCall(2, ERROR_ACCESS_DENIED, RegistryFaultInjector::Delete);
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_DELETE));
    RegistryFaultInjector::Clear();
    ASSERT_EQ(1u, errors.errors.size());
    EXPECT_EQ(L"ホストの削除に失敗しました。", errors.errors[0]);
    std::vector<std::wstring> stored;
    for (const CHost& host : Stored()) stored.push_back(host.DisplayName);
    std::sort(stored.begin(), stored.end());
    EXPECT_GT(3u, stored.size());
    EXPECT_EQ(stored, ColumnTexts(0));
}

TEST_F(HostCommandsTest, ADuplicateOfAHostTheStoreNoLongerHoldsShowsTheError)
{
    SelectRows({1});
    std::vector<CHost> stored = Stored();
    auto gone = std::find_if(stored.begin(), stored.end(), [](const CHost& h) { return h.DisplayName == L"C-PC"; });
    ASSERT_EQ(S_OK, m_store->DeleteHosts({gone->HostId}));
    SheetDriver driver([](HWND) {});
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_DUPLICATE));
    EXPECT_EQ(0, driver.sheets);
    ASSERT_EQ(1u, driver.errors.size());
    EXPECT_EQ(L"ホスト情報の取得に失敗しました。", driver.errors[0]);
    EXPECT_EQ(2u, Stored().size());
}
