// The host import wizard in real windows: its pages driven through their controls, the network behind a table of
// the test's own, the new hosts in a store in a scratch registry key.
#include "dialogs/GavelinConfigSheet.h"
#include "dialogs/HostSheetRules.h"
#include "dialogs/ImportHostsSheet.h"
#include "dialogs/ImportWizardRules.h"
#include "res/Resource.h"
#include "testing/DialogDriver.h"
#include "testing/MacQueryStubs.h"

#include "base/Guid.h"
#include "base/RegKeyEx.h"
#include "model/ResultCodes.h"
#include "store/GavelinRegistryDB.h"
#include "support/ScratchRegistry.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace DialogDriver;
using namespace MacQueryStubs;

namespace {

// ---- The network as the test wants it

// What the fake network answers. The domain search and the import's enumeration each wait for their gate (a
// manual-reset event, open unless a test closes it), so that a test can look at the wizard while they run.
struct FakeNetwork {
    NetworkComputerList Domains = {{L"WORKGROUP", L""}, {L"SALES", L""}};
    HRESULT DomainsResult = S_OK;
    std::map<std::wstring, NetworkComputerList> Containers = {
        {L"SALES", {{L"\\\\SALES-PC1", L"営業 1"}, {L"\\\\SALES-PC2", L"営業 2"}}},
        {L"WORKGROUP", {{L"\\\\WG-PC1", L""}}},
    };
    NetworkComputerList Neighbours = {{L"\\\\NEAR-PC1", L"近く"}};
    std::vector<std::wstring> Enumerated;  // the containers asked for ("" for the neighbourhood); any thread
    CriticalSection Lock;
    HANDLE DomainGate = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    HANDLE ImportGate = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    HANDLE ImportWaiting = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE DomainWaiting = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE DomainReturned = CreateEventW(nullptr, TRUE, FALSE, nullptr);

    ~FakeNetwork()
    {
        CloseHandle(DomainWaiting);
        CloseHandle(DomainReturned);
        CloseHandle(DomainGate);
        CloseHandle(ImportGate);
        CloseHandle(ImportWaiting);
    }
};
FakeNetwork* g_network = nullptr;

// Every wait of the fakes is bounded: a test that forgets to open a gate fails instead of hanging.
constexpr DWORD kGateMs = 10000;

HRESULT FakeEnumerate(const wchar_t* container, NetworkComputerList& computers, BOOL ownContext)
{
    computers.clear();
    FakeNetwork& net = *g_network;
    if (!ownContext && !container) {
        SetEvent(net.DomainWaiting);
        WaitForSingleObject(net.DomainGate, kGateMs);
        if (SUCCEEDED(net.DomainsResult)) computers = net.Domains;
        SetEvent(net.DomainReturned);
        return net.DomainsResult;
    }
    {
        ScopedLock lock(net.Lock);
        net.Enumerated.push_back(ownContext ? L"" : container);
    }
    SetEvent(net.ImportWaiting);
    WaitForSingleObject(net.ImportGate, kGateMs);
    if (ownContext) {
        computers = net.Neighbours;
        return S_OK;
    }
    auto found = net.Containers.find(container);
    if (found == net.Containers.end()) return HRESULT_FROM_WIN32(ERROR_BAD_NETPATH);
    computers = found->second;
    return S_OK;
}

BOOL FakeResolve(const wchar_t* name, DWORD* address)
{
    // Each computer at an address of its own, from its name.
    DWORD sum = 0;
    for (const wchar_t* c = name; *c; ++c) sum += *c;
    *address = 0xC0A80000 | (sum & 0xFF);
    return TRUE;
}

HRESULT NodeStatusMac(DWORD, BYTE mac[6])
{
    const BYTE known[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    std::copy(known, known + 6, mac);
    return S_OK;
}

const ImportNetworkTable kFakeNetwork = {FakeEnumerate, FakeResolve};
const MacQueryTable kFakeMacQueries = {NoArp, NodeStatusMac, NoAdapter, OnWindows6};

// ---- The wizard's buttons

constexpr int kBack = 0x3023, kNext = 0x3024, kFinish = 0x3025;

bool ButtonEnabled(HWND sheet, int id)
{
    HWND button = GetDlgItem(sheet, id);
    return button && IsWindowVisible(button) && IsWindowEnabled(button);
}

// Which of Back, Next, Finish and Cancel the user can press.
struct Buttons {
    bool back, next, finish, cancel;
    bool operator==(const Buttons&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Buttons& b)
{
    return out << "back " << b.back << " next " << b.next << " finish " << b.finish << " cancel " << b.cancel;
}
Buttons ButtonsOf(HWND sheet)
{
    return {ButtonEnabled(sheet, kBack), ButtonEnabled(sheet, kNext), ButtonEnabled(sheet, kFinish),
            ButtonEnabled(sheet, IDCANCEL)};
}

std::vector<std::wstring> ListItems(HWND list)
{
    std::vector<std::wstring> items;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        std::wstring text(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), L'\0');
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        items.push_back(text);
    }
    return items;
}

// Processes messages until done() holds or the time is up; answers done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        PumpPending();
    }
    return true;
}

