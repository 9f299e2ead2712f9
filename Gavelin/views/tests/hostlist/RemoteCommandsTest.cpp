// The host list's remote commands and external programs: their rules as tables, and the commands on a real view
// through the kit's power module and controller (and a marker program that records how it was started).
#include "HostListTestSupport.h"

#include "views/HostListRules.h"
#include "views/RemoteCommandRules.h"
#include "res/Resource.h"

#include "dialogs/SendMessageDlg.h"
#include "engine/ActionItem.h"
#include "testing/DialogDriver.h"
#include "testing/RecordingCmdUI.h"

#include "base/GavelinParams.h"
#include "base/ProgramPaths.h"
#include "base/ScopedHandle.h"

#include <commctrl.h>

#include <algorithm>
#include <numeric>

namespace {

using RemoteCommandsTest = HostListTest;

constexpr const wchar_t* kKitControllerId = L"{5C1E0A77-3B2D-4E8F-9A61-7D0B2C4E8F21}";

CHost TokenHost(const wchar_t* name, DWORD address)
{
    CHost host;
    host.HostName = name;
    host.IPAddress = address;
    return host;
}

// Expands with a lookup that answers from a table and counts its calls.
struct Lookup {
    std::map<std::wstring, std::wstring> values;
    int calls = 0;
    VmcValueLookup Function()
    {
        return [this](const std::wstring& name) {
            ++calls;
            auto found = values.find(name);
            return found == values.end() ? std::wstring() : found->second;
        };
    }
};

std::vector<std::pair<UINT, std::wstring>> MenuItems(HMENU menu)
{
    std::vector<std::pair<UINT, std::wstring>> items;
    for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(menu, i, text, 256, MF_BYPOSITION);
        UINT id = GetSubMenu(menu, i) ? 0xFFFFFFFFu : GetMenuItemID(menu, i);
        items.emplace_back(id, text);
    }
    return items;
}

std::string ReadFile(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    ScopedHandle owner(file);
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
    return bytes;
}

std::wstring Utf16(const std::string& utf8)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

}  // namespace

TEST(RemoteCommandRules, HostTokensAndEnvironmentVariables)
{
    SetEnvironmentVariableW(L"GAVELIN_TOKEN_TEST", L"C:\\ツール");
    const CHost host = TokenHost(L"pc-01", 0x0A000009);
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"ping <HOSTNAME>\\<IPADDRESS>", L"ping pc-01\\10.0.0.9"},
        {L"<hostname> <IPAddress>", L"<hostname> <IPAddress>"},          // tokens in exact case only
        {L"%GAVELIN_TOKEN_TEST%\\tool.exe <HOSTNAME>", L"C:\\ツール\\tool.exe pc-01"},
        {L"%GAVELIN_NO_SUCH_VARIABLE% <HOSTNAME>", L"%GAVELIN_NO_SUCH_VARIABLE% pc-01"},
        {L"<HOSTNAME><HOSTNAME>", L"pc-01pc-01"},
        {L"a <VMC{Name}> b", L"a <VMC{Name}> b"},                        // no controller: left as written
        {L"", L""},
    };
    for (const Case& c : cases) {
        std::wstring result = L"unset";
        EXPECT_EQ(S_OK, ExpandHostTokens(c.text, host, nullptr, result)) << c.text;
        EXPECT_EQ(c.expected, result) << c.text;
    }
    std::wstring zero;
    ASSERT_EQ(S_OK, ExpandHostTokens(L"<IPADDRESS>", TokenHost(L"x", 0), nullptr, zero));
    EXPECT_EQ(L"0.0.0.0", zero);
}

TEST(RemoteCommandRules, ControllerTokensTakeTheControllersValuesOnce)
{
    const CHost host = TokenHost(L"pc", 0x0A000001);
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
        int calls;
    } cases[] = {
        {L"vmconnect <VMC{Server}> <VMC{Name}>", L"vmconnect hv01 仮想 マシン", 2},
        {L"<VMC{Name}>/<VMC{Name}>", L"仮想 マシン/仮想 マシン", 2},
        {L"[<VMC{}>]", L"[]", 1},                                      // an empty name asks for an empty key
        {L"<VMC{Unknown}>", L"", 1},                                   // a name the options lack gives nothing
        {L"<VMC{Token}>", L"<VMC{Name}>", 1},                          // a value is never read for tokens again
        {L"<VMC{Name} without end", L"<VMC{Name} without end", 0},
    };
    for (const Case& c : cases) {
        Lookup lookup;
        lookup.values = {{L"Server", L"hv01"}, {L"Name", L"仮想 マシン"}, {L"Token", L"<VMC{Name}>"}, {L"", L""}};
        std::wstring result;
        EXPECT_EQ(S_OK, ExpandHostTokens(c.text, host, lookup.Function(), result)) << c.text;
        EXPECT_EQ(c.expected, result) << c.text;
        EXPECT_EQ(c.calls, lookup.calls) << c.text;
    }
}

