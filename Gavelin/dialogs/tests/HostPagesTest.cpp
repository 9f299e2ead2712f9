// The host sheet's external program page and asset page in a sheet of their own, on a store in a scratch registry
// key; nested choice dialogs and message boxes are answered from inside their modal loops.
#include "dialogs/HostAssetPage.h"
#include "dialogs/HostExternalProgramPage.h"
#include "dialogs/HostPropertySheet.h"
#include "dialogs/HoverBitmapButton.h"
#include "res/Resource.h"
#include "testing/DialogDriver.h"

#include "plugin/PluginManagerSet.h"
#include "store/GavelinRegistryDB.h"
#include "support/ScratchRegistry.h"

#include "ui/DpiInfo.h"
#include "base/Guid.h"
#include "base/RegKeyEx.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace DialogDriver;

namespace {

// Answers the dialogs that open inside a page by their template.
class Answers {
public:
    Answers()
    {
        CDialog::SetInitHook([this](CDialog& dialog) {
            opened.push_back(dialog.m_templateId);
            auto found = answers.find(dialog.m_templateId);
            if (found != answers.end()) found->second(dialog.m_hWnd);
        });
    }
    ~Answers() { CDialog::SetInitHook({}); }
    std::map<UINT, std::function<void(HWND)>> answers;
    std::vector<UINT> opened;
};

class HostPageTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_store = std::make_unique<CGavelinRegistryDB>(kStoreVersion2015, [](CGavelinData&) { return S_OK; });
        ASSERT_EQ(m_store->Initialize(), S_OK);
    }
    CExternalProgram AddProgram(const wchar_t* title, const wchar_t* path)
    {
        CExternalProgram program;
        program.Title = title;
        program.ProgramPath = path;
        EXPECT_EQ(S_OK, m_store->AddExternalProgram(program));
        return program;
    }
    // The host sheet on the hosts, open on the page of that kind.
    template <class Page>
    Page& Open(std::vector<CHost>& hosts, HostPage kind)
    {
        m_context.Store = m_store.get();
        m_context.Plugins = &m_plugins;
        m_context.AssetMaster = &m_master;
        m_sheet = std::make_unique<CHostPropertySheet>(hosts, TRUE, IDS_HOST_PROPERTIES, nullptr, m_context);
        EXPECT_TRUE(m_sheet->Create());
        const std::vector<HostPage>& kinds = m_sheet->GetPageKinds();
        for (size_t i = 0; i < kinds.size(); ++i) {
            if (kinds[i] == kind) SendMessageW(m_sheet->m_hWnd, PSM_SETCURSEL, i, 0);
        }
        return *dynamic_cast<Page*>(m_sheet->GetPage(kind));
    }
    void PressOK() { SendMessageW(m_sheet->m_hWnd, PSM_PRESSBUTTON, PSBTN_OK, 0); }
    // Hosts the other pages of the sheet accept as they are.
    static std::vector<CHost> Hosts(size_t count)
    {
        std::vector<CHost> hosts(count);
        for (size_t i = 0; i < count; ++i) hosts[i].DisplayName = hosts[i].HostName = L"pc-" + std::to_wstring(i);
        return hosts;
    }

    ScratchRegistry m_registry;
    std::unique_ptr<CGavelinRegistryDB> m_store;
    CPluginManagerSet m_plugins;
    CAssetMasterDB m_master;
    HostSheetContext m_context;
    std::unique_ptr<CHostPropertySheet> m_sheet;
};

using HostExternalProgramPageTest = HostPageTest;
using HostAssetPageTest = HostPageTest;

CAssetMasterDB Master()
{
    CAssetMasterDB master;
    master.Groups = {{1, L"システム"}, {2, L"ハードウェア"}};
    master.Keys[L"OSName"] = {L"OSName", L"OS", AssetKeyType::String, 0, 64};
    master.Keys[L"Memory"] = {L"Memory", L"メモリ (MB)", AssetKeyType::UInt32, 1, 6};
    master.Keys[L"Serial"] = {L"Serial", L"シリアル", AssetKeyType::String, 4, 8};
    master.DisplayOrders[1] = {{1, 0, L"OSName"}, {1, 1, L"Unlisted"}};
    master.DisplayOrders[2] = {{2, 0, L"Serial"}, {2, 1, L"Memory"}};
    return master;
}

}  // namespace