// Answers the dialogs that open inside a page by their template, and records the error boxes.
class Answers {
public:
    Answers()
    {
        CDialog::SetInitHook([this](CDialog& dialog) {
            opened.push_back(dialog.m_templateId);
            if (dialog.m_templateId == IDD_ERROR_MESSAGE) {
                errors.push_back(ItemText(dialog.m_hWnd, IDC_ERROR_MESSAGE));
                errorDetails.push_back(ItemText(dialog.m_hWnd, IDC_ERROR_DETAILS));
                dialog.EndDialog(IDOK);
                return;
            }
            auto found = answers.find(dialog.m_templateId);
            if (found != answers.end()) found->second(dialog);
        });
    }
    ~Answers() { CDialog::SetInitHook({}); }
    std::map<UINT, std::function<void(CDialog&)>> answers;
    std::vector<UINT> opened;
    std::vector<std::wstring> errors;
    std::vector<std::wstring> errorDetails;
};

void ClickListItem(HWND list, int index)
{
    RECT rect = {};
    SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
    LPARAM point = MAKELPARAM(rect.right - 4, (rect.top + rect.bottom) / 2);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(list, WM_LBUTTONUP, 0, point);
}

class ImportWizardTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_network = &m_network;
        SetImportNetworkForTest(&kFakeNetwork);
        SetMacQueriesForTest(&kFakeMacQueries);
        ASSERT_EQ(S_OK, m_store.Initialize());
        CGavelinData data;
        for (int letter = 0; letter < 3; ++letter) {
            CGroup group;
            CreateGuid(group.GroupId);
            group.GroupName = std::wstring(1, static_cast<wchar_t>(L'A' + letter));
            group.GroupFlag = 1u << letter;
            data.Groups.push_back(group);
        }
        CFolder sales;
        CreateGuid(sales.FolderId);
        sales.FolderName = L"営業部";
        data.Folders.push_back(sales);
        m_salesFolder = sales.FolderId;
        ASSERT_EQ(S_OK, m_store.ImportAll(data));
        m_context.Store = &m_store;
        m_context.ChooseFolder = [this](HWND, GUID& folderId) {
            ++m_folderChoices;
            folderId = m_salesFolder;
            return true;
        };
    }
    void TearDown() override
    {
        RegistryFaultInjector::Clear();
        m_sheet.reset();
        SetImportNetworkForTest(nullptr);
        SetMacQueriesForTest(nullptr);
        g_network = nullptr;
    }

    CImportHostsSheet& Open()
    {
        m_sheet = std::make_unique<CImportHostsSheet>(IDS_IMPORT_WIZARD_CAPTION, nullptr, L"", 0, m_context);
        EXPECT_TRUE(m_sheet->Create());
        return *m_sheet;
    }
    HWND Sheet() const { return m_sheet->m_hWnd; }
    HWND Current() const { return reinterpret_cast<HWND>(SendMessageW(Sheet(), PSM_GETCURRENTPAGEHWND, 0, 0)); }
    void Press(int button) { SendMessageW(Sheet(), PSM_PRESSBUTTON, button, 0); }
    bool WaitForSearch() { return PumpUntil([this] { return m_sheet->SelectPage.IsSearchAnswered(); }); }
    // From the start page to the select page with the search answered.
    void ToSelectPage()
    {
        Press(PSBTN_NEXT);
        ASSERT_EQ(m_sheet->SelectPage.m_hWnd, Current());
        ASSERT_TRUE(WaitForSearch());
    }
    void ChooseContainers(const std::vector<std::wstring>& names)
    {
        HWND page = m_sheet->SelectPage.m_hWnd;
        Click(page, IDC_IMPORT_CHOOSE_CONTAINERS);
        HWND list = Item(page, IDC_IMPORT_CONTAINERS);
        const std::vector<std::wstring> items = ListItems(list);
        for (const std::wstring& name : names) {
            auto found = std::find(items.begin(), items.end(), name);
            ASSERT_NE(items.end(), found);
            ClickListItem(list, static_cast<int>(found - items.begin()));
        }
    }
    // From the select page through the option and ready pages into the import.
    void StartImport()
    {
        Press(PSBTN_NEXT);
        ASSERT_EQ(m_sheet->OptionPage.m_hWnd, Current());
        Press(PSBTN_NEXT);
        ASSERT_EQ(m_sheet->ReadyPage.m_hWnd, Current());
        Press(PSBTN_NEXT);
        ASSERT_EQ(m_sheet->ActionPage.m_hWnd, Current());
    }
    bool WaitForFinishPage()
    {
        return PumpUntil([this] { return m_sheet->IsEnded() || Current() == m_sheet->FinishPage.m_hWnd; });
    }
    std::vector<CHost> Hosts()
    {
        std::vector<CHost> hosts;
        EXPECT_EQ(S_OK, m_store.GetHosts(hosts));
        std::sort(hosts.begin(), hosts.end(),
                  [](const CHost& a, const CHost& b) { return a.DisplayName < b.DisplayName; });
        return hosts;
    }
    static std::vector<std::wstring> Names(const std::vector<CHost>& hosts)
    {
        std::vector<std::wstring> names;
        for (const CHost& host : hosts) names.push_back(host.DisplayName);
        return names;
    }
    void AddHost(const wchar_t* name, const GUID& folderId)
    {
        CHost host;
        host.DisplayName = host.HostName = name;
        host.FolderId = folderId;
        ASSERT_EQ(S_OK, m_store.AddHost(host));
    }

    ScratchRegistry m_registry;
    FakeNetwork m_network;
    CGavelinRegistryDB m_store{kStoreVersion2015, [](CGavelinData&) { return S_OK; }};
    GUID m_salesFolder = GUID_NULL;
    int m_folderChoices = 0;
    ImportWizardContext m_context;
    std::unique_ptr<CImportHostsSheet> m_sheet;
};

}  // namespace