TEST(RemoteCommandRules, UnsafeValuesAreRefusedBesideTheirHarmlessTwins)
{
    // Each refused host name beside a twin that differs only where it matters.
    struct Case {
        std::wstring name;
        bool accepted;
    } names[] = {
        {L"a b", false},   {L"a-b", true},  {L"a\tb", false}, {L"a&b", false}, {L"a.b", true},   {L"a|b", false},
        {L"a_b", true},    {L"a<b", false}, {L"a>b", false},  {L"a^b", false}, {L"a(b", false},  {L"a)b", false},
        {L"a;b", false},   {L"a,b", true},  {L"a\"b", false}, {L"a%b", false}, {L"%PATH%", false},
        {L"a\x01" L"b", false}, {L"a\nb", false}, {L"ホスト01", true}, {L"a\\b", true}, {L"a$b", true},
    };
    for (const Case& c : names) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        CHost host = TokenHost(c.name.c_str(), 0x0A000001);
        std::wstring result = L"unset";
        EXPECT_EQ(c.accepted ? S_OK : E_INVALIDARG, ExpandHostTokens(L"m.exe <HOSTNAME>", host, nullptr, result));
        EXPECT_EQ(c.accepted ? L"m.exe " + c.name : L"unset", result);
        // A name that the line does not use is not looked at.
        EXPECT_EQ(S_OK, ExpandHostTokens(L"m.exe <IPADDRESS>", host, nullptr, result));
    }
    // Controller values may hold blanks and the operators (they belong to the controller's options), but no quote,
    // percent sign or control character.
    struct ValueCase {
        std::wstring value;
        bool accepted;
    } values[] = {
        {L"my vm", true}, {L"a&b(c)", true}, {L"a\"b", false}, {L"a%b", false}, {L"a\rb", false}, {L"a'b", true},
    };
    for (const ValueCase& c : values) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        Lookup lookup;
        lookup.values = {{L"Name", c.value}};
        std::wstring result;
        EXPECT_EQ(c.accepted ? S_OK : E_INVALIDARG,
                  ExpandHostTokens(L"\"<VMC{Name}>\"", TokenHost(L"pc", 1), lookup.Function(), result));
    }
}

TEST(RemoteCommandRules, MessageCaptionTakesItsValuesAsText)
{
    EXPECT_EQ(L"admin からのメッセージ 2026/12/13 08:00:00",
              BuildMessageCaption(L"%s からのメッセージ %s", L"admin", L"2026/12/13 08:00:00"));
    EXPECT_EQ(L"%s%d からのメッセージ t", BuildMessageCaption(L"%s からのメッセージ %s", L"%s%d", L"t"));
    EXPECT_EQ(L" からのメッセージ ", BuildMessageCaption(L"%s からのメッセージ %s", L"", L""));
}

TEST(RemoteCommandRules, TheRowMenuOffersASingleHostsFirstTenPrograms)
{
    auto programs = [](int count) {
        CHost host;
        for (int i = 0; i < count; ++i) {
            CExternalProgramOrder order;
            order.Title = L"プログラム" + std::to_wstring(i);
            host.ExternalProgramOrders.push_back(order);
        }
        return host;
    };
    struct Case {
        const char* what;
        bool single;
        int programs;
        int offered;
    } cases[] = {
        {"several rows: no host", false, 0, 0},
        {"a host without programs", true, 0, 0},
        {"two programs", true, 2, 2},
        {"twelve programs: the first ten", true, 12, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedMenu menu(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_HOST_CONTEXT_MENU)));
        ASSERT_TRUE(menu);
        HMENU popup = GetSubMenu(menu.Get(), 0);
        std::vector<std::pair<UINT, std::wstring>> before = MenuItems(popup);
        ASSERT_EQ(ID_EXTERNAL_PROGRAM_FIRST, before[10].first);
        CHost host = programs(c.programs);
        PrepareHostContextMenu(popup, c.single ? &host : nullptr);
        std::vector<std::pair<UINT, std::wstring>> after = MenuItems(popup);
        // The placeholder is gone; a separator and the programs stand in its place, or nothing does.
        std::vector<std::pair<UINT, std::wstring>> expected(before.begin(), before.begin() + 10);
        if (c.offered > 0) expected.emplace_back(0u, L"");
        for (int i = 0; i < c.offered; ++i) {
            expected.emplace_back(ID_EXTERNAL_PROGRAM_FIRST + i, L"プログラム" + std::to_wstring(i));
        }
        expected.insert(expected.end(), before.begin() + 11, before.end());
        EXPECT_EQ(expected, after);
    }
}

