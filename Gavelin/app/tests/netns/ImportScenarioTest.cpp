// The host import wizard of the real Gavelin.exe, run as a user would, inside a network namespace of the test's own
// (tools/run-in-netns.sh, with setup.sh beside this file): the network neighbourhood comes from the tests' network
// provider, which serves network.txt; the computers' names resolve to their loopback addresses through the
// platform's own resolver and the namespace's hosts file; and each computer's NetBIOS node-status service answers on
// port 137 of its address with a MAC address of its own (nbstat-responder.py). Two computers of the workgroup never
// answer, so that their lookups wait out the query's full time.
#include <winsock2.h>

#include "base/ScopedComInit.h"
#include "base/ScopedSocket.h"
#include "model/Folder.h"
#include "model/Host.h"
#include "net/NameResolution.h"
#include "res/Resource.h"
#include "store/GavelinRegistryDB.h"
#include "support/TestPaths.h"
#include "testing/GuiDriver.h"
#include "testing/ProgramFixture.h"
#include "xml/GavelinDataXmlSerializer.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <set>

namespace {

// How long a node-status query waits for its answer.
constexpr DWORD kLookupMs = 5000;

using Mac = std::array<BYTE, 6>;

struct Computer {
    const wchar_t* name;
    DWORD address;
    Mac mac;
    const wchar_t* comment;
};

// The computers of network.txt that answer, with the MAC addresses setup.sh gives their services.
const Computer kSales[] = {
    {L"SALES-PC1", 0x7F00000B, {0x02, 0x1B, 0x2C, 0x3D, 0x4E, 0x11}, L"受付"},
    {L"SALES-PC2", 0x7F00000C, {0x02, 0x1B, 0x2C, 0x3D, 0x4E, 0x12}, L""},
    {L"SALES-PC3", 0x7F00000D, {0x02, 0x1B, 0x2C, 0x3D, 0x4E, 0x13}, L"会議室"},
};
const Computer kWorkgroupPc = {L"WG-PC1", 0x7F000015, {0x02, 0x1B, 0x2C, 0x3D, 0x4E, 0x21}, L""};
// The silent ones, in the workgroup after it.
constexpr DWORD kSilent1 = 0x7F00001C;
constexpr DWORD kSilent2 = 0x7F00001D;

// The node-status queries the computers got, from the log of their services (setup.sh starts them; the log's path
// comes in GAVELIN_NBSTAT_LOG): how many went to an address.
int QueriesTo(DWORD address)
{
    wchar_t unixPath[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"GAVELIN_NBSTAT_LOG", unixPath, MAX_PATH)) return -1;
    std::wstring path = std::wstring(L"Z:") + unixPath;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    std::string log;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) log.append(buffer, read);
    CloseHandle(file);
    const std::string line = "127.0.0." + std::to_string(address & 0xFF) + "\n";
    int count = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
        if (at == 0 || log[at - 1] == '\n') ++count;
    }
    return count;
}

// The store as the program opens it: the shipped initial data beside the program gives the groups A to Z.
HRESULT ShippedData(CGavelinData& data)
{
    return CGavelinDataXmlSerializer().LoadFromFile(BinPath(L"Gavelin.gvdata").c_str(), data);
}

// A click on the check box of an item of an owner-drawn check list.
void ClickCheckListItem(HWND list, int index)
{
    DWORD_PTR height = 0;
    SendMessageTimeoutW(list, LB_GETITEMHEIGHT, 0, 0, SMTO_ABORTIFHUNG, 5000, &height);
    const LPARAM at = MAKELPARAM(8, static_cast<int>(height) * index + static_cast<int>(height) / 2);
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(list, WM_LBUTTONDOWN, MK_LBUTTON, at, SMTO_ABORTIFHUNG, 5000, &answer);
    SendMessageTimeoutW(list, WM_LBUTTONUP, 0, at, SMTO_ABORTIFHUNG, 5000, &answer);
}

// A window's answer to a message, without a throw when it is gone meanwhile (-1 then).
LRESULT AskQuietly(HWND window, UINT message, WPARAM wParam = 0)
{
    DWORD_PTR answer = 0;
    if (!IsWindow(window) || !SendMessageTimeoutW(window, message, wParam, 0, SMTO_ABORTIFHUNG, 5000, &answer)) {
        return -1;
    }
    return static_cast<LRESULT>(answer);
}