// ---- Rules

TEST(ImportWizardRules, EachPageAsksForItsButtons)
{
    const struct {
        ImportWizardPage page;
        bool answered;
        DWORD buttons;
    } cases[] = {
        {ImportWizardPage::Start, false, PSWIZB_NEXT},
        {ImportWizardPage::Select, false, PSWIZB_BACK},  // nothing to choose before the search answers
        {ImportWizardPage::Select, true, PSWIZB_BACK | PSWIZB_NEXT},
        {ImportWizardPage::Option, false, PSWIZB_BACK | PSWIZB_NEXT},
        {ImportWizardPage::Ready, false, PSWIZB_BACK | PSWIZB_NEXT},
        {ImportWizardPage::Action, false, 0},  // no way back once the import runs
        {ImportWizardPage::Finish, false, PSWIZB_FINISH},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.buttons, ImportWizardButtons(c.page, {c.answered}))
            << static_cast<int>(c.page) << " answered " << c.answered;
    }
}

TEST(ImportWizardRules, TheContainerListIsEnabledOnlyWithItsChoiceAndTheSearchAnswered)
{
    EXPECT_FALSE(IsContainerListEnabled(false, false));
    EXPECT_FALSE(IsContainerListEnabled(true, false));  // the placeholder is nothing to choose
    EXPECT_FALSE(IsContainerListEnabled(false, true));
    EXPECT_TRUE(IsContainerListEnabled(true, true));
}