TEST(RemoteCommandRules, RefreshMergesTheStatusAndTheAssetsOfEachHost)
{
    CHost stored = TokenHost(L"pc", 0x0A000001);
    stored.DisplayName = L"renamed meanwhile";
    stored.PowerStatus = PowerStatusUnknown;
    stored.AssetInfo.Properties[L"CPU"] = L"old";
    stored.AssetInfo.Properties[L"Memo"] = L"kept";
    CActionItem status;
    status.Type = ActionTypeStatusCheck;
    status.Host = TokenHost(L"pc", 0x0A000002);
    status.Host.BroadcastAddress = 0x0A0000FF;
    status.Host.PowerStatus = PowerStatusOn;
    status.Host.DisplayName = L"as read before";
    CActionItem asset;
    asset.Type = ActionTypeGetProperty;
    asset.Host = status.Host;
    asset.Host.PowerStatus = PowerStatusUnknown;   // the state from before the run
    asset.Host.AssetInfo.Properties[L"CPU"] = L"new";

    struct Case {
        const char* what;
        DWORD statusState;
        DWORD assetState;
        bool withAsset;
        DWORD power;
        DWORD address;
        const wchar_t* cpu;
        bool assetsTaken;
    } cases[] = {
        {"both succeeded: status from the status item, values from the asset item", ActionItemSucceeded,
         ActionItemSucceeded, true, PowerStatusOn, 0x0A000002, L"new", true},
        {"no asset item", ActionItemSucceeded, 0, false, PowerStatusOn, 0x0A000002, L"old", false},
        {"the asset item failed", ActionItemSucceeded, ActionItemFailed, true, PowerStatusOn, 0x0A000002, L"old",
         false},
        {"the status item was cancelled", ActionItemCancelled, ActionItemSucceeded, true, PowerStatusUnknown,
         0x0A000001, L"new", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHost host = stored;
        status.State = c.statusState;
        asset.State = c.assetState;
        EXPECT_EQ(c.assetsTaken, MergeRefreshedHost(host, &status, c.withAsset ? &asset : nullptr));
        EXPECT_EQ(c.power, host.PowerStatus);
        EXPECT_EQ(c.address, host.IPAddress);
        EXPECT_EQ(c.cpu, host.AssetInfo.Properties[L"CPU"]);
        EXPECT_EQ(L"kept", host.AssetInfo.Properties[L"Memo"]);
        EXPECT_EQ(L"renamed meanwhile", host.DisplayName);
    }
}

namespace {

// Answers the dialogs that open inside a command by their template.
class AnswerDialogs {
public:
    AnswerDialogs()
    {
        CDialog::SetInitHook([this](CDialog& dialog) {
            opened.push_back(dialog.m_templateId);
            if (dialog.m_templateId == IDD_ERROR_MESSAGE) {
                errors.push_back(DialogDriver::ItemText(dialog.m_hWnd, IDC_ERROR_MESSAGE));
                errorDetails.push_back(DialogDriver::ItemText(dialog.m_hWnd, IDC_ERROR_DETAILS));
                dialog.EndDialog(IDOK);
                return;
            }
            auto found = answers.find(dialog.m_templateId);
            if (found != answers.end()) found->second(dialog);
        });
    }
    ~AnswerDialogs() { CDialog::SetInitHook({}); }

    std::map<UINT, std::function<void(CDialog&)>> answers;
    std::vector<UINT> opened;
    std::vector<std::wstring> errors;
    std::vector<std::wstring> errorDetails;
};

std::wstring KitOptions(const std::map<std::wstring, std::wstring>& pairs)
{
    CGavelinParams params;
    for (const auto& [name, value] : pairs) params.AddParam(name.c_str(), value.c_str());
    return params.Render();
}

}  // namespace

TEST_F(RemoteCommandsTest, MessageAndProgramReachEverySelectedHostWithTheirParameters)
{
    std::vector<CHost> hosts = {KitHost(L"host-a", 0x7F000001), KitHost(L"host-b", 0x7F000001),
                                KitHost(L"host-c", 0x7F000001)};
    AddHosts(hosts);
    CreateView();
    m_view->Refresh();
    // Without a selection the commands are grey.
    for (UINT id : {ID_SEND_MESSAGE, ID_RUN_PROGRAM, ID_HOST_REFRESH_INFO, ID_HOST_UPDATE_ASSET}) {
        RecordingCmdUI probe(id);
        ASSERT_TRUE(m_view->OnUpdateCommandUI(probe)) << id;
        EXPECT_EQ(0, probe.enabled) << id;
    }
    std::vector<std::wstring> names = ColumnTexts(0);
    SelectRows({0, 2});
    AnswerDialogs dialogs;

    // A cancelled message sends nothing.
    dialogs.answers[IDD_SEND_MESSAGE] = [](CDialog& dialog) { DialogDriver::Click(dialog.m_hWnd, IDCANCEL); };
    int before = m_site.managersCreated;
    ASSERT_TRUE(m_frame.RouteCommand(ID_SEND_MESSAGE));
    EXPECT_EQ(before, m_site.managersCreated);

    dialogs.answers[IDD_SEND_MESSAGE] = [](CDialog& dialog) {
        DialogDriver::TypeInto(dialog.m_hWnd, IDC_MESSAGE_TEXT, L"会議は 15:00 から & 3F で");
        DialogDriver::Click(dialog.m_hWnd, IDOK);
    };
    {
        CTestPluginLog log(m_scratch.Path(L"message.log"));
        ASSERT_TRUE(m_frame.RouteCommand(ID_SEND_MESSAGE));
        std::vector<TestPluginEvent> calls = log.Events(L"call", L"GVMSendMessageW");
        ASSERT_EQ(2u, calls.size());
        std::vector<std::wstring> called;
        for (const TestPluginEvent& call : calls) {
            called.push_back(call.Get(L"HOSTNAME"));
            CGavelinParams input;
            ASSERT_TRUE(input.Parse(call.Get(L"INPUT").c_str()));
            EXPECT_EQ(L"会議は 15:00 から & 3F で", input.GetParam(L"MESSAGE"));
            const std::wstring caption = input.GetParam(L"CAPTION");
            wchar_t user[257] = {};
            DWORD size = 256;
            GetUserNameW(user, &size);
            EXPECT_EQ(0u, caption.find(std::wstring(user) + L" からのメッセージ ")) << caption;
            EXPECT_EQ(std::wstring::npos, caption.find(L"%")) << caption;
        }
        std::sort(called.begin(), called.end());
        std::vector<std::wstring> expected = {names[0], names[2]};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, called);
    }

    dialogs.answers[IDD_CREATE_PROCESS] = [](CDialog& dialog) {
        DialogDriver::TypeInto(dialog.m_hWnd, IDC_COMMAND_LINE, L"  notepad.exe \"C:\\メモ.txt\"  ");
        DialogDriver::Click(dialog.m_hWnd, IDOK);
    };
    {
        CTestPluginLog log(m_scratch.Path(L"program.log"));
        ASSERT_TRUE(m_frame.RouteCommand(ID_RUN_PROGRAM));
        std::vector<TestPluginEvent> calls = log.Events(L"call", L"GVMCreateProcessW");
        ASSERT_EQ(2u, calls.size());
        for (const TestPluginEvent& call : calls) {
            CGavelinParams input;
            ASSERT_TRUE(input.Parse(call.Get(L"INPUT").c_str()));
            EXPECT_EQ(L"notepad.exe \"C:\\メモ.txt\"", input.GetParam(L"CMDLINE"));
        }
    }
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(RemoteCommandsTest, AnExternalProgramStartsOnceForASingleHostWithItsValuesAndRefusesUnsafeNames)
{
    GUID controllerId = GUID_NULL;
    GuidFromString(kKitControllerId, &controllerId);
    ASSERT_NE(nullptr, s_plugins->ControllerManager.Lookup(controllerId)) << "kit controller beside the test";

    CExternalProgram marker;
    marker.Title = L"marker";
    std::wstring folder;
    ASSERT_EQ(S_OK, GetModuleFolder(nullptr, folder));
    marker.ProgramPath = L"\"" + folder + L"\\marker.exe\" <HOSTNAME> <IPADDRESS> \"<VMC{Name}>\"";
    marker.WorkingDirectory = m_scratch.Path();
    ASSERT_EQ(S_OK, m_store->AddExternalProgram(marker));
    CExternalProgramOrder placed;
    placed.ExternalProgramId = marker.ExternalProgramId;

    std::vector<CHost> hosts = {KitHost(L"a&b", 0x0A000001), KitHost(L"pc-01", 0x0A000009),
                                KitHost(L"pc-02", 0x0A00000A)};
    for (CHost& host : hosts) host.ExternalProgramOrders = {placed};
    hosts[1].VirtualMachineControllerId = controllerId;
    hosts[1].VirtualMachineControllerOption = KitOptions({{L"Name", L"仮想 マシン"}});
    AddHosts(hosts);
    CreateView();
    m_view->Refresh();
    std::vector<std::wstring> names = ColumnTexts(0);
    auto rowOf = [&](const wchar_t* name) {
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    };
    const std::wstring markerFile = m_scratch.Path(L"marker.txt");
    SetEnvironmentVariableW(L"GAVELIN_MARKER_FILE", markerFile.c_str());
    AnswerDialogs dialogs;

    // "a&b" would run a second command: refused with the launcher's message, and nothing starts.
    SelectRows({rowOf(L"a&b")});
    ASSERT_TRUE(m_frame.RouteCommand(ID_EXTERNAL_PROGRAM_FIRST));
    ASSERT_EQ(1u, dialogs.errors.size());
    EXPECT_EQ(L"外部プログラムの起動に失敗しました。", dialogs.errors[0]);
    EXPECT_NE(std::wstring::npos, dialogs.errorDetails[0].find(L"0x80070057")) << dialogs.errorDetails[0];

    // Several rows, or a program index the host does not have: nothing at all.
    SelectRows({rowOf(L"pc-01"), rowOf(L"pc-02")});
    ASSERT_TRUE(m_frame.RouteCommand(ID_EXTERNAL_PROGRAM_FIRST));
    SelectRows({rowOf(L"pc-01")});
    ASSERT_TRUE(m_frame.RouteCommand(ID_EXTERNAL_PROGRAM_FIRST + 1));
    EXPECT_EQ(1u, dialogs.errors.size());

    // The single host's own values, its controller's value, in its working folder.
    ASSERT_TRUE(m_frame.RouteCommand(ID_EXTERNAL_PROGRAM_FIRST));
    EXPECT_EQ(1u, dialogs.errors.size());
    ASSERT_TRUE(PumpUntil([&] { return ReadFile(markerFile).find('\n') != std::string::npos; }));
    const std::wstring line = Utf16(ReadFile(markerFile));
    EXPECT_NE(std::wstring::npos, line.find(L"marker.exe\" pc-01 10.0.0.9 \"仮想 マシン\"\t")) << line;
    EXPECT_NE(std::wstring::npos, line.find(L"\t" + m_scratch.Path() + L"\n")) << line;
    EXPECT_EQ(1, std::count(line.begin(), line.end(), L'\n')) << line;
}

TEST_F(RemoteCommandsTest, RefreshHostInformationWritesEachHostsStatusAndAssetsOnce)
{
    const std::wstring assets = LR"({"OSName":"Windows 11 Pro","CPU":"8 cores"})";
    std::vector<CHost> hosts = {KitHost(L"status-only", 0x7F000001),
                                KitHost(L"with-assets", 0x7F000001, KitOptions({{L"OUTPUT", assets}})),
                                KitHost(L"unreachable", 0x7F000001, KitOptions({{L"RESULT", L"0x80004005"}}))};
    for (CHost& host : hosts) {
        host.PowerCheckMethod = 2;   // the power module's no-op
        host.PowerStatus = PowerStatusUnknown;
    }
    hosts[1].UpdateAssetByModule = 1;
    hosts[1].AssetInfo.Properties[L"Memo"] = L"手で書いた値";
    // Checked by ping, without a module: its asset update fails and writes nothing, its check writes its state.
    CHost byPing;
    byPing.DisplayName = byPing.HostName = L"by-ping";
    byPing.IPAddress = 0x7F000001;
    byPing.PowerCheckMethod = PowerCheckPing;
    byPing.UpdateAssetByModule = 1;
    hosts.push_back(byPing);
    AddHosts(hosts);
    CreateView();
    m_view->Refresh();
    SelectRows({0, 1, 2, 3});
    AnswerDialogs dialogs;
    CTestPluginLog log(m_scratch.Path(L"refresh.log"));
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_REFRESH_INFO));
    // The window answers while the run goes on; a second refresh waits for the first one.
    RecordingCmdUI again(ID_HOST_REFRESH_INFO);
    ASSERT_TRUE(m_view->OnUpdateCommandUI(again));
    EXPECT_EQ(m_view->IsRefreshingHostInfo() ? 0 : 1, again.enabled);
    ASSERT_TRUE(PumpUntil([&] { return !m_view->IsRefreshingHostInfo(); }));
    EXPECT_TRUE(dialogs.opened.empty());   // no progress dialog, no error
    EXPECT_EQ(3u, log.Events(L"call", L"GVMNoopW").size());
    EXPECT_EQ(1u, log.Events(L"call", L"GVMGetPropertyW").size());

    std::vector<CHost> stored;
    ASSERT_EQ(S_OK, m_store->GetHostsByIds({hosts[0].HostId, hosts[1].HostId, hosts[2].HostId, hosts[3].HostId},
                                           stored));
    EXPECT_EQ(static_cast<DWORD>(PowerStatusOn), stored[0].PowerStatus);
    // The asset item carried the state from before the run; the status item's state is what stays.
    EXPECT_EQ(static_cast<DWORD>(PowerStatusOn), stored[1].PowerStatus);
    EXPECT_EQ(L"Windows 11 Pro", stored[1].AssetInfo.Properties[L"OSName"]);
    EXPECT_EQ(L"手で書いた値", stored[1].AssetInfo.Properties[L"Memo"]);
    EXPECT_EQ(static_cast<DWORD>(PowerStatusOff), stored[2].PowerStatus);
    // On as root, off where the ping may not be sent: either way no longer unknown.
    EXPECT_NE(static_cast<DWORD>(PowerStatusUnknown), stored[3].PowerStatus);
    EXPECT_TRUE(stored[3].AssetInfo.Properties.empty());
    // The rows show the new states.
    std::vector<std::wstring> states = ColumnTexts(5);
    EXPECT_EQ(4, std::count(states.begin(), states.end(), L"オン") + std::count(states.begin(), states.end(), L"オフ"));
}