TEST(HoverBitmapButton, ThePictureFollowsTheStateAndTheHover)
{
    using P = CHoverBitmapButton::Picture;
    struct Case {
        bool hovering;
        UINT state;
        P picture;
    } cases[] = {
        {false, 0, P::Normal},
        {false, ODS_SELECTED, P::Pressed},
        {false, ODS_FOCUS, P::Focused},
        {false, ODS_DISABLED, P::Disabled},
        {false, ODS_SELECTED | ODS_FOCUS, P::Pressed},
        {true, 0, P::Hover},
        {true, ODS_FOCUS, P::Hover},
        {true, ODS_SELECTED | ODS_FOCUS, P::Pressed},   // pressed wins over the hover
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.picture, CHoverBitmapButton::ChoosePicture(c.hovering, c.state)) << c.hovering << " " << c.state;
    }
}

TEST(HoverBitmapButton, ArrowPicturesExistAtEveryDpiAndFitTheButton)
{
    for (int dpi : {96, 120, 144, 192, 240, 100, 300}) {
        for (bool up : {true, false}) {
            SCOPED_TRACE(dpi);
            auto ids = CHostExternalProgramPage::ArrowBitmapsForDpi(dpi, up);
            const int size = MulDiv(24, SnapDpi(dpi), 96);
            for (UINT id : {ids.Normal, ids.Pressed, ids.Focused, ids.Disabled, ids.Hover}) {
                HBITMAP bitmap = static_cast<HBITMAP>(
                    LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
                ASSERT_NE(nullptr, bitmap) << id;
                BITMAP info = {};
                GetObjectW(bitmap, sizeof(info), &info);
                EXPECT_EQ(size, info.bmWidth) << id;
                EXPECT_EQ(size, info.bmHeight) << id;
                DeleteObject(bitmap);
            }
        }
    }
    EXPECT_EQ(315u, CHostExternalProgramPage::ArrowBitmapsForDpi(96, true).Normal);
    EXPECT_EQ(226u, CHostExternalProgramPage::ArrowBitmapsForDpi(96, false).Hover);
    EXPECT_EQ(249u, CHostExternalProgramPage::ArrowBitmapsForDpi(144, true).Pressed);
    EXPECT_EQ(225u, CHostExternalProgramPage::ArrowBitmapsForDpi(300, false).Disabled);
}

TEST_F(HostExternalProgramPageTest, AddsReplacesMovesAndDeletesUpToTenPrograms)
{
    CExternalProgram rdp = AddProgram(L"RDP", L"mstsc /v:<HOSTNAME>");
    CExternalProgram ping = AddProgram(L"Ping", L"ping <IPADDRESS>");
    std::vector<CExternalProgram> catalogue;
    ASSERT_EQ(S_OK, m_store->GetExternalPrograms(catalogue));
    const int rdpIndex = catalogue[0].Title == L"RDP" ? 0 : 1;

    std::vector<CHost> hosts = Hosts(1);
    CExternalProgramOrder kept;
    kept.Title = L"もうない";
    kept.ProgramPath = L"gone.exe";
    CreateGuid(kept.ExternalProgramOrderId);
    hosts[0].ExternalProgramOrders = {kept};
    CHostExternalProgramPage& page = Open<CHostExternalProgramPage>(hosts, HostPage::ExternalProgram);
    HWND hwnd = page.m_hWnd;
    HWND list = Item(hwnd, IDC_HOST_PROGRAM_LIST);
    EXPECT_EQ((std::vector<std::wstring>{L"もうない"}), ListColumn(list, 0));
    EXPECT_FALSE(IsEnabled(hwnd, IDC_HOST_PROGRAM_UP));
    EXPECT_FALSE(IsEnabled(hwnd, IDC_HOST_PROGRAM_EDIT));
    EXPECT_TRUE(page.UpButton().HasPicture(CHoverBitmapButton::Picture::Hover));
    RECT button = {};
    GetWindowRect(Item(hwnd, IDC_HOST_PROGRAM_UP), &button);
    EXPECT_EQ(MulDiv(24, GetDpiInfo().SnappedDpiX, 96), button.right - button.left);

    Answers answers;
    // Editing an entry whose program is gone from the catalogue: no choice shown; choosing RDP replaces it in place.
    SelectListRow(list, 0);
    answers.answers[IDD_EXTERNAL_PROGRAM_SELECT] = [&](HWND dialog) {
        EXPECT_EQ(0, SendDlgItemMessageW(dialog, IDC_EXTERNAL_PROGRAM_CHOICE, CB_GETCURSEL, 0, 0));
        SelectComboItem(dialog, IDC_EXTERNAL_PROGRAM_CHOICE, rdpIndex + 1);
        Click(dialog, IDOK);
    };
    Click(hwnd, IDC_HOST_PROGRAM_EDIT);
    ASSERT_EQ(1u, page.GetPrograms().size());
    EXPECT_EQ(L"RDP", page.GetPrograms()[0].Title);
    EXPECT_TRUE(GuidEquals(rdp.ExternalProgramId, page.GetPrograms()[0].ExternalProgramId));
    EXPECT_TRUE(GuidEquals(kept.ExternalProgramOrderId, page.GetPrograms()[0].ExternalProgramOrderId));

    // Add Ping nine times: ten entries, and the add button goes grey.
    answers.answers[IDD_EXTERNAL_PROGRAM_SELECT] = [&](HWND dialog) {
        SelectComboItem(dialog, IDC_EXTERNAL_PROGRAM_CHOICE, 2 - rdpIndex);
        Click(dialog, IDOK);
    };
    for (int i = 0; i < 9; ++i) Click(hwnd, IDC_HOST_PROGRAM_ADD);
    EXPECT_EQ(10u, page.GetPrograms().size());
    EXPECT_FALSE(IsEnabled(hwnd, IDC_HOST_PROGRAM_ADD));
    EXPECT_EQ(L"Ping", ListColumn(list, 0)[9]);
    EXPECT_EQ(L"ping <IPADDRESS>", ListColumn(list, 1)[9]);

    // The first row cannot go up; down swaps it with the second and keeps it selected.
    SelectListRow(list, 0);
    Click(hwnd, IDC_HOST_PROGRAM_UP);
    EXPECT_EQ(L"RDP", ListColumn(list, 0)[0]);
    Click(hwnd, IDC_HOST_PROGRAM_DOWN);
    EXPECT_EQ(L"Ping", ListColumn(list, 0)[0]);
    EXPECT_EQ(L"RDP", ListColumn(list, 0)[1]);
    EXPECT_EQ(1, SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    SelectListRow(list, 9);
    Click(hwnd, IDC_HOST_PROGRAM_DOWN);
    EXPECT_EQ(9, SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));

    // Deleting one (no question) makes room again.
    SelectListRow(list, 1);
    Click(hwnd, IDC_HOST_PROGRAM_DELETE);
    EXPECT_EQ(9u, page.GetPrograms().size());
    EXPECT_TRUE(IsEnabled(hwnd, IDC_HOST_PROGRAM_ADD));

    PressOK();
    ASSERT_TRUE(m_sheet->IsEnded());
    ASSERT_EQ(9u, hosts[0].ExternalProgramOrders.size());
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(L"Ping", hosts[0].ExternalProgramOrders[i].Title) << i;
    EXPECT_EQ(0u, hosts[0].ExternalProgramOrders[0].DisplayOrder);
}

TEST_F(HostExternalProgramPageTest, WithoutACatalogueAddAndEditDoNothingAndSayNothing)
{
    std::vector<CHost> hosts = Hosts(1);
    hosts[0].ExternalProgramOrders.resize(1);
    hosts[0].ExternalProgramOrders[0].Title = L"x";
    CHostExternalProgramPage& page = Open<CHostExternalProgramPage>(hosts, HostPage::ExternalProgram);
    // From here on every registry call of the store fails.
    RegistryFaultInjector::FailNthCall(1, ERROR_ACCESS_DENIED, RegistryFaultInjector::Any, true);
    Answers answers;
    MessageBoxRecorder boxes;
    Click(page.m_hWnd, IDC_HOST_PROGRAM_ADD);
    SelectListRow(Item(page.m_hWnd, IDC_HOST_PROGRAM_LIST), 0);
    Click(page.m_hWnd, IDC_HOST_PROGRAM_EDIT);
    RegistryFaultInjector::Clear();
    EXPECT_TRUE(answers.opened.empty());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(1u, page.GetPrograms().size());
}

TEST(HostAssetPageRules, ValuesAreCheckedByTypeAndLength)
{
    const CAssetKey text = {L"t", L"t", AssetKeyType::String, 2, 4};
    const CAssetKey number = {L"n", L"n", AssetKeyType::UInt32, 1, 10};
    struct Case {
        const CAssetKey& key;
        const wchar_t* value;
        bool valid;
    } cases[] = {
        {text, L"ab", true},         {text, L"a", false},          {text, L"abcd", true},
        {text, L"abcde", false},     {text, L"12", true},          {number, L"0", true},
        {number, L"", false},        {number, L"4294967295", true}, {number, L"4294967296", false},
        {number, L"12a", false},     {number, L"-1", false},       {number, L" 1", false},
        {number, L"00000000001", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.valid, CHostAssetPage::IsValidAssetValue(c.key, c.value)) << c.value;
    // Lengths compare as signed numbers: a maximum beyond 0x7FFFFFFF refuses every value.
    const CAssetKey huge = {L"h", L"h", AssetKeyType::String, 0, 0xFFFFFFFF};
    EXPECT_FALSE(CHostAssetPage::IsValidAssetValue(huge, L"x"));

    std::vector<CHostAssetPage::Row> rows = CHostAssetPage::AssetRows(Master());
    ASSERT_EQ(3u, rows.size());   // a display order whose key the master lacks gives no row
    EXPECT_EQ(L"OSName", rows[0].Key.Id);
    EXPECT_EQ(L"Serial", rows[1].Key.Id);
    EXPECT_EQ(2u, rows[2].GroupId);
}

TEST_F(HostAssetPageTest, OneHostsValuesAreEditedInPlaceAndCheckedAgainOnOK)
{
    m_master = Master();
    std::vector<CHost> hosts = Hosts(1);
    hosts[0].AssetInfo.Properties = {{L"OSName", L"Windows 10"}, {L"Memory", L"8192"}, {L"Hidden", L"kept"}};
    CHostAssetPage& page = Open<CHostAssetPage>(hosts, HostPage::Asset);
    HWND hwnd = page.m_hWnd;
    HWND list = Item(hwnd, IDC_HOST_ASSET_LIST);
    EXPECT_EQ((std::vector<std::wstring>{L"OS", L"シリアル", L"メモリ (MB)"}), ListColumn(list, 0));
    EXPECT_EQ((std::vector<std::wstring>{L"Windows 10", L"", L"8192"}), ListColumn(list, 1));
    EXPECT_EQ(BST_UNCHECKED, SendDlgItemMessageW(hwnd, IDC_HOST_ASSET_LINK, BM_GETCHECK, 0, 0));
    EXPECT_TRUE(IsWindowEnabled(list));

    // Only the value column opens an edit; a UInt32 key's edit takes digits only, at most its MaxLength.
    EXPECT_EQ(nullptr, page.List().EditSubItem(2, 0));
    CSubItemEditableListCtrl::CLabelEdit* edit = page.List().EditSubItem(2, 1);
    ASSERT_NE(nullptr, edit);
    EXPECT_NE(0, GetWindowLongPtrW(edit->m_hWnd, GWL_STYLE) & ES_NUMBER);
    EXPECT_EQ(6, SendMessageW(edit->m_hWnd, EM_GETLIMITTEXT, 0, 0));
    SetWindowTextW(edit->m_hWnd, L"16384");
    SetFocus(list);
    EXPECT_EQ(L"16384", ListColumn(list, 1)[2]);

    // A serial shorter than 4 is refused: the old text stays and the edit opens again on the same row.
    MessageBoxRecorder boxes;
    edit = page.List().EditSubItem(1, 1);
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(0, GetWindowLongPtrW(edit->m_hWnd, GWL_STYLE) & ES_NUMBER);
    SetWindowTextW(edit->m_hWnd, L"AB");
    SetFocus(list);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(L"指定した値は無効です。", boxes.boxes[0].text);
    EXPECT_EQ(L"", ListColumn(list, 1)[1]);
    PumpPending();
    ASSERT_NE(nullptr, page.List().GetEdit());
    EXPECT_EQ(1, page.List().GetEditRow());
    SetWindowTextW(page.List().GetEdit()->m_hWnd, L"SN-0001");
    SetFocus(list);
    EXPECT_EQ(L"SN-0001", ListColumn(list, 1)[1]);

    // A value that came in past the edit is refused by OK before anything is written.
    ListView_SetItemText(list, 0, 1, const_cast<wchar_t*>(std::wstring(65, L'x').c_str()));
    PressOK();
    EXPECT_FALSE(m_sheet->IsEnded());
    EXPECT_EQ(2u, boxes.boxes.size());
    EXPECT_EQ(L"Windows 10", hosts[0].AssetInfo.Properties[L"OSName"]);
    ListView_SetItemText(list, 0, 1, const_cast<wchar_t*>(L"Windows 11"));
    PressOK();
    ASSERT_TRUE(m_sheet->IsEnded());
    EXPECT_EQ(L"Windows 11", hosts[0].AssetInfo.Properties[L"OSName"]);
    EXPECT_EQ(L"SN-0001", hosts[0].AssetInfo.Properties[L"Serial"]);
    EXPECT_EQ(L"16384", hosts[0].AssetInfo.Properties[L"Memory"]);
    EXPECT_EQ(L"kept", hosts[0].AssetInfo.Properties[L"Hidden"]);
    EXPECT_TRUE(IsNullGuid(hosts[0].RefedAssetId));
}

TEST_F(HostAssetPageTest, LinkingToAnotherHostTakesItsAssetRecordAndAnUntouchedBoxChangesNoLink)
{
    m_master = Master();
    CHost withAssets;
    withAssets.DisplayName = withAssets.HostName = L"asset-source";
    withAssets.AssetInfo.Properties = {{L"OSName", L"Linked OS"}};
    ASSERT_EQ(S_OK, m_store->AddHost(withAssets));
    ASSERT_FALSE(IsNullGuid(withAssets.AssetId));
    // A host that cannot be read (gone meanwhile) counts as a host without asset information.
    CHost without;
    CreateGuid(without.HostId);

    GUID chosen = GUID_NULL;
    bool choose = true;
    auto chooser = [&](HWND, GUID& id) {
        id = chosen;
        return choose;
    };
    // One host: a cancelled choice leaves the box clear; a host without assets is refused with 14041.
    std::vector<CHost> hosts = Hosts(1);
    hosts[0].AssetInfo.Properties = {{L"OSName", L"own"}};
    m_context.ChooseHost = chooser;
    CHostAssetPage& page = Open<CHostAssetPage>(hosts, HostPage::Asset);
    HWND hwnd = page.m_hWnd;
    MessageBoxRecorder boxes;
    choose = false;
    Click(hwnd, IDC_HOST_ASSET_LINK);
    EXPECT_EQ(BST_UNCHECKED, SendDlgItemMessageW(hwnd, IDC_HOST_ASSET_LINK, BM_GETCHECK, 0, 0));
    choose = true;
    chosen = without.HostId;
    Click(hwnd, IDC_HOST_ASSET_LINK);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(L"選択したホストには、資産情報がありません。", boxes.boxes[0].text);
    EXPECT_EQ(BST_UNCHECKED, SendDlgItemMessageW(hwnd, IDC_HOST_ASSET_LINK, BM_GETCHECK, 0, 0));
    chosen = withAssets.HostId;
    Click(hwnd, IDC_HOST_ASSET_LINK);
    EXPECT_EQ(BST_CHECKED, SendDlgItemMessageW(hwnd, IDC_HOST_ASSET_LINK, BM_GETCHECK, 0, 0));
    EXPECT_EQ(L"Linked OS", ListColumn(Item(hwnd, IDC_HOST_ASSET_LIST), 1)[0]);
    EXPECT_FALSE(IsWindowEnabled(Item(hwnd, IDC_HOST_ASSET_LIST)));
    PressOK();
    ASSERT_TRUE(m_sheet->IsEnded());
    EXPECT_TRUE(GuidEquals(withAssets.AssetId, hosts[0].RefedAssetId));
    EXPECT_EQ(L"own", hosts[0].AssetInfo.Properties[L"OSName"]);   // a linked host's own values are not written
}

TEST_F(HostAssetPageTest, SeveralHostsShowEmptyCellsAThreeStateBoxAndKeepLinksTheUserLeftAlone)
{
    m_master = Master();
    GUID other = GUID_NULL;
    CreateGuid(other);
    std::vector<CHost> hosts = Hosts(2);
    hosts[0].RefedAssetId = other;
    hosts[0].AssetInfo.Properties = {{L"OSName", L"linked"}};
    hosts[1].AssetInfo.Properties = {{L"OSName", L"own"}, {L"Serial", L"SN-1"}};
    {
        CHostAssetPage& page = Open<CHostAssetPage>(hosts, HostPage::Asset);
        HWND hwnd = page.m_hWnd;
        HWND list = Item(hwnd, IDC_HOST_ASSET_LIST);
        EXPECT_EQ((std::vector<std::wstring>{L"", L"", L""}), ListColumn(list, 1));
        EXPECT_EQ(BST_INDETERMINATE, SendDlgItemMessageW(hwnd, IDC_HOST_ASSET_LINK, BM_GETCHECK, 0, 0));
        EXPECT_EQ(BS_3STATE, GetWindowLongPtrW(Item(hwnd, IDC_HOST_ASSET_LINK), GWL_STYLE) & BS_TYPEMASK);
        // A value typed in one row goes to every unlinked host; the box left alone keeps the first host linked.
        ListView_SetItemText(list, 0, 1, const_cast<wchar_t*>(L"共通 OS"));
        PressOK();
        ASSERT_TRUE(m_sheet->IsEnded());
    }
    EXPECT_TRUE(GuidEquals(other, hosts[0].RefedAssetId));
    EXPECT_EQ(L"linked", hosts[0].AssetInfo.Properties[L"OSName"]);
    EXPECT_EQ(L"共通 OS", hosts[1].AssetInfo.Properties[L"OSName"]);
    EXPECT_EQ(L"SN-1", hosts[1].AssetInfo.Properties[L"Serial"]);   // an empty cell changes nothing

    // One click clears the indeterminate box: on OK every host is unlinked and takes the shown values.
    CHostAssetPage& page = Open<CHostAssetPage>(hosts, HostPage::Asset);
    Click(page.m_hWnd, IDC_HOST_ASSET_LINK);
    EXPECT_EQ(BST_UNCHECKED, SendDlgItemMessageW(page.m_hWnd, IDC_HOST_ASSET_LINK, BM_GETCHECK, 0, 0));
    ListView_SetItemText(Item(page.m_hWnd, IDC_HOST_ASSET_LIST), 1, 1, const_cast<wchar_t*>(L"SN-9"));
    PressOK();
    ASSERT_TRUE(m_sheet->IsEnded());
    EXPECT_TRUE(IsNullGuid(hosts[0].RefedAssetId));
    EXPECT_EQ(L"SN-9", hosts[0].AssetInfo.Properties[L"Serial"]);
    EXPECT_EQ(L"SN-9", hosts[1].AssetInfo.Properties[L"Serial"]);
}

// Hosts linked when the sheet opens, their box left as it shows them: each keeps its own link, and the values shown
// (the first host's) are not written into any host's own record. Beside it, a click that clears the box unlinks.
TEST_F(HostAssetPageTest, ABoxLeftAloneKeepsEachLinkedHostsOwnLinkAndAClickUnlinks)
{
    m_master = Master();
    GUID first = GUID_NULL, second = GUID_NULL;
    CreateGuid(first);
    CreateGuid(second);
    std::vector<CHost> hosts = Hosts(2);
    hosts[0].RefedAssetId = first;
    hosts[0].AssetInfo.Properties = {{L"OSName", L"first's record"}};
    hosts[1].RefedAssetId = second;
    hosts[1].AssetInfo.Properties = {{L"OSName", L"second's record"}};
    for (size_t count : {size_t(1), size_t(2)}) {
        std::vector<CHost> edited(hosts.begin(), hosts.begin() + count);
        CHostAssetPage& page = Open<CHostAssetPage>(edited, HostPage::Asset);
        EXPECT_EQ(BST_CHECKED, SendDlgItemMessageW(page.m_hWnd, IDC_HOST_ASSET_LINK, BM_GETCHECK, 0, 0)) << count;
        EXPECT_FALSE(IsWindowEnabled(Item(page.m_hWnd, IDC_HOST_ASSET_LIST))) << count;
        PressOK();
        ASSERT_TRUE(m_sheet->IsEnded()) << count;
        EXPECT_TRUE(GuidEquals(first, edited[0].RefedAssetId)) << count;
        EXPECT_EQ(L"first's record", edited[0].AssetInfo.Properties[L"OSName"]) << count;
        EXPECT_EQ(1u, edited[0].AssetInfo.Properties.size()) << count;
        if (count == 2) {
            EXPECT_TRUE(GuidEquals(second, edited[1].RefedAssetId));
            EXPECT_EQ(L"second's record", edited[1].AssetInfo.Properties[L"OSName"]);
        }
    }

    // One click on the checked box of one host clears it: on OK the host is unlinked and keeps the shown values.
    std::vector<CHost> one(hosts.begin(), hosts.begin() + 1);
    CHostAssetPage& page = Open<CHostAssetPage>(one, HostPage::Asset);
    Click(page.m_hWnd, IDC_HOST_ASSET_LINK);
    EXPECT_EQ(BST_UNCHECKED, SendDlgItemMessageW(page.m_hWnd, IDC_HOST_ASSET_LINK, BM_GETCHECK, 0, 0));
    EXPECT_TRUE(IsWindowEnabled(Item(page.m_hWnd, IDC_HOST_ASSET_LIST)));
    PressOK();
    ASSERT_TRUE(m_sheet->IsEnded());
    EXPECT_TRUE(IsNullGuid(one[0].RefedAssetId));
    EXPECT_EQ(L"first's record", one[0].AssetInfo.Properties[L"OSName"]);
}

// Values an agent reported beyond what the master data allows (longer than MaxLength, shorter than MinLength) are
// shown, and neither an edit left as it was nor OK refuses them; a value typed over one of them is checked as usual.
TEST_F(HostAssetPageTest, StoredValuesBeyondTheirLimitsPassWhenTheUserOnlyLooked)
{
    m_master = Master();
    const std::wstring longName(100, L'長');   // OSName allows 64
    std::vector<CHost> hosts = Hosts(1);
    hosts[0].AssetInfo.Properties = {{L"OSName", longName}, {L"Serial", L"AB"}, {L"Memory", L"12345678"}};
    CHostAssetPage& page = Open<CHostAssetPage>(hosts, HostPage::Asset);
    HWND list = Item(page.m_hWnd, IDC_HOST_ASSET_LIST);
    EXPECT_EQ((std::vector<std::wstring>{longName, L"AB", L"12345678"}), ListColumn(list, 1));
    MessageBoxRecorder boxes;

    // An edit opened on the long value and left without a change ends without a word; the cell keeps it whole.
    ASSERT_NE(nullptr, page.List().EditSubItem(0, 1));
    SetFocus(list);
    PumpPending();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(nullptr, page.List().GetEdit());
    EXPECT_EQ(longName, ListColumn(list, 1)[0]);

    // A shorter serial typed over the stored one is still refused at OK; the stored one back, OK passes.
    ListView_SetItemText(list, 1, 1, const_cast<wchar_t*>(L"ABC"));
    PressOK();
    EXPECT_FALSE(m_sheet->IsEnded());
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(L"指定した値は無効です。", boxes.boxes[0].text);
    ListView_SetItemText(list, 1, 1, const_cast<wchar_t*>(L"AB"));
    PressOK();
    ASSERT_TRUE(m_sheet->IsEnded());
    EXPECT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(longName, hosts[0].AssetInfo.Properties[L"OSName"]);
    EXPECT_EQ(L"AB", hosts[0].AssetInfo.Properties[L"Serial"]);
    EXPECT_EQ(L"12345678", hosts[0].AssetInfo.Properties[L"Memory"]);
}