TEST(ImportWizardRules, TheScopeIsTheNeighbourhoodOrTheChosenContainersInListOrder)
{
    using Containers = std::vector<std::pair<std::wstring, std::wstring>>;
    const struct {
        const char* what;
        bool chooseContainers;
        bool answered;
        std::vector<std::wstring> selected;
        DWORD mode;
        Containers containers;
    } cases[] = {
        {"neighbours", false, true, {L"SALES"}, 0, {}},
        {"chosen", true, true, {L"SALES", L"WORKGROUP"}, 1, {{L"SALES", L""}, {L"WORKGROUP", L""}}},
        {"none chosen", true, true, {}, 1, {}},
        {"placeholder never imported", true, false, {L"検索中..."}, 1, {}},
    };
    for (const auto& c : cases) {
        const ImportScope scope = ChooseImportScope(c.chooseContainers, c.answered, c.selected);
        EXPECT_EQ(c.mode, scope.Mode) << c.what;
        EXPECT_EQ(c.containers, scope.Containers) << c.what;
    }
}

TEST(ImportWizardRules, AnExistingNameIsSkippedSilentlyAndOnlyTheFirstOtherFailureIsReported)
{
    const HRESULT denied = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    const struct {
        const char* what;
        std::vector<HRESULT> results;
        HRESULT reported;
        size_t added;
    } cases[] = {
        {"all added", {S_OK, S_OK}, S_OK, 2},
        {"nothing to add", {}, S_OK, 0},
        {"existing names", {E_HOST_NAME_EXISTS, S_OK, E_HOST_NAME_EXISTS}, S_OK, 1},
        {"one failure", {S_OK, denied, S_OK}, denied, 2},
        {"first of several", {E_HOST_NAME_EXISTS, E_OUTOFMEMORY, denied, S_OK}, E_OUTOFMEMORY, 1},
        {"no store", {E_DATABASE_NOT_AVAILABLE, E_DATABASE_NOT_AVAILABLE}, E_DATABASE_NOT_AVAILABLE, 0},
    };
    for (const auto& c : cases) {
        std::vector<CHost> hosts(c.results.size());
        size_t call = 0;
        size_t added = 99;
        const HRESULT hr = AddImportedHosts(hosts, [&](CHost&) { return c.results[call++]; }, added);
        EXPECT_EQ(c.reported, hr) << c.what;
        EXPECT_EQ(c.added, added) << c.what;
        EXPECT_EQ(c.results.size(), call) << c.what << ": every host is tried";
    }
}

TEST(ImportWizardRules, CancelStopsTheWorkerUntilTheImportHasEnded)
{
    EXPECT_EQ(ImportCancelAnswer::StopWorkerAndStay, AnswerImportCancel(false));
    EXPECT_EQ(ImportCancelAnswer::Close, AnswerImportCancel(true));
}

// ---- The wizard

TEST_F(ImportWizardTest, ShowsItsCaptionPagesAndHeaderTitles)
{
    std::wstring face;
    WORD size = 0;
    ASSERT_TRUE(GetDialogTemplateFont(IDD_IMPORT_WIZARD_START, face, size));
    EXPECT_EQ(L"メイリオ", face);
    EXPECT_EQ(9, size);
    m_sheet = std::make_unique<CImportHostsSheet>(IDS_IMPORT_WIZARD_CAPTION, nullptr, face, size, m_context);
    ASSERT_TRUE(m_sheet->Create());
    EXPECT_EQ(L"ホストインポートウィザード", Text(Sheet()));
    EXPECT_EQ(m_sheet->StartPage.m_hWnd, Current());
    EXPECT_EQ((Buttons{false, true, false, true}), ButtonsOf(Sheet()));
    const struct {
        CPropertyPage* page;
        const wchar_t* title;
    } pages[] = {
        {&m_sheet->StartPage, L"ホストインポートウィザードへようこそ"},
        {&m_sheet->SelectPage, L"インポート範囲の選択"},
        {&m_sheet->OptionPage, L"オプションの選択"},
        {&m_sheet->ReadyPage, L"インポート開始の確認"},
        {&m_sheet->ActionPage, L"ホストをインポート中"},
        {&m_sheet->FinishPage, L"ホストインポートウィザードの完了"},
    };
    for (const auto& p : pages) {
        const PROPSHEETPAGEW built = p.page->BuildPage(L"", 0);
        ASSERT_TRUE(built.dwFlags & PSP_USEHEADERTITLE) << p.page->m_templateId;
        EXPECT_STREQ(p.title, built.pszHeaderTitle) << p.page->m_templateId;
    }
}