// The run writes what its checks found out and nothing it only read: an address the user edits while the hosts are
// asked stays, while the address a DHCP client's check resolved is written.
TEST_F(RemoteCommandsTest, RefreshHostInformationKeepsAnAddressEditedWhileItRuns)
{
    std::vector<CHost> hosts = {KitHost(L"edited", 0x7F000001),
                                KitHost(L"edited-with-assets", 0x7F000001,
                                        KitOptions({{L"OUTPUT", LR"({"OSName":"Windows 11 Pro"})"}})),
                                KitHost(L"dhcp", 0x7F000001)};
    for (CHost& host : hosts) {
        host.PowerCheckMethod = 2;   // the power module's no-op
        host.PowerStatus = PowerStatusUnknown;
        host.BroadcastAddress = 0x7F0000FF;
    }
    hosts[1].UpdateAssetByModule = 1;
    hosts[2].DHCPClient = 1;
    hosts[2].HostName = L"127.0.0.9";
    AddHosts(hosts);
    CreateView();
    m_view->Refresh();
    SelectRows({0, 1, 2});
    AnswerDialogs dialogs;
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_REFRESH_INFO));
    ASSERT_TRUE(m_view->IsRefreshingHostInfo());
    // The results are written on this thread once the run has ended: this edit comes before them.
    std::vector<CHost> edited;
    ASSERT_EQ(S_OK, m_store->GetHostsByIds({hosts[0].HostId, hosts[1].HostId}, edited));
    for (CHost& host : edited) {
        host.IPAddress = 0x7F000005;
        host.BroadcastAddress = 0x7F000007;
    }
    ASSERT_EQ(S_OK, m_store->UpdateHosts(edited));
    ASSERT_TRUE(PumpUntil([&] { return !m_view->IsRefreshingHostInfo(); }));
    EXPECT_TRUE(dialogs.opened.empty());

    std::vector<CHost> stored;
    ASSERT_EQ(S_OK, m_store->GetHostsByIds({hosts[0].HostId, hosts[1].HostId, hosts[2].HostId}, stored));
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0x7F000005u, stored[i].IPAddress);
        EXPECT_EQ(0x7F000007u, stored[i].BroadcastAddress);
        EXPECT_EQ(static_cast<DWORD>(PowerStatusOn), stored[i].PowerStatus);
    }
    EXPECT_EQ(L"Windows 11 Pro", stored[1].AssetInfo.Properties[L"OSName"]);
    EXPECT_EQ(0x7F000009u, stored[2].IPAddress);
    EXPECT_EQ(0x7F0000FFu, stored[2].BroadcastAddress);
    EXPECT_EQ(static_cast<DWORD>(PowerStatusOn), stored[2].PowerStatus);
}

