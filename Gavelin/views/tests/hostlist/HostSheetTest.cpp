/*
 * Tests of the host property sheet. Each test opens the sheet without a modal loop on a vector of
 * hosts, drives its pages with the dialog driver helpers, presses OK, Cancel or the close box, and
 * checks what was written back into those hosts. The fixture seeds the store with 26 one-letter
 * groups and a folder, and fills the sheet context that every sheet is built with. MAC lookups go
 * through a query table installed with SetMacQueriesForTest; each test that installs one sets it
 * back to null before it ends. Held queries let a test choose when a lookup's answer arrives, and
 * recorders and CDialog init hooks watch or act inside the boxes that are raised.
 */
#include "HostListTestSupport.h"

#include "dialogs/HostGeneralPage.h"
#include "dialogs/HostGroupPage.h"
#include "dialogs/HostOptionPage.h"
#include "dialogs/HostPropertySheet.h"
#include "dialogs/HostSheetRules.h"
#include "dialogs/MacAddressCtrl.h"
#include "res/Resource.h"
#include "testing/DocumentedLastActivePopup.h"
#include "testing/FieldDriver.h"
#include "testing/MacQueryStubs.h"

#include "kit/TestPluginKit.h"

#include "store/GavelinRegistryDB.h"
#include "model/Folder.h"
#include "model/Group.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

using namespace DialogDriver;
using namespace MacQueryStubs;

namespace {

constexpr const wchar_t* kSecondModuleId = L"{5C1E0A77-3B2D-4E8F-9A61-7D0B2C4E8F12}";
// Id of the controller the kit offers as combo item 1 on the option page, after "未選択"; tests
// compare the chosen controller against it.
constexpr const wchar_t* kControllerId = L"{5C1E0A77-3B2D-4E8F-9A61-7D0B2C4E8F21}";
// An id that is not among the loaded plug-ins, so the pages can only show it as its own text.
constexpr const wchar_t* kUnloadedId = L"{0BADF00D-0000-4000-8000-000000000001}";

// Parses braced GUID text. It starts from GUID_NULL and does not look at the parse result.
GUID Id(const wchar_t* text)
{
    GUID id = GUID_NULL;
    GuidFromString(text, &id);
    return id;
}

// Reads the sheet's tab control and returns each tab's text in tab order. A title longer than 63
// characters comes back cut to fit the 64-character buffer.
std::vector<std::wstring> TabTitles(HWND sheet)
{
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    std::vector<std::wstring> titles;
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[64] = {};
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        titles.push_back(text);
    }
    return titles;
}

// An option string's pairs, in order: the order of pairs carries no meaning.
std::vector<std::wstring> SplitOptions(const std::wstring& options)
{
    std::vector<std::wstring> pairs;
    size_t start = 0;
    // An empty string yields no pairs at all rather than one empty pair, so an option of L""
    // compares equal to an expectation of L"". Example: "A=1&B=2" pushes "A=1" (end 3, start 4),
    // then "B=2" (end npos becomes 7, start 8), and 8 > 7 ends the loop.
    while (start <= options.size() && !options.empty()) {
        size_t end = options.find(L'&', start);
        if (end == std::wstring::npos) end = options.size();
        pairs.push_back(options.substr(start, end - start));
        start = end + 1;
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

}  // namespace

// Fixture for the sheet tests. It adds a seeded store, a current folder and the sheet context on
// top of the host list fixture.
class HostSheetTest : public HostListTest {
protected:
    // Runs the base set-up first, because the store m_store and the plug-ins s_plugins must exist
    // before they are copied into m_context.
    void SetUp() override
    {
        HostListTest::SetUp();
        // The 26 groups, as the initial data brings them.
        CGavelinData data;
        // Group n is the letter 'A'+n and owns bit n. So a GroupFlag of 0x3 means groups A and B,
        // and bit 25 is Z. The group page lists the groups in this order.
        for (int letter = 0; letter < 26; ++letter) {
            CGroup group;
            CreateGuid(group.GroupId);
            group.GroupName = std::wstring(1, static_cast<wchar_t>(L'A' + letter));
            group.GroupFlag = 1u << letter;
            data.Groups.push_back(group);
        }
        ASSERT_EQ(S_OK, m_store->ImportAll(data));
        // Every sheet opened by Open reads the store, plug-ins and current folder from this
        // context. A test that changes m_context before opening changes what the sheet sees.
        m_context.Store = m_store.get();
        m_context.Plugins = s_plugins;
        // The folder's id, as held in folder after AddFolder, becomes the current folder. New
        // hosts are expected to land in it, and the general page shows it as "/本社".
        CFolder folder;
        folder.FolderName = L"本社";
        ASSERT_EQ(S_OK, m_store->AddFolder(folder));
        m_folder = folder.FolderId;
        m_context.CurrentFolderId = m_folder;
    }

    // A sheet on the hosts, open and not modal; owned by parent's top-level window when there is one.
    std::unique_ptr<CHostPropertySheet> Open(std::vector<CHost>& hosts, BOOL showValues = TRUE, HWND parent = nullptr)
    {
        auto sheet = std::make_unique<CHostPropertySheet>(hosts, showValues, IDS_HOST_PROPERTIES, parent, m_context);
        // EXPECT rather than ASSERT: a failed Create is reported, and the sheet is still returned
        // to the caller.
        EXPECT_TRUE(sheet->Create());
        return sheet;
    }
    // Selecting a page's tab is what makes the property sheet create that page's window. Every
    // lookup of a page window therefore also moves the sheet to that page. Tests rely on this both
    // to reach a page and to leave one.
    static HWND PageWindow(CHostPropertySheet& sheet, HostPage kind)
    {
        const std::vector<HostPage>& kinds = sheet.GetPageKinds();
        for (size_t i = 0; i < kinds.size(); ++i) {
            if (kinds[i] == kind) SendMessageW(sheet.m_hWnd, PSM_SETCURSEL, i, 0);
        }
        return sheet.GetPage(kind)->m_hWnd;
    }
    static void PressOk(CHostPropertySheet& sheet) { SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_OK, 0); }
    // How an ended modeless sheet ended; -1 while it is open.
    static INT_PTR Result(CHostPropertySheet& sheet)
    {
        if (!sheet.IsEnded()) return -1;
        return SendMessageW(sheet.m_hWnd, PSM_GETRESULT, 0, 0) > 0 ? IDOK : IDCANCEL;
    }
    // Returns null if the control's wrapper is not a CMacAddressCtrl. Callers dereference the
    // result directly.
    static CMacAddressCtrl* MacOf(HWND page)
    {
        return dynamic_cast<CMacAddressCtrl*>(CWindow::FromHandle(GetDlgItem(page, IDC_MAC_ADDRESS)));
    }
    // A host with every general field set. The mask 0xFFFFFF00 applied to 0xC0A80105 gives the
    // broadcast address 0xC0A801FF. The GroupFlag 0x3 puts it in groups A and B.
    static CHost SampleHost()
    {
        CHost host = KitHost(L"PC-01", 0xC0A80105, L"TEXT=a");
        host.HostName = L"pc01.example";
        host.Comment = L"経理";
        host.SubnetMask = 0xFFFFFF00;
        host.BroadcastAddress = 0xC0A801FF;
        const BYTE mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
        memcpy(host.MACAddress, mac, 6);
        host.GroupFlag = 0x3;
        return host;
    }

    // Built once in SetUp and passed by reference to every sheet the test opens.
    HostSheetContext m_context;
    GUID m_folder = GUID_NULL;
};