// The whole road: the chosen workgroup's computers arrive in the chosen folder with the chosen group.
TEST_F(ImportWizardTest, ImportsTheChosenWorkgroupIntoTheChosenFolderWithTheChosenGroups)
{
    Answers answers;
    answers.answers[IDD_GROUP_SELECT] = [](CDialog& dialog) {
        ClickListItem(Item(dialog.m_hWnd, IDC_GROUP_LIST), 1);  // B
        Click(dialog.m_hWnd, IDOK);
    };
    ResetEvent(m_network.DomainGate);
    Open();
    Press(PSBTN_NEXT);
    HWND select = m_sheet->SelectPage.m_hWnd;
    ASSERT_EQ(select, Current());

    // While the search runs: only Back, and the placeholder can be neither chosen nor imported.
    HWND list = Item(select, IDC_IMPORT_CONTAINERS);
    EXPECT_EQ(std::vector<std::wstring>{L"検索中..."}, ListItems(list));
    EXPECT_EQ((Buttons{true, false, false, true}), ButtonsOf(Sheet()));
    EXPECT_EQ(BST_CHECKED, SendDlgItemMessageW(select, IDC_IMPORT_NEIGHBOURS, BM_GETCHECK, 0, 0));
    Click(select, IDC_IMPORT_CHOOSE_CONTAINERS);
    EXPECT_FALSE(IsWindowEnabled(list));
    SendMessageW(list, LB_SETSEL, TRUE, 0);
    Press(PSBTN_NEXT);
    EXPECT_EQ(select, Current());
    // Away and back while it runs: still only Back.
    Press(PSBTN_BACK);
    ASSERT_EQ(m_sheet->StartPage.m_hWnd, Current());
    Press(PSBTN_NEXT);
    ASSERT_EQ(select, Current());
    EXPECT_EQ((Buttons{true, false, false, true}), ButtonsOf(Sheet()));

    // The search answers: the workgroups, sorted, to choose from.
    SetEvent(m_network.DomainGate);
    ASSERT_TRUE(WaitForSearch());
    EXPECT_EQ((std::vector<std::wstring>{L"SALES", L"WORKGROUP"}), ListItems(list));
    EXPECT_TRUE(IsWindowEnabled(list));
    EXPECT_EQ((Buttons{true, true, false, true}), ButtonsOf(Sheet()));
    EXPECT_EQ(0, SendMessageW(list, LB_GETSELCOUNT, 0, 0));
    Click(select, IDC_IMPORT_NEIGHBOURS);
    EXPECT_FALSE(IsWindowEnabled(list));
    ChooseContainers({L"SALES"});
    EXPECT_TRUE(IsWindowEnabled(list));
    Press(PSBTN_NEXT);
    HWND option = m_sheet->OptionPage.m_hWnd;
    ASSERT_EQ(option, Current());
    EXPECT_EQ(1u, m_sheet->GetData().Mode);
    EXPECT_EQ((NetworkComputerList{{L"SALES", L""}}), m_sheet->GetData().Containers);

    // The groups and the folder.
    EXPECT_EQ((Buttons{true, true, false, true}), ButtonsOf(Sheet()));
    EXPECT_EQ(L"", ItemText(option, IDC_IMPORT_GROUPS));
    EXPECT_EQ(L"/", ItemText(option, IDC_IMPORT_FOLDER));
    Click(option, IDC_IMPORT_GROUPS_CHANGE);
    EXPECT_EQ(L"B", ItemText(option, IDC_IMPORT_GROUPS));
    EXPECT_EQ(0x2u, m_sheet->GetData().GroupFlag);
    Click(option, IDC_IMPORT_FOLDER_CHANGE);
    EXPECT_EQ(1, m_folderChoices);
    EXPECT_EQ(L"/営業部", ItemText(option, IDC_IMPORT_FOLDER));
    EXPECT_TRUE(IsEqualGUID(m_salesFolder, m_sheet->GetData().FolderId));

    Press(PSBTN_NEXT);
    ASSERT_EQ(m_sheet->ReadyPage.m_hWnd, Current());
    EXPECT_EQ((Buttons{true, true, false, true}), ButtonsOf(Sheet()));
    Press(PSBTN_NEXT);
    ASSERT_EQ(m_sheet->ActionPage.m_hWnd, Current());
    ASSERT_TRUE(WaitForFinishPage());
    ASSERT_EQ(m_sheet->FinishPage.m_hWnd, Current());
    EXPECT_EQ(std::vector<std::wstring>{L"SALES"}, m_network.Enumerated);

    const std::vector<CHost> hosts = Hosts();
    ASSERT_EQ((std::vector<std::wstring>{L"SALES-PC1", L"SALES-PC2"}), Names(hosts));
    for (const CHost& host : hosts) {
        EXPECT_EQ(host.DisplayName, host.HostName);
        EXPECT_TRUE(IsEqualGUID(m_salesFolder, host.FolderId));
        EXPECT_EQ(0x2u, host.GroupFlag);
        // What the engine found for each: an address of the network's, its class mask, the node-status MAC.
        EXPECT_EQ(0xC0A80000u, host.IPAddress & 0xFFFF0000u);
        EXPECT_EQ(0xFFFFFF00u, host.SubnetMask);
        const BYTE mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
        EXPECT_TRUE(std::equal(mac, mac + 6, host.MACAddress));
    }
    EXPECT_EQ(L"営業 1", hosts[0].Comment);
    EXPECT_EQ(2u, m_sheet->GetAddedCount());
    EXPECT_TRUE(answers.errors.empty());

    // The last page: Finish, and Cancel has become the close button.
    EXPECT_EQ((Buttons{false, false, true, true}), ButtonsOf(Sheet()));
    EXPECT_EQ(L"閉じる(&C)", ItemText(Sheet(), IDCANCEL));
    Press(PSBTN_FINISH);
    EXPECT_TRUE(m_sheet->IsEnded());
}