class ImportScenario : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        SetEnvironmentVariableW(L"GAVELIN_FAKE_NETWORK",
                                SourcePath(L"Gavelin/app/tests/netns/network.txt").c_str());
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"GAVELIN_FAKE_NETWORK", nullptr);
        ProgramFixture::TearDown();
    }

    // Opens the wizard and walks it as a user does up to its progress page: the computers of one domain, group B,
    // the folder 本社.
    GuiDriver::RemoteSheet OpenToProgress(HWND main, const std::wstring& domain)
    {
        if (!GuiDriver::SendCommand(main, ID_IMPORT_HOSTS)) throw GuiDriver::Failure(L"the import command was not taken");
        GuiDriver::RemoteSheet sheet = GuiDriver::WaitForSheet(main, IDS_IMPORT_WIZARD_CAPTION);
        sheet.WaitForPage(IDD_IMPORT_WIZARD_START);
        sheet.Next();

        // The domain search fills the list in the background.
        GuiDriver::RemoteDialog select = sheet.WaitForPage(IDD_IMPORT_WIZARD_SELECT);
        EXPECT_TRUE(WaitFor([&] {
            return select.Items(IDC_IMPORT_CONTAINERS) == std::vector<std::wstring>{L"SALES", L"WORKGROUP"};
        })) << "the domains were not listed";
        select.Click(IDC_IMPORT_CHOOSE_CONTAINERS);
        select.ChooseItems(IDC_IMPORT_CONTAINERS, {domain});
        sheet.Next();

        GuiDriver::RemoteDialog option = sheet.WaitForPage(IDD_IMPORT_WIZARD_OPTION);
        EXPECT_EQ(L"/", option.Text(IDC_IMPORT_FOLDER));
        EXPECT_EQ(L"", option.Text(IDC_IMPORT_GROUPS));
        option.Click(IDC_IMPORT_GROUPS_CHANGE);
        GuiDriver::RemoteDialog groups = GuiDriver::WaitForDialog(sheet.Window(), IDD_GROUP_SELECT);
        ClickCheckListItem(groups.Control(IDC_GROUP_LIST), 1);
        groups.Click(IDOK);
        groups.WaitClosed();
        EXPECT_EQ(L"B", option.Text(IDC_IMPORT_GROUPS));
        option.Click(IDC_IMPORT_FOLDER_CHANGE);
        GuiDriver::RemoteDialog folders = GuiDriver::WaitForDialog(sheet.Window(), IDD_FOLDER_SELECT);
        folders.SelectTreeNode(IDW_FOLDER_TREE, {L"Gavelin", L"フォルダ", L"本社"});
        folders.Click(IDOK);
        folders.WaitClosed();
        EXPECT_EQ(L"/本社", option.Text(IDC_IMPORT_FOLDER));
        sheet.Next();

        sheet.WaitForPage(IDD_IMPORT_WIZARD_READY);
        sheet.Next();
        sheet.WaitForPage(IDD_IMPORT_WIZARD_ACTION);
        return sheet;
    }

    // The hosts of the store, those of 本社 apart.
    void ReadStore(std::vector<CHost>& inHead, size_t& all)
    {
        CGavelinRegistryDB store(kStoreVersion2015, ShippedData);
        ASSERT_EQ(S_OK, store.Initialize());
        std::vector<CHost> every;
        ASSERT_EQ(S_OK, store.GetHosts(every));
        all = every.size();
        ASSERT_EQ(S_OK, store.GetHostsInFolder(m_head.FolderId, inHead));
        std::sort(inHead.begin(), inHead.end(),
                  [](const CHost& a, const CHost& b) { return a.DisplayName < b.DisplayName; });
    }

    // The store with its groups and the folder 本社, for the program to find at its start.
    void PrepareStore()
    {
        CGavelinRegistryDB store(kStoreVersion2015, ShippedData);
        ASSERT_EQ(S_OK, store.Initialize());
        m_head.FolderName = L"本社";
        ASSERT_EQ(S_OK, store.AddFolder(m_head));
    }

    // The list and the store show the sales computers in 本社, each once, with its responder's MAC address.
    void ExpectSalesInHead(HWND main)
    {
        HWND tree = GuiDriver::FindControl(main, IDW_FOLDER_TREE);
        GuiDriver::SelectTreeNode(tree, {L"Gavelin", L"フォルダ", L"本社"});
        std::vector<std::wstring> names;
        HWND list = WaitForHostList(main, std::size(kSales), names);
        ASSERT_NE(nullptr, list) << names.size() << " hosts listed";
        auto rows = GuiDriver::ReadList(list, 8);
        std::sort(rows.begin(), rows.end());
        for (size_t i = 0; i < std::size(kSales); ++i) {
            const Computer& computer = kSales[i];
            SCOPED_TRACE(computer.name);
            const auto& row = rows[i];
            EXPECT_EQ(computer.name, row[0]);
            EXPECT_EQ(computer.name, row[1]);
            EXPECT_EQ(L"127.0.0." + std::to_wstring(computer.address & 0xFF), row[2]);
            EXPECT_EQ(ColonMac(computer.mac.data()), row[4]);
            EXPECT_EQ(L"B", row[6]);
            EXPECT_EQ(computer.comment, row[7]);
        }

        std::vector<CHost> hosts;
        size_t all = 0;
        ReadStore(hosts, all);
        EXPECT_EQ(std::size(kSales), all) << "hosts added elsewhere or twice";
        ASSERT_EQ(std::size(kSales), hosts.size());
        for (size_t i = 0; i < std::size(kSales); ++i) {
            const Computer& computer = kSales[i];
            const CHost& host = hosts[i];
            SCOPED_TRACE(computer.name);
            EXPECT_EQ(computer.name, host.DisplayName);
            EXPECT_EQ(computer.name, host.HostName);
            EXPECT_EQ(computer.address, host.IPAddress);
            EXPECT_EQ(0xFF000000u, host.SubnetMask);
            EXPECT_EQ(0xFFFFFFFFu, host.BroadcastAddress);
            EXPECT_EQ(computer.mac, (Mac{host.MACAddress[0], host.MACAddress[1], host.MACAddress[2],
                                         host.MACAddress[3], host.MACAddress[4], host.MACAddress[5]}));
            EXPECT_EQ(0x2u, host.GroupFlag);
            EXPECT_EQ(computer.comment, host.Comment);
        }
    }

    static std::wstring ColonMac(const BYTE* mac)
    {
        wchar_t text[18] = {};
        swprintf(text, 18, L"%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
        return text;
    }

    ScopedComInit m_com;   // the store's initial data comes through the XML reader
    WinsockInit m_winsock;
    CFolder m_head;
};

}  // namespace