// One host gets five pages, including the external program page. Several hosts get four pages, and
// the first of them is built from the multiple-host template.
TEST_F(HostSheetTest, PagesOfOneAndOfSeveralHostsWithOkAndCancelOnly)
{
    std::vector<CHost> one{SampleHost()};
    auto sheet = Open(one);
    EXPECT_EQ((std::vector<std::wstring>{L"全般", L"オプション", L"グループ", L"外部プログラム", L"資産情報"}),
              TabTitles(sheet->m_hWnd));
    EXPECT_EQ(IDD_HOST_GENERAL, sheet->GetPage(HostPage::General)->m_templateId);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet->m_hWnd, 0x3021)));  // Apply
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet->m_hWnd, IDHELP)));
    // Destroys the first sheet before the second one is created on the other vector.
    sheet.reset();

    std::vector<CHost> two{SampleHost(), SampleHost()};
    sheet = Open(two);
    EXPECT_EQ((std::vector<std::wstring>{L"全般", L"オプション", L"グループ", L"資産情報"}), TabTitles(sheet->m_hWnd));
    EXPECT_EQ(IDD_HOST_MULTIPLE_GENERAL, sheet->GetPage(HostPage::MultipleGeneral)->m_templateId);
    // The count shown comes from the number of hosts given to the sheet.
    EXPECT_EQ(L"2 個のホスト", ItemText(PageWindow(*sheet, HostPage::MultipleGeneral), IDC_HOST_COUNT));
}

// hosts(1) is a default host, and showValues FALSE opens the sheet as for a new host.
TEST_F(HostSheetTest, ANewHostStartsEmptyInTheCurrentFolderAndAsksForTheHostNameThenTheName)
{
    MessageBoxRecorder boxes;
    std::vector<CHost> hosts(1);
    auto sheet = Open(hosts, FALSE);
    HWND page = PageWindow(*sheet, HostPage::General);
    EXPECT_EQ(L"", ItemText(page, IDC_DISPLAY_NAME));
    EXPECT_EQ(L"/本社", ItemText(page, IDC_FOLDER_PATH));
    EXPECT_TRUE(SendDlgItemMessageW(page, IDC_IP_ADDRESS, IPM_ISBLANK, 0, 0));
    EXPECT_TRUE(SendDlgItemMessageW(page, IDC_SUBNET_MASK, IPM_ISBLANK, 0, 0));
    // A new host's broadcast address is shown as 0xFFFFFFFF rather than blank, and it is stored as
    // that value on OK.
    EXPECT_EQ(0xFFFFFFFFu, IpAddress(page, IDC_BROADCAST_ADDRESS));
    EXPECT_EQ(L"未選択", ItemText(page, IDC_MODULE));
    EXPECT_TRUE(MacOf(page)->IsBlank());
    // The lookup button stays disabled while there is nothing to look up. Typing a host name
    // enables it.
    EXPECT_FALSE(IsEnabled(page, IDC_GET_MAC_ADDRESS));

    // Refused: first the host name, then the name; the sheet stays open on the page.
    PressOk(*sheet);
    // The host name is checked before the display name, so the first OK raises exactly one box
    // about the host name.
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(L"ホスト名を入力してください。", boxes.boxes[0].text);
    TypeInto(page, IDC_HOST_NAME, L"pc05");
    EXPECT_TRUE(IsEnabled(page, IDC_GET_MAC_ADDRESS));
    PressOk(*sheet);
    ASSERT_EQ(2u, boxes.boxes.size());
    EXPECT_EQ(L"名前を入力してください。", boxes.boxes[1].text);
    EXPECT_FALSE(sheet->IsEnded());

    TypeInto(page, IDC_DISPLAY_NAME, L"PC-05");
    TypeIpAddress(page, IDC_IP_ADDRESS, 0x7F000005);
    // Boxes 0 and 5 are filled and boxes 1 to 4 are left empty. The single "f" typed in box 5 is
    // stored as the byte 0x0F.
    Type(MacOf(page)->GetBox(0), L"0A");
    Type(MacOf(page)->GetBox(5), L"f");
    // Four boxes left empty would be stored as zero bytes nobody typed: refused at the first of them.
    PressOk(*sheet);
    ASSERT_EQ(3u, boxes.boxes.size());
    EXPECT_EQ(L"MACアドレスに空欄があります。6つの欄をすべて入力するか、すべて空欄にしてください。", boxes.boxes[2].text);
    // The refusal box is owned by the sheet, not by the page.
    EXPECT_EQ(sheet->m_hWnd, boxes.boxes[2].owner);
    EXPECT_EQ(2, MacOf(page)->GetLastFocusedBox());
    EXPECT_FALSE(sheet->IsEnded());
    // A refused OK must leave the host vector exactly as it was, even for fields that passed their
    // checks.
    EXPECT_TRUE(hosts[0].HostName.empty()) << "a refused page wrote its fields";
    for (int box = 1; box <= 4; ++box) Type(MacOf(page)->GetBox(box), L"00");
    PressOk(*sheet);
    ASSERT_TRUE(sheet->IsEnded());
    EXPECT_EQ(IDOK, Result(*sheet));
    EXPECT_EQ(3u, boxes.boxes.size());
    const CHost& host = hosts[0];
    EXPECT_EQ(L"pc05", host.HostName);
    EXPECT_EQ(L"PC-05", host.DisplayName);
    EXPECT_EQ(m_folder, host.FolderId);
    EXPECT_EQ(0x7F000005u, host.IPAddress);
    // The subnet mask was left blank, so it is stored as 0.
    EXPECT_EQ(0u, host.SubnetMask);
    EXPECT_EQ(0xFFFFFFFFu, host.BroadcastAddress);
    const BYTE mac[6] = {0x0A, 0, 0, 0, 0, 0x0F};
    EXPECT_EQ(0, memcmp(mac, host.MACAddress, 6));
    EXPECT_EQ(GUID_NULL, host.ModuleId);
}