TEST_F(ImportWizardTest, TheNeighbourhoodIsTheDefaultScope)
{
    Open();
    ToSelectPage();
    StartImport();
    ASSERT_TRUE(WaitForFinishPage());
    EXPECT_EQ(std::vector<std::wstring>{L""}, m_network.Enumerated);
    const std::vector<CHost> hosts = Hosts();
    ASSERT_EQ(std::vector<std::wstring>{L"NEAR-PC1"}, Names(hosts));
    EXPECT_TRUE(IsEqualGUID(GUID_NULL, hosts[0].FolderId));
    EXPECT_EQ(0u, hosts[0].GroupFlag);
}

TEST_F(ImportWizardTest, AFailedDomainSearchLeavesAnEmptyListWithoutAWord)
{
    Answers answers;
    m_network.DomainsResult = HRESULT_FROM_WIN32(ERROR_NO_NETWORK);
    Open();
    ToSelectPage();
    HWND select = m_sheet->SelectPage.m_hWnd;
    EXPECT_EQ(std::vector<std::wstring>{}, ListItems(Item(select, IDC_IMPORT_CONTAINERS)));
    EXPECT_EQ((Buttons{true, true, false, true}), ButtonsOf(Sheet()));
    EXPECT_TRUE(answers.errors.empty());
}

TEST_F(ImportWizardTest, NoContainerChosenReachesTheLastPageWithNothingAdded)
{
    Open();
    ToSelectPage();
    ChooseContainers({});
    StartImport();
    ASSERT_TRUE(WaitForFinishPage());
    EXPECT_EQ(m_sheet->FinishPage.m_hWnd, Current());
    EXPECT_TRUE(m_network.Enumerated.empty());
    EXPECT_TRUE(Hosts().empty());
    EXPECT_EQ(0u, m_sheet->GetAddedCount());
}