TEST_F(ImportScenario, ImportsADomainsComputersWithTheirMacsOnceAndACancelDuringASilentLookupAddsNothing)
{
    ASSERT_EQ(0, m_winsock.Error());
    DWORD resolved = 0;
    ASSERT_TRUE(ResolveHostAddress(L"SALES-PC1", &resolved) && resolved == kSales[0].address)
        << "the computers' names do not resolve through the namespace's hosts file: " << std::hex << resolved;

    PrepareStore();

    GuiDriver::Program program;
    HWND main = Start(program);
    ASSERT_NE(nullptr, main);

    // SALES, group B, 本社; the progress page counts the three computers while no button leads anywhere.
    {
        GuiDriver::RemoteSheet sheet = OpenToProgress(main, L"SALES");
        HWND bar = sheet.Page().Control(IDC_IMPORT_PROGRESS);
        std::set<LRESULT> ranges, positions;
        bool buttonUsable = false;
        ASSERT_TRUE(WaitFor([&] {
            const LRESULT high = AskQuietly(bar, PBM_GETRANGE, FALSE);
            const LRESULT position = AskQuietly(bar, PBM_GETPOS);
            if (high == 3) {
                ranges.insert(high);
                positions.insert(position);
                for (int button : {GuiDriver::RemoteSheet::kBackButton, GuiDriver::RemoteSheet::kNextButton,
                                   GuiDriver::RemoteSheet::kFinishButton}) {
                    HWND control = GetDlgItem(sheet.Window(), button);
                    buttonUsable = buttonUsable || (IsWindowVisible(control) && IsWindowEnabled(control));
                }
            }
            return sheet.Page().Template() == IDD_IMPORT_WIZARD_FINISH;
        })) << "the wizard did not reach its last page";
        EXPECT_EQ(std::set<LRESULT>{3}, ranges) << "the bar never counted the three computers";
        EXPECT_LE(2u, positions.size()) << "the bar did not move";
        EXPECT_TRUE(std::all_of(positions.begin(), positions.end(), [](LRESULT p) { return p >= 0 && p < 3; }));
        EXPECT_FALSE(buttonUsable) << "a wizard button was usable while the import ran";
        sheet.Finish();
        sheet.WaitClosed();
    }
    ExpectSalesInHead(main);
    for (const Computer& computer : kSales) EXPECT_EQ(1, QueriesTo(computer.address)) << computer.name;

    // The same again: every computer is looked up anew, and the store refuses each name it already holds there.
    {
        GuiDriver::RemoteSheet sheet = OpenToProgress(main, L"SALES");
        ASSERT_NO_THROW(sheet.WaitForPage(IDD_IMPORT_WIZARD_FINISH, kWait));
        sheet.Finish();
        sheet.WaitClosed();
    }
    ExpectSalesInHead(main);
    for (const Computer& computer : kSales) EXPECT_EQ(2, QueriesTo(computer.address)) << computer.name;

    // The workgroup: its first computer answers, the next is silent. Cancel while its lookup waits: the wizard ends
    // as that one lookup ends, without looking up the computer after it and without adding the one before it.
    {
        GuiDriver::RemoteSheet sheet = OpenToProgress(main, L"WORKGROUP");
        ASSERT_TRUE(WaitFor([&] { return QueriesTo(kSilent1) > 0; })) << "the silent computer was never looked up";
        const DWORD asked = GetTickCount();
        sheet.Cancel();
        // The wizard has ended once its window is hidden, on its way out (without a window manager, as here, Wine
        // then waits two seconds for the window to be withdrawn before it is gone).
        const HWND window = sheet.Window();
        EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(window); }, 3 * kLookupMs));
        const DWORD took = GetTickCount() - asked;
        EXPECT_GT(kLookupMs + 2000, took) << "the wizard ended " << took << " ms after the cancel";
        sheet.WaitClosed();
    }
    EXPECT_EQ(1, QueriesTo(kWorkgroupPc.address));
    EXPECT_EQ(1, QueriesTo(kSilent1));
    EXPECT_EQ(0, QueriesTo(kSilent2)) << "the import went on after the cancel";
    ExpectSalesInHead(main);

    EXPECT_EQ(0u, Exit(program, main));
}