// Grouped by an asset item, the refreshed rows stay in the groups of the values the store holds: the hosts whose
// status alone was written keep theirs, the host whose asset values came back moves to its new value.
TEST_F(RemoteCommandsTest, RefreshHostInformationKeepsTheRowsInTheGroupsOfTheirStoredAssetValues)
{
    std::vector<CHost> hosts = {KitHost(L"status-only", 0x7F000001),
                                KitHost(L"with-assets", 0x7F000001,
                                        KitOptions({{L"OUTPUT", LR"({"OSName":"Windows 11 Pro"})"}})),
                                KitHost(L"no-value", 0x7F000001)};
    for (CHost& host : hosts) {
        host.PowerCheckMethod = 2;   // the power module's no-op
        host.PowerStatus = PowerStatusUnknown;
    }
    hosts[0].AssetInfo.Properties[L"OSName"] = L"Windows 10";
    hosts[1].AssetInfo.Properties[L"OSName"] = L"Windows 8";
    hosts[1].UpdateAssetByModule = 1;
    AddHosts(hosts);
    GroupByAssetItem(L"OSName");
    CreateView();
    m_view->Refresh();
    auto headers = [&] {
        std::map<std::wstring, std::wstring> byName;
        const std::vector<std::wstring> names = ColumnTexts(0);
        for (int row = 0; row < static_cast<int>(names.size()); ++row) {
            GUID id = GUID_NULL;
            int group = -1;
            if (m_view->GetRowHost(row, id, group)) byName[names[row]] = m_view->GetGroups().GetHeader(group);
        }
        return byName;
    };
    EXPECT_EQ((std::map<std::wstring, std::wstring>{
                  {L"status-only", L"Windows 10"}, {L"with-assets", L"Windows 8"}, {L"no-value", L"(設定値なし)"}}),
              headers());

    SelectRows({0, 1, 2});
    AnswerDialogs dialogs;
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_REFRESH_INFO));
    ASSERT_TRUE(PumpUntil([&] { return !m_view->IsRefreshingHostInfo(); }));
    EXPECT_TRUE(dialogs.opened.empty());
    EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"status-only", L"Windows 10"},
                                                    {L"with-assets", L"Windows 11 Pro"},
                                                    {L"no-value", L"(設定値なし)"}}),
              headers());
    // The new states show, and the store still holds the values the rows are grouped by.
    std::vector<std::wstring> states = ColumnTexts(5);
    EXPECT_EQ(3, std::count(states.begin(), states.end(), L"オン"));
    std::vector<CHost> stored;
    ASSERT_EQ(S_OK, m_store->GetHostsByIds({hosts[0].HostId, hosts[1].HostId}, stored));
    EXPECT_EQ(L"Windows 10", stored[0].AssetInfo.Properties[L"OSName"]);
    EXPECT_EQ(L"Windows 11 Pro", stored[1].AssetInfo.Properties[L"OSName"]);
}