// A second import of the same computers adds nothing and says nothing; into another folder they come again.
TEST_F(ImportWizardTest, AnExistingHostNameIsSkippedSilently)
{
    Answers answers;
    AddHost(L"sales-pc1", GUID_NULL);  // the store compares names without regard to case
    Open();
    ToSelectPage();
    ChooseContainers({L"SALES"});
    StartImport();
    ASSERT_TRUE(WaitForFinishPage());
    EXPECT_TRUE(answers.errors.empty());
    EXPECT_EQ((std::vector<std::wstring>{L"SALES-PC2", L"sales-pc1"}), Names(Hosts()));
    EXPECT_EQ(1u, m_sheet->GetAddedCount());
}

TEST_F(ImportWizardTest, TheSameNameInAnotherFolderIsAdded)
{
    AddHost(L"SALES-PC1", m_salesFolder);
    Open();
    ToSelectPage();
    ChooseContainers({L"SALES"});
    StartImport();
    ASSERT_TRUE(WaitForFinishPage());
    EXPECT_EQ((std::vector<std::wstring>{L"SALES-PC1", L"SALES-PC1", L"SALES-PC2"}), Names(Hosts()));
}

// A store that refuses a host: the user hears of it once, with the store's result, and the other hosts still arrive.
TEST_F(ImportWizardTest, AnotherAddHostFailureIsShownOnceAndTheRestGoOn)
{
    Answers answers;
    m_network.Containers[L"SALES"].push_back({L"\\\\SALES-PC3", L""});
    Open();
    ToSelectPage();
    ChooseContainers({L"SALES"});
    Press(PSBTN_NEXT);
    Press(PSBTN_NEXT);
    // The store is touched only once the worker has finished: the first write of the first host fails.
    RegistryFaultInjector::FailNthCall(1, ERROR_ACCESS_DENIED, RegistryFaultInjector::Write);
    Press(PSBTN_NEXT);
    ASSERT_TRUE(WaitForFinishPage());
    ASSERT_EQ(1u, answers.errors.size());
    EXPECT_EQ(L"ホストの作成に失敗しました。", answers.errors[0]);
    EXPECT_NE(std::wstring::npos, answers.errorDetails[0].find(L"80070005")) << answers.errorDetails[0].size();
    EXPECT_EQ((std::vector<std::wstring>{L"SALES-PC2", L"SALES-PC3"}), Names(Hosts()));
    EXPECT_EQ(m_sheet->FinishPage.m_hWnd, Current());
}

TEST_F(ImportWizardTest, EveryHostRefusedStillShowsOneBox)
{
    Answers answers;
    Open();
    ToSelectPage();
    ChooseContainers({L"SALES", L"WORKGROUP"});
    Press(PSBTN_NEXT);
    Press(PSBTN_NEXT);
    RegistryFaultInjector::FailNthCall(1, ERROR_ACCESS_DENIED, RegistryFaultInjector::Write, true);
    Press(PSBTN_NEXT);
    ASSERT_TRUE(WaitForFinishPage());
    RegistryFaultInjector::Clear();
    EXPECT_EQ(1u, answers.errors.size());
    EXPECT_TRUE(Hosts().empty());
}

// Cancel while the worker runs: the wizard stays until the worker has stopped, then closes with nothing added, not
// even the hosts built before the cancel.
TEST_F(ImportWizardTest, CancelDuringTheImportClosesWithNothingAdded)
{
    Open();
    ToSelectPage();
    ChooseContainers({L"SALES", L"WORKGROUP"});
    ResetEvent(m_network.ImportGate);
    StartImport();
    EXPECT_EQ((Buttons{false, false, false, true}), ButtonsOf(Sheet()));
    // The worker is inside the enumeration.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_network.ImportWaiting, kGateMs));
    Press(PSBTN_CANCEL);
    EXPECT_FALSE(m_sheet->IsEnded());
    EXPECT_EQ((Buttons{false, false, false, false}), ButtonsOf(Sheet()));
    SetEvent(m_network.ImportGate);
    ASSERT_TRUE(PumpUntil([this] { return m_sheet->IsEnded(); }));
    EXPECT_TRUE(Hosts().empty());
    EXPECT_EQ(0u, m_sheet->GetAddedCount());
}