TEST_F(HostSheetTest, OneHostShowsEveryFieldAndOkChangesOnlyWhatWasTyped)
{
    CHost original = SampleHost();
    original.FolderId = m_folder;
    std::vector<CHost> hosts{original};
    auto sheet = Open(hosts);
    HWND page = PageWindow(*sheet, HostPage::General);
    // FieldsNotShowing returns the ids of the general page fields that do not show the host's
    // value. An empty vector means every field shows it.
    EXPECT_EQ(std::vector<int>{}, FieldsNotShowing(page, CHostGeneralPage::Fields(), original));
    BYTE mac[6] = {};
    MacOf(page)->GetAddress(mac);
    EXPECT_EQ(0, memcmp(original.MACAddress, mac, 6));
    // The host's module is the kit's module, so its name is shown rather than its id.
    EXPECT_EQ(L"HostListKitModule", ItemText(page, IDC_MODULE));
    EXPECT_TRUE(IsEnabled(page, IDC_GET_MAC_ADDRESS));

    // The comment is cleared first so that the field holds only the typed text.
    Clear(page, IDC_COMMENT);
    TypeInto(page, IDC_COMMENT, L"総務");
    PressOk(*sheet);
    ASSERT_EQ(IDOK, Result(*sheet));
    CHost expect = original;
    expect.Comment = L"総務";
    // The whole host is compared, so Comment must be the only field OK changed.
    EXPECT_TRUE(expect == hosts[0]);

    // Cancel writes nothing, whatever was typed.
    std::vector<CHost> again{original};
    // Assigning to sheet destroys the first sheet before this one is used.
    sheet = Open(again);
    page = PageWindow(*sheet, HostPage::General);
    TypeInto(page, IDC_DISPLAY_NAME, L"X");
    SendMessageW(sheet->m_hWnd, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    EXPECT_TRUE(sheet->IsEnded());
    EXPECT_EQ(IDCANCEL, Result(*sheet));
    EXPECT_TRUE(original == again[0]);
}

// A host's address, mask and broadcast address of 0 are none (a refused new host reopens on such a copy): they show
// blank, not as zeros in front of which the digits typed would be kept, and stay 0 unless something is typed.
TEST_F(HostSheetTest, AddressesOfZeroShowBlankAndTakeTheAddressTyped)
{
    CHost original = SampleHost();
    original.FolderId = m_folder;
    // All three addresses are 0, which means none.
    original.IPAddress = original.SubnetMask = original.BroadcastAddress = 0;
    std::vector<CHost> hosts{original};
    auto sheet = Open(hosts);
    HWND page = PageWindow(*sheet, HostPage::General);
    for (int id : {IDC_IP_ADDRESS, IDC_SUBNET_MASK, IDC_BROADCAST_ADDRESS}) {
        // IPM_ISBLANK answers nonzero when every part of the address control is empty.
        EXPECT_NE(0, SendDlgItemMessageW(page, id, IPM_ISBLANK, 0, 0)) << id;
    }
    EXPECT_EQ(std::vector<int>{}, FieldsNotShowing(page, CHostGeneralPage::Fields(), original));
    // The address is typed as text into a blank control. Nothing that was shown before can be left
    // in front of the digits.
    TypeIntoAddress(page, IDC_IP_ADDRESS, L"127.0.0.5");
    PressOk(*sheet);
    ASSERT_EQ(IDOK, Result(*sheet));
    CHost expect = original;
    expect.IPAddress = 0x7F000005;
    EXPECT_TRUE(expect == hosts[0]);
}

// An unloaded plug-in's id is shown as its text in both combos. OK writes back the same id and the
// same option for the module and the controller.
TEST_F(HostSheetTest, APlugInThatIsNotLoadedKeepsItsIdAndOptionUntilAnotherIsChosen)
{
    CHost original = SampleHost();
    original.ModuleId = Id(kUnloadedId);
    original.ModuleOption = L"KEEP=1";
    original.VirtualMachineControllerId = Id(kUnloadedId);
    original.VirtualMachineControllerOption = L"VM=1";
    std::vector<CHost> hosts{original};
    auto sheet = Open(hosts);
    HWND general = PageWindow(*sheet, HostPage::General);
    EXPECT_EQ(kUnloadedId, ItemText(general, IDC_MODULE));
    HWND options = PageWindow(*sheet, HostPage::Option);
    EXPECT_EQ(kUnloadedId, ItemText(options, IDC_CONTROLLER));
    PressOk(*sheet);
    ASSERT_EQ(IDOK, Result(*sheet));
    EXPECT_TRUE(original == hosts[0]);

    // Its twin: "未選択" chosen clears them.
    sheet = Open(hosts);
    general = PageWindow(*sheet, HostPage::General);
    // Combo item 0 is "未選択". Choosing it clears both the id and the option.
    SelectComboItem(general, IDC_MODULE, 0);
    options = PageWindow(*sheet, HostPage::Option);
    SelectComboItem(options, IDC_CONTROLLER, 0);
    PressOk(*sheet);
    EXPECT_EQ(GUID_NULL, hosts[0].ModuleId);
    EXPECT_EQ(L"", hosts[0].ModuleOption);
    EXPECT_EQ(GUID_NULL, hosts[0].VirtualMachineControllerId);
    EXPECT_EQ(L"", hosts[0].VirtualMachineControllerOption);
}

TEST_F(HostSheetTest, SetupConfirmedGivesTheOptionAndAnotherPlugInWithoutSetupNone)
{
    // Table of cases. The kit's setup reacts to the option the host carries, and expect says what
    // the stored option must hold afterwards.
    const struct {
        const char* name;
        const wchar_t* option;
        int choose;  // combo index to choose, -1 to keep the host's
        bool setup;
        const wchar_t* expect;  // null: the option as read; empty: none
    } cases[] = {
        {"setup confirmed", L"DIALOG=OK&TEXT=a", -1, true, L"CONFIRMED=1&DIALOG=OK&FLAG=0&TEXT=a"},
        {"setup cancelled: kept", L"DIALOG=CANCEL&TEXT=a", -1, true, nullptr},
        {"another module, no setup: none", L"TEXT=a", 2, false, L""},
    };
    for (const auto& c : cases) {
        // A host of the kit's module with the case's option.
        CHost original = KitHost(L"PC", 0x7F000001, c.option);
        std::vector<CHost> hosts{original};
        auto sheet = Open(hosts);
        HWND page = PageWindow(*sheet, HostPage::General);
        // Index 2 picks a module other than the host's; -1 keeps the host's module.
        if (c.choose >= 0) SelectComboItem(page, IDC_MODULE, c.choose);
        if (c.setup) Click(page, IDC_MODULE_SETUP);
        PressOk(*sheet);
        ASSERT_EQ(IDOK, Result(*sheet)) << c.name;
        // A null expectation means the option read from the host must come back unchanged.
        const std::wstring expect = c.expect ? c.expect : original.ModuleOption;
        std::vector<std::wstring> got = SplitOptions(hosts[0].ModuleOption);
        // Both sides are split into sorted pairs, so the order of the pairs in the stored option
        // does not affect the result.
        EXPECT_EQ(SplitOptions(expect), got) << c.name;
    }
}

TEST_F(HostSheetTest, SeveralHostsWriteOnlyWhatWasEntered)
{
    // The two hosts differ in their comment, mask, DHCP setting, groups and power-check method.
    // With values that differ, the multiple-host pages show those fields as blank, indeterminate
    // or unselected.
    CHost first = SampleHost(), second = SampleHost();
    second.Comment = L"別";
    second.SubnetMask = 0xFFFF0000;
    second.DHCPClient = 1;
    second.GroupFlag = 0x2;  // first in A and B, second in B only
    second.PowerCheckMethod = 3;
    std::vector<CHost> hosts{first, second};

    // Untouched: nothing changes, the group page never shown keeps the groups.
    auto sheet = Open(hosts);
    // The multiple-host page shows the comment empty and leaves the module unselected when the
    // hosts are opened.
    HWND general = PageWindow(*sheet, HostPage::MultipleGeneral);
    EXPECT_EQ(L"", ItemText(general, IDC_COMMENT));
    EXPECT_EQ(CB_ERR, SendDlgItemMessageW(general, IDC_MODULE, CB_GETCURSEL, 0, 0));
    HWND options = PageWindow(*sheet, HostPage::Option);
    // DHCP is 0 on one host and 1 on the other, so the box shows indeterminate. Leaving it
    // indeterminate writes nothing.
    EXPECT_EQ(BST_INDETERMINATE, SendDlgItemMessageW(options, IDC_DHCP_CLIENT, BM_GETCHECK, 0, 0));
    EXPECT_EQ(CB_ERR, SendDlgItemMessageW(options, IDC_POWER_CHECK_METHOD, CB_GETCURSEL, 0, 0));
    PressOk(*sheet);
    ASSERT_EQ(IDOK, Result(*sheet));
    // The group page was never opened, and every host compares equal to its copy from before the
    // sheet.
    EXPECT_TRUE(first == hosts[0]);
    EXPECT_TRUE(second == hosts[1]);

    // Entered: a comment, a module without its setup, a power-check method; the indeterminate group A stays.
    sheet = Open(hosts);
    general = PageWindow(*sheet, HostPage::MultipleGeneral);
    TypeInto(general, IDC_COMMENT, L"共通");
    SelectComboItem(general, IDC_MODULE, 1);
    options = PageWindow(*sheet, HostPage::Option);
    SelectComboItem(options, IDC_POWER_CHECK_METHOD, 0);
    // Opening the group page creates it, so its list can be read below. The handle itself is not
    // used.
    HWND groups = PageWindow(*sheet, HostPage::Group);
    auto* list = dynamic_cast<CHostGroupPage*>(sheet->GetPage(HostPage::Group));
    // Group A is checked on one host only, so it shows 2 (indeterminate). B is on both hosts and
    // shows 1. C is on neither and shows 0.
    EXPECT_EQ(2, list->GetList().GetCheck(0));
    EXPECT_EQ(1, list->GetList().GetCheck(1));
    EXPECT_EQ(0, list->GetList().GetCheck(2));
    (void)groups;
    PressOk(*sheet);
    ASSERT_EQ(IDOK, Result(*sheet));
    for (const CHost& host : hosts) {
        EXPECT_EQ(L"共通", host.Comment);
        // A module chosen without running its setup leaves each host with an empty option.
        EXPECT_EQ(L"", host.ModuleOption);
        EXPECT_EQ(0u, host.PowerCheckMethod);
    }
    EXPECT_EQ(hosts[0].ModuleId, hosts[1].ModuleId);
    EXPECT_NE(GUID_NULL, hosts[0].ModuleId);
    // Fields that were not entered keep each host's own value: its mask, its DHCP setting and its
    // groups, A still indeterminate.
    EXPECT_EQ(0xFFFFFF00u, hosts[0].SubnetMask);
    EXPECT_EQ(0xFFFF0000u, hosts[1].SubnetMask);
    EXPECT_EQ(0u, hosts[0].DHCPClient);
    EXPECT_EQ(1u, hosts[1].DHCPClient);
    EXPECT_EQ(0x3u, hosts[0].GroupFlag);
    EXPECT_EQ(0x2u, hosts[1].GroupFlag);
}

// What was typed only in part is never stored: the blank parts would become zeros, and a wake would go to another
// card or address.
TEST_F(HostSheetTest, HalfTypedAddressesAreRefusedAtTheirControlAndNothingIsWritten)
{
    // The refusal texts expected for the address controls and for the MAC control.
    const std::wstring kIncompleteAddress = L"アドレスに空欄があります。4つの欄をすべて入力するか、すべて空欄にしてください。";
    const std::wstring kIncompleteMac = L"MACアドレスに空欄があります。6つの欄をすべて入力するか、すべて空欄にしてください。";
    // The first two parts typed and the last two left blank.
    const std::vector<std::wstring> half = {L"192", L"168", L"", L""};
    const struct {
        const char* name;
        std::function<void(HWND page, CMacAddressCtrl& mac)> type;
        const std::wstring* message;  // null: accepted
        int focused;                  // the refused control
    } cases[] = {
        {"IP address", [&](HWND page, CMacAddressCtrl&) { TypeIpAddressParts(page, IDC_IP_ADDRESS, half); },
         &kIncompleteAddress, IDC_IP_ADDRESS},
        {"subnet mask", [&](HWND page, CMacAddressCtrl&) { TypeIpAddressParts(page, IDC_SUBNET_MASK, half); },
         &kIncompleteAddress, IDC_SUBNET_MASK},
        {"broadcast address", [&](HWND page, CMacAddressCtrl&) {
             // Only the last part is typed, so the first three are blank.
             TypeIpAddressParts(page, IDC_BROADCAST_ADDRESS, {L"", L"", L"", L"255"});
         }, &kIncompleteAddress, IDC_BROADCAST_ADDRESS},
        {"MAC 02:1A:2", [](HWND, CMacAddressCtrl& mac) {
             // The MAC control is cleared first. Only boxes 0 and 1 are filled, and box 2 gets one
             // digit, so boxes 3 to 5 stay empty.
             mac.Clear();
             Type(mac.GetBox(0), L"02");
             Type(mac.GetBox(1), L"1A");
             Type(mac.GetBox(2), L"2");
         }, &kIncompleteMac, IDC_MAC_ADDRESS},
        // The twins: whole addresses, and addresses left blank, which keep their meaning (0, no MAC address).
        {"whole addresses", [](HWND page, CMacAddressCtrl& mac) {
             TypeIpAddress(page, IDC_IP_ADDRESS, 0xC0A8010A);
             TypeIpAddress(page, IDC_SUBNET_MASK, 0xFFFFFF00);
             const BYTE whole[6] = {0x02, 0x1A, 0x02, 0x3C, 0x4D, 0x5E};
             // A whole address is set on the MAC control directly, so it is accepted.
             mac.SetAddress(whole);
         }, nullptr, 0},
        {"all blank", [](HWND page, CMacAddressCtrl& mac) {
             // A fully blank address keeps its meaning of 0, and a cleared MAC control means no
             // MAC address. Neither is refused.
             TypeIpAddressParts(page, IDC_IP_ADDRESS, {L"", L"", L"", L""});
             TypeIpAddressParts(page, IDC_BROADCAST_ADDRESS, {L"", L"", L"", L""});
             mac.Clear();
         }, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRecorder boxes;
        const CHost original = SampleHost();
        std::vector<CHost> hosts{original};
        auto sheet = Open(hosts);
        // Opened on another page: a refusal brings the sheet back to the general page.
        PageWindow(*sheet, HostPage::Group);
        HWND page = PageWindow(*sheet, HostPage::General);
        Clear(page, IDC_COMMENT);
        TypeInto(page, IDC_COMMENT, L"変更");
        c.type(page, *MacOf(page));
        PageWindow(*sheet, HostPage::Group);
        PressOk(*sheet);
        if (c.message) {
            // An empty string from RefusalMismatch means the recorded box matched the expected
            // message and the refused control.
            EXPECT_EQ(L"", RefusalMismatch(boxes, page, c.focused, *c.message));
            EXPECT_FALSE(sheet->IsEnded());
            // After a refusal the sheet must be showing the general page again.
            EXPECT_EQ(page, reinterpret_cast<HWND>(SendMessageW(sheet->m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0)));
            EXPECT_TRUE(original == hosts[0]) << "a refused sheet wrote into the host";
            continue;
        }
        EXPECT_TRUE(boxes.boxes.empty());
        ASSERT_EQ(IDOK, Result(*sheet));
        EXPECT_EQ(L"変更", hosts[0].Comment);
    }

    // The page of several hosts: a half-typed mask is refused, a blank one leaves every host's.
    for (bool partial : {true, false}) {
        MessageBoxRecorder boxes;
        CHost first = SampleHost(), second = SampleHost();
        second.SubnetMask = 0xFFFF0000;
        std::vector<CHost> hosts{first, second};
        auto sheet = Open(hosts);
        HWND page = PageWindow(*sheet, HostPage::MultipleGeneral);
        // "255" followed by three blanks is half typed, so one box is raised and the sheet stays
        // open. All four blank means nothing was entered, so the sheet ends. In both cases each
        // host keeps its own mask.
        TypeIpAddressParts(page, IDC_SUBNET_MASK, {partial ? L"255" : L"", L"", L"", L""});
        PressOk(*sheet);
        EXPECT_EQ(partial ? 1u : 0u, boxes.boxes.size()) << partial;
        EXPECT_EQ(!partial, sheet->IsEnded()) << partial;
        EXPECT_EQ(0xFFFFFF00u, hosts[0].SubnetMask) << partial;
        EXPECT_EQ(0xFFFF0000u, hosts[1].SubnetMask) << partial;
    }
}

TEST_F(HostSheetTest, OptionsOfOneHost)
{
    CHost original = SampleHost();
    original.PowerCheckMethod = 7;  // out of range: shown and written as 0
    original.PowerOnMethod = 1;
    original.UpdateAssetByModule = 1;
    std::vector<CHost> hosts{original};
    auto sheet = Open(hosts);
    HWND page = PageWindow(*sheet, HostPage::Option);
    EXPECT_EQ(L"電源状態の確認を行わない", ItemText(page, IDC_POWER_CHECK_METHOD));
    EXPECT_EQ(L"VMコントローラーを使用する", ItemText(page, IDC_POWER_ON_METHOD));
    EXPECT_EQ(L"未選択", ItemText(page, IDC_CONTROLLER));
    // Item 1 is the kit's controller, which is kControllerId below.
    EXPECT_EQ((std::vector<std::wstring>{L"未選択", L"HostListKitController"}), ComboItems(page, IDC_CONTROLLER));
    EXPECT_EQ(BST_CHECKED, SendDlgItemMessageW(page, IDC_UPDATE_ASSET_BY_MODULE, BM_GETCHECK, 0, 0));
    SelectComboItem(page, IDC_CONTROLLER, 1);
    // DHCP starts at 0 for the sample host, so one click stores 1.
    Click(page, IDC_DHCP_CLIENT);
    PressOk(*sheet);
    ASSERT_EQ(IDOK, Result(*sheet));
    EXPECT_EQ(0u, hosts[0].PowerCheckMethod);
    EXPECT_EQ(1u, hosts[0].PowerOnMethod);
    EXPECT_EQ(1u, hosts[0].DHCPClient);
    EXPECT_EQ(Id(kControllerId), hosts[0].VirtualMachineControllerId);
    // A controller chosen without its setup is stored with an empty option.
    EXPECT_EQ(L"", hosts[0].VirtualMachineControllerOption);
}

TEST_F(HostSheetTest, GroupsOfOneHostHaveTwoStatesAndAreWrittenBack)
{
    std::vector<CHost> hosts{SampleHost()};  // A and B
    auto sheet = Open(hosts);
    PageWindow(*sheet, HostPage::Group);
    auto* page = dynamic_cast<CHostGroupPage*>(sheet->GetPage(HostPage::Group));
    const CGavelinGroupListBox& list = page->GetList();
    // All 26 seeded groups are listed in letter order, so list index n stands for group bit n.
    EXPECT_EQ(26, SendMessageW(list.m_hWnd, LB_GETCOUNT, 0, 0));
    EXPECT_EQ(1, list.GetCheck(0));
    EXPECT_EQ(1, list.GetCheck(1));
    EXPECT_EQ(0, list.GetCheck(25));
    // GetList returns a const reference. The cast lets the test change the checks the way a user
    // would.
    const_cast<CGavelinGroupListBox&>(list).SetCheck(0, 0);
    const_cast<CGavelinGroupListBox&>(list).SetCheck(25, 1);
    PressOk(*sheet);
    // Unchecking A and checking Z turns 0x3 into 0x2 | 0x2000000.
    EXPECT_EQ(0x2u | (1u << 25), hosts[0].GroupFlag);
}

namespace {

// Decides whether the stub node-status query answers. Tests set it before each click.
bool g_nodeStatusAnswers = false;
// Answers only for 0x7F000005, and only while g_nodeStatusAnswers is set. Every other case fails
// with E_FAIL.
HRESULT NodeStatus(DWORD address, BYTE mac[6])
{
    if (!g_nodeStatusAnswers || address != 0x7F000005) return E_FAIL;
    const BYTE found[6] = {0xAA, 0xBB, 0xCC, 0x00, 0x11, 0x22};
    memcpy(mac, found, 6);
    return S_OK;
}
// The lookup table with the local NodeStatus in its node-status slot.
const MacQueryTable kQueries = {NoArp, NodeStatus, NoAdapter, OnWindows6};

}  // namespace

TEST_F(HostSheetTest, FetchingTheMacFillsTheBoxesOrReportsThatNoneWasFound)
{
    // Installed before the sheet opens so that the page's lookup uses this table.
    SetMacQueriesForTest(&kQueries);
    std::vector<CHost> hosts(1);
    auto sheet = Open(hosts, FALSE);
    HWND page = PageWindow(*sheet, HostPage::General);
    TypeIpAddress(page, IDC_IP_ADDRESS, 0x7F000005);
    {
        ErrorBoxRecorder errors;
        g_nodeStatusAnswers = false;
        Click(page, IDC_GET_MAC_ADDRESS);
        // The failure box arrives asynchronously, so the test pumps messages until it is recorded
        // or 10000 passes.
        ASSERT_TRUE(PumpUntil([&] { return !errors.texts.empty(); }, 10000));
        EXPECT_EQ((std::vector<std::wstring>{L"MACアドレスの取得に失敗しました。"}), errors.texts);
        EXPECT_EQ((std::vector<HWND>{sheet->m_hWnd}), errors.owners);
        EXPECT_TRUE(MacOf(page)->IsBlank());
    }
    // The same address is asked again, and this time the stub answers.
    g_nodeStatusAnswers = true;
    Click(page, IDC_GET_MAC_ADDRESS);
    ASSERT_TRUE(PumpUntil([&] { return !MacOf(page)->IsBlank(); }, 10000));
    BYTE mac[6] = {};
    MacOf(page)->GetAddress(mac);
    EXPECT_EQ(0xAA, mac[0]);
    EXPECT_EQ(0x22, mac[5]);
    // The button is enabled again once the lookup has ended.
    EXPECT_TRUE(IsEnabled(page, IDC_GET_MAC_ADDRESS));
    SetMacQueriesForTest(nullptr);
}

namespace {

// Node-status queries made through this table wait on the test's HeldQueryGate until it is opened
// with an answer or with null.
const MacQueryTable kHeldQueries = {NoArp, HeldNodeStatus, NoAdapter, OnWindows6};

// Only valid on a sheet for one host, whose General page is a CHostGeneralPage.
CHostGeneralPage& GeneralPage(CHostPropertySheet& sheet)
{
    return static_cast<CHostGeneralPage&>(*sheet.GetPage(HostPage::General));
}

}  // namespace

// A host that does not answer holds each query for seconds: the sheet must not wait with it.
TEST_F(HostSheetTest, TheMacLookupLeavesTheSheetAnsweringAndItsAnswerArrivesWhenTheQueryEnds)
{
    SetMacQueriesForTest(&kHeldQueries);
    const BYTE found[6] = {0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    // Runs once with an answer and once with none (null), each on a new gate, recorder and sheet.
    for (const BYTE* answer : {found, static_cast<const BYTE*>(nullptr)}) {
        SCOPED_TRACE(answer ? "an answer" : "no answer");
        HeldQueryGate gate;
        ErrorBoxRecorder errors;
        std::vector<CHost> hosts(1);
        auto sheet = Open(hosts, FALSE);
        HWND page = PageWindow(*sheet, HostPage::General);
        TypeIpAddress(page, IDC_IP_ADDRESS, 0x7F000005);
        Click(page, IDC_GET_MAC_ADDRESS);
        // The count must be zero: a query on the window thread would block the sheet while the
        // host does not answer.
        ASSERT_EQ(0, gate.QueriesOnTheWindowsThread()) << "the query ran on the sheet's own thread";
        ASSERT_TRUE(gate.WaitForQuery(10000));

        // Meanwhile the sheet takes input (of a field the lookup does not depend on), the button waits for the
        // answer, and no box has come.
        EXPECT_TRUE(GeneralPage(*sheet).IsLookingUpMac());
        EXPECT_FALSE(IsEnabled(page, IDC_GET_MAC_ADDRESS));
        TypeInto(page, IDC_DISPLAY_NAME, L"pc05");
        EXPECT_EQ(L"pc05", ItemText(page, IDC_DISPLAY_NAME));
        EXPECT_FALSE(IsEnabled(page, IDC_GET_MAC_ADDRESS));
        // The click is sent straight to the page, past the disabled button. This checks that the
        // page itself starts no second lookup while one is running.
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_GET_MAC_ADDRESS, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Item(page, IDC_GET_MAC_ADDRESS)));
        PumpPending();
        EXPECT_EQ(1, gate.Queries()) << "a second lookup started while the first ran";
        EXPECT_TRUE(errors.texts.empty());
        EXPECT_TRUE(MacOf(page)->IsBlank());

        // The query ends: its answer, or its error box over the sheet.
        gate.Open(answer);
        // The lookup ends on the sheet's thread, so messages are pumped until the page reports it
        // has finished.
        ASSERT_TRUE(PumpUntil([&] { return !GeneralPage(*sheet).IsLookingUpMac(); }, 10000));
        EXPECT_TRUE(IsEnabled(page, IDC_GET_MAC_ADDRESS));
        if (answer) {
            EXPECT_TRUE(errors.texts.empty());
            BYTE mac[6] = {};
            MacOf(page)->GetAddress(mac);
            EXPECT_EQ(0, memcmp(found, mac, 6));
        } else {
            EXPECT_EQ((std::vector<std::wstring>{L"MACアドレスの取得に失敗しました。"}), errors.texts);
            EXPECT_EQ((std::vector<HWND>{sheet->m_hWnd}), errors.owners);
            EXPECT_TRUE(MacOf(page)->IsBlank());
        }
        EXPECT_FALSE(sheet->IsEnded());
    }
    SetMacQueriesForTest(nullptr);
}

// OK, Cancel and closing end the sheet at once during a lookup; the late answer finds no window and starts no box.
TEST_F(HostSheetTest, OkCancelOrClosingDuringAMacLookupEndTheSheetAndLeaveNothingBehind)
{
    SetMacQueriesForTest(&kHeldQueries);
    // Bytes that must never reach the host, because they arrive after the sheet has gone.
    const BYTE late[6] = {0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E};
    const struct {
        const char* way;
        std::function<void(HWND sheet)> end;
        // The result Result must report for this way of ending.
        INT_PTR result;
    } ways[] = {
        {"OK", [](HWND sheet) { SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0); }, IDOK},
        {"Cancel", [](HWND sheet) { SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); }, IDCANCEL},
        {"the close box", [](HWND sheet) { SendMessageW(sheet, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        HeldQueryGate gate;
        ErrorBoxRecorder errors;
        const CHost original = SampleHost();
        std::vector<CHost> hosts{original};
        auto sheet = Open(hosts);
        HWND page = PageWindow(*sheet, HostPage::General);
        Click(page, IDC_GET_MAC_ADDRESS);
        ASSERT_EQ(0, gate.QueriesOnTheWindowsThread()) << "the query ran on the sheet's own thread";
        ASSERT_TRUE(gate.WaitForQuery(10000));
        w.end(sheet->m_hWnd);
        ASSERT_TRUE(sheet->IsEnded());
        EXPECT_EQ(w.result, Result(*sheet));
        // Destroys the sheet and its pages while the query is still held.
        sheet.reset();

        // The answer comes after the sheet and its pages have gone.
        gate.Open(late);
        // Waits for the query to return and for every lookup thread to finish before pumping. Any
        // late box or write would then have happened before the checks.
        ASSERT_TRUE(gate.WaitUntilLeft(10000));
        ASSERT_TRUE(CMacLookup::WaitForAllThreads(10000));
        PumpPending();
        EXPECT_TRUE(errors.texts.empty());
        EXPECT_EQ(0, memcmp(original.MACAddress, hosts[0].MACAddress, 6)) << "the late answer reached the host";
    }
    SetMacQueriesForTest(nullptr);
}

// An edit of what the lookup asked about gives it up: its answer would land on another address, its failure speak of
// an address no longer in the field. The answer is dropped without a box, and the button can ask again at once.
TEST_F(HostSheetTest, AnEditOfTheHostNameTheAddressOrTheMacGivesARunningLookupUp)
{
    SetMacQueriesForTest(&kHeldQueries);
    const BYTE found[6] = {0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    const BYTE typed[6] = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
    // The host already has an address, so the lookup can start without any typing.
    const CHost original = [] {
        CHost host = SampleHost();
        host.IPAddress = 0x7F000005;
        return host;
    }();
    const struct {
        const char* edit;
        std::function<void(HWND page)> make;
        // After the address and host name are both emptied there is nothing to look up, so the
        // button stays disabled.
        bool buttonEnabled;  // right after the edit
        DWORD address;       // as stored on OK
        const BYTE* mac;
    } edits[] = {
        {"the address corrected", [](HWND page) { TypeIpAddress(page, IDC_IP_ADDRESS, 0x7F000006); }, true,
         0x7F000006, original.MACAddress},
        {"the host name typed", [](HWND page) { TypeInto(page, IDC_HOST_NAME, L"x"); }, true, 0x7F000005,
         original.MACAddress},
        {"the MAC address typed",
         [&typed](HWND page) {
             HWND mac = MacOf(page)->m_hWnd;
             for (int i = 0; i < 6; ++i) {
                 // The MAC control's boxes are its children with ids 1 to 6. Each byte is typed as
                 // two hex digits, for example 0x0A as "0A".
                 Clear(mac, i + 1);
                 TypeInto(mac, i + 1, Format(L"%02X", typed[i]));
             }
         },
         true, 0x7F000005, typed},
        {"the address and the host name emptied",
         [](HWND page) {
             TypeIpAddressParts(page, IDC_IP_ADDRESS, {L"", L"", L"", L""});
             Clear(page, IDC_HOST_NAME);
         },
         false, 0, original.MACAddress},
    };
    for (const auto& e : edits) {
        for (const BYTE* answer : {found, static_cast<const BYTE*>(nullptr)}) {
            SCOPED_TRACE(std::string(e.edit) + (answer ? ", then an answer" : ", then none"));
            HeldQueryGate gate;
            ErrorBoxRecorder errors;
            std::vector<CHost> hosts{original};
            auto sheet = Open(hosts);
            HWND page = PageWindow(*sheet, HostPage::General);
            Click(page, IDC_GET_MAC_ADDRESS);
            ASSERT_TRUE(gate.WaitForQuery(10000));
            // The button is disabled while the lookup runs, so any later enabled state comes from
            // the edit.
            ASSERT_FALSE(IsEnabled(page, IDC_GET_MAC_ADDRESS));

            e.make(page);
            PumpPending();
            // The edit alone ends the lookup, before its query has returned.
            EXPECT_FALSE(GeneralPage(*sheet).IsLookingUpMac());
            EXPECT_EQ(e.buttonEnabled, IsEnabled(page, IDC_GET_MAC_ADDRESS));

            // The query the lookup was held in ends after the edit.
            gate.Open(answer);
            ASSERT_TRUE(gate.WaitUntilLeft(10000));
            ASSERT_TRUE(CMacLookup::WaitForAllThreads(10000));
            PumpPending();
            EXPECT_TRUE(errors.texts.empty()) << "a box about what the field no longer holds";
            // The dropped answer must not change the button state that the edit left.
            EXPECT_EQ(e.buttonEnabled, IsEnabled(page, IDC_GET_MAC_ADDRESS));

            // A sheet is confirmed with a host name.
            if (ItemText(page, IDC_HOST_NAME).empty()) TypeInto(page, IDC_HOST_NAME, L"pc");
            PressOk(*sheet);
            ASSERT_EQ(IDOK, Result(*sheet));
            EXPECT_EQ(e.address, hosts[0].IPAddress);
            EXPECT_EQ(0, memcmp(e.mac, hosts[0].MACAddress, 6)) << "the dropped answer reached the host";
        }
    }
    SetMacQueriesForTest(nullptr);
}

// A failed lookup's box belongs to the dialog the user is in when the answer comes (here the module's information box
// over the sheet), never to the sheet beside that dialog: the dialog takes no input under the box, so it cannot be
// closed first and give the sheet back while the box is still open. The sheet is owned by the main window, as the
// program opens it, and the last active popup is answered as the platform documents it (an owned window answers
// itself).
TEST_F(HostSheetTest, AFailedLookupsBoxBelongsToTheDialogOpenOverTheSheetWhenItComes)
{
    DocumentedLastActivePopup documented;
    SetMacQueriesForTest(&kHeldQueries);
    HeldQueryGate gate;
    CreateView();
    std::vector<CHost> hosts{SampleHost()};
    // The view is given as parent, but the sheet is owned by the frame, the view's top-level
    // window.
    auto sheet = Open(hosts, TRUE, m_view->m_hWnd);
    ASSERT_EQ(m_frame.m_hWnd, GetWindow(sheet->m_hWnd, GW_OWNER));
    HWND page = PageWindow(*sheet, HostPage::General);
    Click(page, IDC_GET_MAC_ADDRESS);
    ASSERT_TRUE(gate.WaitForQuery(10000));

    HWND about = nullptr;
    std::vector<HWND> boxOwners;
    bool aboutTookInput = false, sheetTookInput = false;
    // The hook runs as each modal dialog initializes. It watches the module's information box and
    // the error box.
    CDialog::SetInitHook([&](CDialog& dialog) {
        if (dialog.m_templateId == IDD_MODULE_ABOUT) {
            about = dialog.m_hWnd;
            // The lookup fails while the information box is open; the box ends by itself should no answer come.
            dialog.After(0, [&gate] { gate.Open(nullptr); });
            // Ends the information box if no error box comes within 10000.
            dialog.After(10000, [&dialog] { dialog.EndDialog(IDCANCEL); });
            return;
        }
        if (dialog.m_templateId != IDD_ERROR_MESSAGE) return;
        boxOwners.push_back(GetWindow(dialog.m_hWnd, GW_OWNER));
        // Runs inside the error box. The information box and the sheet must both be disabled under
        // it. Then the box is ended and the close of the information box is posted so it happens
        // after the box.
        dialog.After(0, [&] {
            // The user tries to close the information box first, then the sheet.
            aboutTookInput = IsWindowEnabled(about) != FALSE;
            if (aboutTookInput) SendMessageW(about, WM_COMMAND, IDCANCEL, 0);
            sheetTookInput = IsWindowEnabled(sheet->m_hWnd) != FALSE;
            dialog.EndDialog(IDOK);
            // Closed now, after the box.
            PostMessageW(about, WM_COMMAND, IDCANCEL, 0);
        });
    });
    // Returns only once the modal information box has closed.
    Click(page, IDC_MODULE_ABOUT);
    CDialog::SetInitHook(nullptr);

    // Exactly one error box was raised, and it was owned by the information box.
    EXPECT_EQ((std::vector<HWND>{about}), boxOwners);
    EXPECT_FALSE(aboutTookInput) << "the information box could be closed under the error box";
    EXPECT_FALSE(sheetTookInput) << "the sheet took input under the error box";
    EXPECT_FALSE(IsWindow(about));
    // The sheet takes input again once both dialogs have gone.
    EXPECT_TRUE(IsWindowEnabled(sheet->m_hWnd));
    EXPECT_FALSE(sheet->IsEnded());
    SetMacQueriesForTest(nullptr);
}

// A box raised while the sheet fills its first page (the folder path cannot be read) finds the sheet's owner already
// disabled: nothing behind the box takes input.
TEST_F(HostSheetTest, ABoxRaisedWhileTheSheetOpensFindsItsOwnerDisabled)
{
    CreateView();
    // Without a store the folder path cannot be read, so the general page raises a box while it
    // initializes.
    m_context.Store = nullptr;
    std::vector<CHost> hosts{SampleHost()};
    // A modal sheet owned by the main frame, as the program opens it.
    CHostPropertySheet sheet(hosts, TRUE, IDS_HOST_PROPERTIES, m_frame.m_hWnd, m_context);
    std::vector<std::wstring> texts;
    std::vector<bool> ownerEnabled;
    CDialog::SetInitHook([&](CDialog& dialog) {
        if (dialog.m_templateId == IDD_ERROR_MESSAGE) {
            texts.push_back(ItemText(dialog.m_hWnd, IDC_ERROR_MESSAGE));
            // Records whether the main window could still take input at the moment the box was
            // raised.
            ownerEnabled.push_back(IsWindowEnabled(m_frame.m_hWnd) != FALSE);
            dialog.EndDialog(IDOK);
            return;
        }
        if (dialog.m_templateId != IDD_HOST_GENERAL) return;
        HWND page = dialog.m_hWnd;
        // Cancel is posted once the general page has initialized, so DoModal returns without user
        // input.
        dialog.After(0, [page] { PostMessageW(GetParent(page), PSM_PRESSBUTTON, PSBTN_CANCEL, 0); });
    });
    EXPECT_EQ(IDCANCEL, sheet.DoModal());
    CDialog::SetInitHook(nullptr);
    EXPECT_EQ((std::vector<std::wstring>{L"フォルダパスの取得に失敗しました。"}), texts);
    EXPECT_EQ((std::vector<bool>{false}), ownerEnabled) << "the box found the main window enabled behind it";
    // Ending the modal sheet enables its owner again.
    EXPECT_TRUE(IsWindowEnabled(m_frame.m_hWnd));
}

// Setup buffers and information records come from plug-in DLLs, which may be careless.
TEST_F(HostSheetTest, AnUnterminatedSetupBufferEndsAtItsLastCharacter)
{
    // The kit's setup fills its buffer with no terminator. The stored option is cut to 8191
    // characters.
    std::vector<CHost> hosts{KitHost(L"PC", 0x7F000001, L"SETUP=UNTERMINATED")};
    auto sheet = Open(hosts);
    Click(PageWindow(*sheet, HostPage::General), IDC_MODULE_SETUP);
    PressOk(*sheet);
    ASSERT_EQ(IDOK, Result(*sheet));
    EXPECT_EQ(std::wstring(8191, L'U'), hosts[0].ModuleOption);
}

TEST_F(HostSheetTest, AControllerThatStopsAnsweringLeavesEveryHostsControllerAndTheOtherFieldsAreWritten)
{
    CHost first = SampleHost(), second = SampleHost();
    first.VirtualMachineControllerId = Id(kControllerId);
    first.VirtualMachineControllerOption = L"A=1";
    // Runs once with the controller's information failing at OK and once with it read normally.
    for (bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "information fails" : "information read");
        std::vector<CHost> hosts{first, second};
        auto sheet = Open(hosts);
        HWND page = PageWindow(*sheet, HostPage::Option);
        // The kit's controller is chosen for both hosts. The first already uses it and the second
        // has none.
        SelectComboItem(page, IDC_CONTROLLER, 1);
        Click(page, IDC_DHCP_CLIENT);  // clear for both: now checked
        // Makes the kit's information call fail for the named DLL until the variable is cleared
        // after OK.
        if (fails) SetEnvironmentVariableW(kTestPluginInfoFailVariable, L"HostListKitController.dll");
        PressOk(*sheet);
        SetEnvironmentVariableW(kTestPluginInfoFailVariable, nullptr);
        ASSERT_EQ(IDOK, Result(*sheet));
        EXPECT_EQ(Id(kControllerId), hosts[0].VirtualMachineControllerId);
        // When the information fails, each host keeps its controller and option: the first keeps
        // its own and the second stays without one. Otherwise both get the controller with an
        // empty option. DHCP is written in both runs.
        EXPECT_EQ(fails ? L"A=1" : L"", hosts[0].VirtualMachineControllerOption);
        EXPECT_EQ(fails ? GUID_NULL : Id(kControllerId), hosts[1].VirtualMachineControllerId);
        for (const CHost& host : hosts) EXPECT_EQ(1u, host.DHCPClient);
    }
}

TEST_F(HostSheetTest, TheInformationBoxesShowTheChosenPlugInsRecord)
{
    std::vector<CHost> hosts{SampleHost()};
    auto sheet = Open(hosts);
    {
        // Records the description text of each information box opened from the module template.
        OpenedDialogRecorder boxes(IDD_MODULE_ABOUT, IDC_PLUGIN_DESCRIPTION);
        Click(PageWindow(*sheet, HostPage::General), IDC_MODULE_ABOUT);
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_FALSE(boxes.texts[0].empty());
    }
    {
        // "未選択" has no box.
        OpenedDialogRecorder boxes(IDD_VM_CONTROLLER_ABOUT, IDC_PLUGIN_DESCRIPTION);
        HWND page = PageWindow(*sheet, HostPage::Option);
        Click(page, IDC_CONTROLLER_ABOUT);
        EXPECT_EQ(0u, boxes.texts.size());
        // Picking the kit's controller gives the about button a record to show.
        SelectComboItem(page, IDC_CONTROLLER, 1);
        Click(page, IDC_CONTROLLER_ABOUT);
        EXPECT_EQ(1u, boxes.texts.size());
    }
}