// Hosts whose asset values came back are deleted while refresh host information runs, one by the user (Delete stays
// enabled), one by another program: the read of the rows' hosts passes over them, as the write does. No failure is
// shown, every other row shows what was written, and the hosts of the second slice of writes are written too. (The
// read used to fail: box 13034 for writes that had succeeded, the other rows unchanged, the later slices never
// written.)
TEST_F(RemoteCommandsTest, RefreshHostInformationPassesOverHostsDeletedWhileItRuns)
{
    const int kHosts = 260;   // more than a slice of writes
    std::vector<CHost> hosts;
    for (int i = 0; i < kHosts; ++i) {
        CHost host = KitHost(L"pc-" + std::to_wstring(i), 0x7F000001,
                             KitOptions({{L"OUTPUT", LR"({"OSName":"Windows 11 Pro"})"}}));
        host.PowerCheckMethod = PowerCheckNone;   // no plug-in call: the check writes "unknown"
        host.PowerStatus = PowerStatusOn;
        host.AssetInfo.Properties[L"OSName"] = L"Windows 8";
        hosts.push_back(host);
    }
    std::vector<HRESULT> added;
    ASSERT_EQ(S_OK, m_store->AddHosts(hosts, added));
    ASSERT_EQ(std::vector<HRESULT>(kHosts, S_OK), added);
    // The run writes its hosts in the order of their ids: the deleted hosts and one that keeps its asset values in
    // the first slice, the last host in the second.
    std::sort(hosts.begin(), hosts.end(),
              [](const CHost& a, const CHost& b) { return GuidLess()(a.HostId, b.HostId); });
    const CHost& deletedByAnother = hosts[0];
    const CHost& deletedByTheUser = hosts[1];
    const CHost& keptWithAssets = hosts[2];
    const CHost& inTheLastSlice = hosts[kHosts - 1];
    std::vector<CHost> withAssets = {hosts[0], hosts[1], hosts[2]};
    for (CHost& host : withAssets) host.UpdateAssetByModule = 1;
    ASSERT_EQ(S_OK, m_store->UpdateHosts(withAssets));
    GroupByAssetItem(L"OSName");
    CreateView();
    m_view->Refresh();
    std::vector<int> all(kHosts);
    std::iota(all.begin(), all.end(), 0);
    SelectRows(all);
    AnswerDialogs dialogs;
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_REFRESH_INFO));
    ASSERT_TRUE(m_view->IsRefreshingHostInfo());
    // The results are written on this thread once the run has ended: both deletes come before them.
    CGavelinRegistryDB another(kStoreVersion2015);
    ASSERT_EQ(S_OK, another.DeleteHosts({deletedByAnother.HostId}));
    SelectRows({RowOfHost(deletedByTheUser.HostId)});
    {
        DialogDriver::MessageBoxRecorder yes(IDYES);
        ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_DELETE));
    }
    ASSERT_EQ(static_cast<size_t>(kHosts - 1), ColumnTexts(0).size());
    ASSERT_TRUE(m_view->IsRefreshingHostInfo());
    ASSERT_TRUE(PumpUntil([&] { return !m_view->IsRefreshingHostInfo(); }, 60000));
    EXPECT_EQ(std::vector<std::wstring>(), dialogs.errors);

    std::vector<CHost> stored;
    ASSERT_EQ(S_OK, m_store->GetHosts(stored));
    ASSERT_EQ(static_cast<size_t>(kHosts - 2), stored.size());
    for (const CHost& host : stored) {
        SCOPED_TRACE(testing::PrintToString(host.DisplayName));
        EXPECT_EQ(static_cast<DWORD>(PowerStatusUnknown), host.PowerStatus);
        const bool answered = GuidEquals(host.HostId, keptWithAssets.HostId);
        EXPECT_EQ(answered ? L"Windows 11 Pro" : L"Windows 8", host.AssetInfo.GetProperty(L"OSName"));
    }
    // Each listed row shows its host as written; only the row of the host another program deleted is as it was.
    const std::vector<std::wstring> states = ColumnTexts(HostColumnPowerStatus);
    for (const CHost& host : hosts) {
        SCOPED_TRACE(testing::PrintToString(host.DisplayName));
        if (GuidEquals(host.HostId, deletedByTheUser.HostId)) {
            EXPECT_EQ(-1, RowOfHost(host.HostId));
            continue;
        }
        const bool gone = GuidEquals(host.HostId, deletedByAnother.HostId);
        EXPECT_EQ(gone ? L"オン" : L"不明", states[RowOfHost(host.HostId)]);
        const bool answered = GuidEquals(host.HostId, keptWithAssets.HostId);
        EXPECT_EQ(answered ? L"Windows 11 Pro" : L"Windows 8", GroupOfHost(host.HostId));
    }
    EXPECT_EQ(L"不明", states[RowOfHost(inTheLastSlice.HostId)]);
}