// A store that holds a batch at its gate, as a large store's name check holds it for seconds.
class GatedStore : public CGavelinRegistryDB {
public:
    GatedStore() : CGavelinRegistryDB(kStoreVersion2015, [](CGavelinData&) { return S_OK; }) {}
    ~GatedStore() override
    {
        CloseHandle(Gate);
        CloseHandle(Waiting);
    }
    HRESULT AddHosts(std::vector<CHost>& hosts, std::vector<HRESULT>& results) override
    {
        StoringThread = GetCurrentThreadId();
        SetEvent(Waiting);
        WaitForSingleObject(Gate, kGateMs);
        return CGavelinRegistryDB::AddHosts(hosts, results);
    }
    HANDLE Gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE Waiting = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD StoringThread = 0;
};

// The hosts go to the store off the window's thread: the wizard goes on answering while the store works, offers
// nothing to press meanwhile, stays open on Cancel, and shows its last page once they are stored.
TEST_F(ImportWizardTest, TheHostsAreStoredWhileTheWindowGoesOnAnswering)
{
    GatedStore gated;
    ASSERT_EQ(S_OK, gated.Initialize());
    m_context.Store = &gated;
    Open();
    ToSelectPage();
    ChooseContainers({L"SALES"});
    StartImport();
    // This thread pumps the wizard's messages: it gets here only while the store holds the batch elsewhere.
    ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(gated.Waiting, 0) == WAIT_OBJECT_0; }));
    EXPECT_NE(GetCurrentThreadId(), gated.StoringThread);
    EXPECT_EQ(m_sheet->ActionPage.m_hWnd, Current());
    EXPECT_EQ((Buttons{false, false, false, false}), ButtonsOf(Sheet()));
    Press(PSBTN_CANCEL);
    EXPECT_FALSE(m_sheet->IsEnded());
    EXPECT_TRUE(Hosts().empty());

    SetEvent(gated.Gate);
    ASSERT_TRUE(WaitForFinishPage());
    EXPECT_EQ(m_sheet->FinishPage.m_hWnd, Current());
    EXPECT_EQ((std::vector<std::wstring>{L"SALES-PC1", L"SALES-PC2"}), Names(Hosts()));
    EXPECT_EQ(2u, m_sheet->GetAddedCount());
    m_sheet.reset();  // before the store it was given
}

// Cancel while the domain search runs waits for the search's thread, then closes.
TEST_F(ImportWizardTest, CancelOnTheSelectPageWaitsForTheSearch)
{
    ResetEvent(m_network.DomainGate);
    Open();
    Press(PSBTN_NEXT);
    ASSERT_EQ(m_sheet->SelectPage.m_hWnd, Current());
    // The gate opens from another thread once the search waits at it; Cancel comes back only after the search.
    std::thread opener([this] {
        WaitForSingleObject(m_network.DomainWaiting, kGateMs);
        SetEvent(m_network.DomainGate);
    });
    Press(PSBTN_CANCEL);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_network.DomainReturned, 0));
    opener.join();
    EXPECT_TRUE(m_sheet->IsEnded());
}

TEST_F(ImportWizardTest, AFolderPathThatCannotBeReadIsShownAsError13017)
{
    Answers answers;
    ImportWizardContext noStore;
    m_sheet = std::make_unique<CImportHostsSheet>(IDS_IMPORT_WIZARD_CAPTION, nullptr, L"", 0, noStore);
    ASSERT_TRUE(m_sheet->Create());
    ToSelectPage();
    Press(PSBTN_NEXT);
    HWND option = m_sheet->OptionPage.m_hWnd;
    ASSERT_EQ(option, Current());
    ASSERT_EQ(1u, answers.errors.size());
    EXPECT_EQ(L"フォルダパスの取得に失敗しました。", answers.errors[0]);
    EXPECT_NE(std::wstring::npos, answers.errorDetails[0].find(L"A0042715"));
    EXPECT_EQ(L"", ItemText(option, IDC_IMPORT_FOLDER));
    // No way to choose a folder without the program's tree.
    EXPECT_FALSE(IsEnabled(option, IDC_IMPORT_FOLDER_CHANGE));
}