TEST_F(RemoteCommandsTest, UpdateAssetInformationWritesOnlyTheAssetsIntoTheHostsAsTheyAreNow)
{
    const std::wstring assets = LR"({"OSName":"Windows Server 2022"})";
    std::vector<CHost> hosts = {KitHost(L"server", 0x7F000001, KitOptions({{L"OUTPUT", assets}})),
                                KitHost(L"fails", 0x7F000001, KitOptions({{L"RESULT", L"0x80004005"}}))};
    AddHosts(hosts);
    CreateView();
    m_view->Refresh();
    SelectRows({0, 1});
    AnswerDialogs dialogs;
    // While the progress dialog is open another writer renames the host and sets its state.
    dialogs.answers[IDD_ACTION] = [&](CDialog&) {
        std::vector<CHost> current;
        ASSERT_EQ(S_OK, m_store->GetHostsByIds({hosts[0].HostId}, current));
        current[0].DisplayName = L"renamed meanwhile";
        current[0].PowerStatus = PowerStatusOn;
        ASSERT_EQ(S_OK, m_store->UpdateHosts(current));
    };
    // The failed host keeps the progress dialog open with its result: it is closed as the user would.
    dialogs.answers[IDD_ACTION] = [&, rename = dialogs.answers[IDD_ACTION]](CDialog& dialog) {
        rename(dialog);
        HWND window = dialog.m_hWnd;
        dialog.After(50, [window] { PostMessageW(window, WM_COMMAND, IDC_ACTION_CANCEL, 0); });
    };
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_UPDATE_ASSET));
    std::vector<CHost> stored;
    ASSERT_EQ(S_OK, m_store->GetHostsByIds({hosts[0].HostId, hosts[1].HostId}, stored));
    EXPECT_EQ(L"Windows Server 2022", stored[0].AssetInfo.Properties[L"OSName"]);
    EXPECT_EQ(L"renamed meanwhile", stored[0].DisplayName);
    EXPECT_EQ(static_cast<DWORD>(PowerStatusOn), stored[0].PowerStatus);
    EXPECT_TRUE(stored[1].AssetInfo.Properties.empty());
    EXPECT_TRUE(dialogs.errors.empty());
}
