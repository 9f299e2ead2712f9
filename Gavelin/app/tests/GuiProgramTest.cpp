// The real Gavelin.exe, started and driven from this process. The program and this test share the prefix's own
// HKEY_CURRENT_USER, so each case starts from an empty product key and removes it again.
#include <winsock2.h>

#include "app/AppRules.h"
#include "config/AppConfig.h"
#include "model/Folder.h"
#include "model/Host.h"
#include "model/Network.h"
#include "model/RecordFields.h"
#include "res/Resource.h"
#include "res/WindowMessages.h"
#include "store/GavelinRegistryDB.h"
#include "base/ScopedComInit.h"
#include "base/ScopedSocket.h"
#include "config/MagicPacketSenderSetting.h"
#include "engine/ActionItem.h"
#include "engine/ActionManagerFileLogReader.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"
#include "support/IcmpHere.h"
#include "support/LoopbackPeer.h"
#include "dialogs/GroupingItemSelectDlg.h"
#include "views/HostListRules.h"
#include "xml/AssetMasterDBLoader.h"
#include "support/ClipboardHolder.h"
#include "support/TestHttpServer.h"
#include "support/TestPaths.h"
#include "testing/DialogDriver.h"
#include "testing/GuiDriver.h"
#include "testing/ProgramFixture.h"
#include "TestData.h"

#include "fakebrowser/FakeWebBrowser.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>

#include <gtest/gtest.h>

namespace {


// The web browser's class in this prefix, and the class of the tests' fake browser server that it can be treated as.
constexpr wchar_t kBrowserClassKey[] = L"Software\\Classes\\CLSID\\{8856F961-340A-11D0-A96B-00C04FD705A2}\\TreatAs";
constexpr wchar_t kFakeBrowserClassKey[] = L"Software\\Classes\\CLSID\\{6D1C3B2A-9E47-4F0B-8C35-1A2B3C4D5E6F}";

void RemoveFakeBrowser()
{
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kBrowserClassKey);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kFakeBrowserClassKey);
}

// While it lives, every program of this prefix that creates the web browser control gets the tests' fake
// (FakeWebBrowser.dll): this platform's control shows no document. The browser's own registration stays untouched;
// the programs are told to treat its class as the fake's. Only the serial program tests use it, and every one of them
// removes it first, should an earlier run have been stopped before it could.
class FakeBrowserInPrefix {
public:
    FakeBrowserInPrefix()
    {
        const std::wstring server = BuildPath(L"Gavelin/ui/tests/FakeWebBrowser.dll");
        const std::wstring model = L"Apartment";
        const std::wstring fakeClass = L"{6D1C3B2A-9E47-4F0B-8C35-1A2B3C4D5E6F}";
        m_ok = SetValue(std::wstring(kFakeBrowserClassKey) + L"\\InprocServer32", nullptr, server) &&
               SetValue(std::wstring(kFakeBrowserClassKey) + L"\\InprocServer32", L"ThreadingModel", model) &&
               SetValue(kBrowserClassKey, nullptr, fakeClass);
    }
    ~FakeBrowserInPrefix() { RemoveFakeBrowser(); }
    FakeBrowserInPrefix(const FakeBrowserInPrefix&) = delete;
    FakeBrowserInPrefix& operator=(const FakeBrowserInPrefix&) = delete;

    bool IsRegistered() const { return m_ok; }

private:
    static bool SetValue(const std::wstring& path, const wchar_t* name, const std::wstring& value)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS) {
            return false;
        }
        const LONG result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        return result == ERROR_SUCCESS;
    }

    bool m_ok = false;
};

struct ClassSearch {
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK FindByClass(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<ClassSearch*>(context);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (wcscmp(name, search->className) != 0) return TRUE;
    search->found = window;
    return FALSE;
}

HWND FindDescendantOfClass(HWND parent, const wchar_t* className)
{
    ClassSearch search = {className, nullptr};
    EnumChildWindows(parent, FindByClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

class GuiProgram : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        RemoveFakeBrowser();
    }

    static HRESULT Groups(CGavelinData& data) { return LoadTestGroups(data, 26); }

    // A host listed and stored under one name.
    static CHost NamedHost(const wchar_t* name, DWORD address, DWORD powerCheck)
    {
        CHost host;
        host.DisplayName = host.HostName = name;
        host.IPAddress = address;
        host.PowerCheckMethod = powerCheck;
        return host;
    }

    // A new store holding these hosts, for the program to find at its start.
    static HRESULT StoreHosts(const std::vector<CHost>& hosts)
    {
        CGavelinRegistryDB store(kStoreVersion2015, Groups);
        HRESULT hr = store.Initialize();
        if (FAILED(hr)) return hr;
        for (CHost host : hosts) {
            hr = store.AddHost(host);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }
};

}  // namespace

TEST_F(GuiProgram, ShowsThePreparedStoreAndSavesPlacementAndBarsAtExit)
{
    {
        CGavelinRegistryDB store(kStoreVersion2015, Groups);
        ASSERT_EQ(S_OK, store.Initialize());
        CFolder tokyo, floor, osaka;
        tokyo.FolderName = L"東京";
        ASSERT_EQ(S_OK, store.AddFolder(tokyo));
        floor.FolderName = L"3F";
        floor.ParentFolderId = tokyo.FolderId;
        ASSERT_EQ(S_OK, store.AddFolder(floor));
        osaka.FolderName = L"大阪";
        ASSERT_EQ(S_OK, store.AddFolder(osaka));
        CNetwork network;
        network.NetworkName = L"LAN";
        network.Comment = L"本社";
        ASSERT_EQ(S_OK, store.AddNetwork(network));
    }
    CAppConfig settings;
    settings.SaveWindowPosition = 1;
    settings.WindowPosX = 40;
    settings.WindowPosY = 30;
    settings.WindowWidth = 700;
    settings.WindowHeight = 500;
    settings.ShowStatusBar = 0;
    ASSERT_EQ(S_OK, settings.SaveToRegistry());

    GuiDriver::Program program;
    HWND main = Start(program);
    ASSERT_NE(nullptr, main);
    EXPECT_TRUE(IsWindowVisible(main));
    RECT window = {};
    GetWindowRect(main, &window);
    EXPECT_EQ((RECT{40, 30, 740, 530}).left, window.left);
    EXPECT_EQ(30, window.top);
    EXPECT_EQ(700, window.right - window.left);
    EXPECT_EQ(500, window.bottom - window.top);
    EXPECT_FALSE(IsWindowVisible(GuiDriver::FindControl(main, IDW_STATUS_BAR)));

    HWND tree = GuiDriver::FindControl(main, IDW_FOLDER_TREE);
    ASSERT_NE(nullptr, tree);
    std::vector<std::pair<int, std::wstring>> expected = {
        {0, L"Gavelin"}, {1, L"すべてのホスト"}, {1, L"フォルダ"}, {2, L"大阪"}, {2, L"東京"}, {3, L"3F"},
        {1, L"ネットワーク"}, {2, L"LAN (本社)"}, {1, L"グループ"}};
    for (int i = 0; i < 26; ++i) expected.emplace_back(2, std::wstring(L"グループ") + static_cast<wchar_t>(L'A' + i));
    expected[expected.size() - 25].second += L" (営業部)";
    expected.emplace_back(1, L"ログ");
    expected.emplace_back(2, L"アクションログ");
    // The store answers folders in its own order; compare as the store gives them.
    std::vector<std::pair<int, std::wstring>> tokyoFirst = expected;
    std::swap(tokyoFirst[3], tokyoFirst[4]);
    std::swap(tokyoFirst[4], tokyoFirst[5]);
    std::vector<std::pair<int, std::wstring>> shown;
    for (const auto& node : GuiDriver::ReadTree(tree)) shown.emplace_back(node.depth, node.text);
    EXPECT_TRUE(shown == expected || shown == tokyoFirst) << shown.size();

    // The user moves the window; the restored rectangle is saved at exit, with the bars' visibility.
    MoveWindow(main, 60, 50, 640, 420, TRUE);
    EXPECT_EQ(0u, Exit(program, main));
    CAppConfig saved;
    ASSERT_EQ(S_OK, saved.LoadFromRegistry());
    EXPECT_EQ(60, saved.WindowPosX);
    EXPECT_EQ(50, saved.WindowPosY);
    EXPECT_EQ(640u, saved.WindowWidth);
    EXPECT_EQ(420u, saved.WindowHeight);
    EXPECT_EQ(1u, saved.ShowToolbar);
    EXPECT_EQ(0u, saved.ShowStatusBar);
    EXPECT_EQ(1u, saved.ShowFolderBar);
}

TEST_F(GuiProgram, ASecondStartActivatesTheFirstAndEnds)
{
    GuiDriver::Program first;
    HWND main = Start(first);
    ASSERT_NE(nullptr, main);
    ShowWindow(main, SW_HIDE);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(main); }));

    GuiDriver::Program second;
    ASSERT_EQ(S_OK, second.Start(BinPath(L"Gavelin.exe"), L""));
    DWORD code = 99;
    ASSERT_TRUE(second.WaitForExit(kWait, code));
    EXPECT_EQ(0u, code);
    // The first instance's window came back.
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(main) != FALSE; }));
    EXPECT_EQ(0u, Exit(first, main));
}

TEST_F(GuiProgram, AutorunKeepsTheWindowHidden)
{
    // Resident: the window stays, hidden, after the start-up power-on.
    CAppConfig settings;
    settings.StayTasktray = 1;
    ASSERT_EQ(S_OK, settings.SaveToRegistry());
    GuiDriver::Program program;
    HWND main = Start(program, L"/autorun");
    ASSERT_NE(nullptr, main);
    EXPECT_FALSE(IsWindowVisible(main));
    EXPECT_EQ(0u, Exit(program, main));
}

TEST_F(GuiProgram, AutorunWithoutTheResidentOptionEndsAfterTheStartupPowerOn)
{
    GuiDriver::Program program;
    ASSERT_EQ(S_OK, program.Start(BinPath(L"Gavelin.exe"), L"/autorun"));
    DWORD code = 99;
    EXPECT_TRUE(program.WaitForExit(kWait, code));
    EXPECT_EQ(0u, code);
}

TEST_F(GuiProgram, BackgroundRunWritesEachHostsPowerStatusAndShowsProgress)
{
    // Where this user may send no ICMP, nothing answers a ping.
    const DWORD answered = IcmpRefusedHere() ? PowerStatusOff : PowerStatusOn;
    const struct {
        const wchar_t* name;
        DWORD address;
        DWORD check;
        DWORD expected;
    } hosts[] = {
        {L"answers-1", 0x7F000001, PowerCheckPing, answered},
        {L"answers-2", 0x7F000002, PowerCheckPing, answered},
        // A power check through a power module that is not there: the host counts as off.
        {L"silent-1", 0x7F000003, PowerCheckModule, PowerStatusOff},
        {L"silent-2", 0x7F000004, PowerCheckModule, PowerStatusOff},
    };
    std::vector<CHost> stored;
    for (const auto& h : hosts) {
        stored.push_back(NamedHost(h.name, h.address, h.check));
        stored.back().ModuleId = GUID{0xDEAD, 0, 0, {0}};
        stored.back().PowerStatus = PowerStatusUnknown;
    }
    ASSERT_EQ(S_OK, StoreHosts(stored));
    GuiDriver::Program program;
    HWND main = Start(program);
    ASSERT_NE(nullptr, main);
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_REFRESH_ALL_HOSTS));

    auto statuses = [] {
        CGavelinRegistryDB store(kStoreVersion2015, Groups);
        std::vector<CHost> read;
        store.GetHosts(read);
        std::map<std::wstring, DWORD> byName;
        for (const CHost& host : read) byName[host.DisplayName] = host.PowerStatus;
        return byName;
    };
    std::map<std::wstring, DWORD> expected;
    for (const auto& h : hosts) expected[h.name] = h.expected;
    EXPECT_TRUE(WaitFor([&] { return statuses() == expected; }));
    for (const auto& [name, status] : statuses()) EXPECT_EQ(expected[name], status) << name;

    // The progress control on the status bar took the run's item count as its range.
    HWND statusBar = GuiDriver::FindControl(main, IDW_STATUS_BAR);
    HWND progress = FindWindowExW(statusBar, nullptr, PROGRESS_CLASSW, nullptr);
    ASSERT_NE(nullptr, progress);
    EXPECT_EQ(4, static_cast<int>(SendMessageW(progress, PBM_GETRANGE, FALSE, 0)));
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(progress); }));
    EXPECT_EQ(0u, Exit(program, main));
}

TEST_F(GuiProgram, ResidentWindowClosesIntoTheTrayAndShowsTheTrayMenu)
{
    CAppConfig settings;
    settings.StayTasktray = 1;
    ASSERT_EQ(S_OK, settings.SaveToRegistry());
    GuiDriver::Program program;
    HWND main = Start(program);
    ASSERT_NE(nullptr, main);
    // The splash stays until the first background run has ended, which may be after the window first answers.
    const DWORD thread = GetWindowThreadProcessId(main, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        HWND splash = nullptr;
        while ((splash = FindWindowExW(nullptr, splash, L"GavelinSplash", nullptr))) {
            if (GetWindowThreadProcessId(splash, nullptr) == thread) return false;
        }
        return true;
    }));
    // The icon went in: no error box about it sits on the window.
    EXPECT_EQ(main, GetLastActivePopup(main));

    // Closing keeps the program running, hidden.
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(main); }));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(program.Process(), 0));

    // A right click on the icon opens the tray menu; a double click brings the window back.
    PostMessageW(main, WM_TRAY_NOTIFY, 100, WM_RBUTTONUP);
    EXPECT_TRUE(WaitFor([&] {
        HWND menu = FindWindowW(L"#32768", nullptr);
        return menu && IsWindowVisible(menu);
    }));
    SendMessageTimeoutW(main, WM_CANCELMODE, 0, 0, SMTO_ABORTIFHUNG, kWait, nullptr);
    PostMessageW(main, WM_TRAY_NOTIFY, 100, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(main) != FALSE; }));
    EXPECT_EQ(0u, Exit(program, main));
}

namespace {

BOOL CALLBACK FindActionDialogProc(HWND window, LPARAM found)
{
    if (!GetDlgItem(window, IDC_ACTION_STATUS) || !GetDlgItem(window, IDC_ACTION_RESULTS)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The progress dialog of the program that owns main: a window of its thread with the dialog's status line and list.
HWND FindActionDialog(HWND main)
{
    HWND found = nullptr;
    EnumThreadWindows(GetWindowThreadProcessId(main, nullptr), FindActionDialogProc, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::wstring WindowText(HWND window)
{
    wchar_t text[256] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied);
    return text;
}

}  // namespace

TEST_F(GuiProgram, ListsTheHostsAndRunsAGroupCommandInTheProgressDialog)
{
    std::vector<CHost> stored;
    for (const wchar_t* name : {L"pc-a1", L"pc-a2", L"pc-b1"}) {
        stored.push_back(NamedHost(name, 0x7F000001, PowerCheckNone));
        stored.back().GroupFlag = name[3] == L'a' ? 0x1 : 0x2;
    }
    ASSERT_EQ(S_OK, StoreHosts(stored));
    GuiDriver::Program program;
    HWND main = Start(program);
    ASSERT_NE(nullptr, main);
    // The start selects the all-hosts node and lists it.
    std::vector<std::wstring> names;
    HWND list = WaitForHostList(main, 3, names);
    ASSERT_NE(nullptr, list);
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::wstring>{L"pc-a1", L"pc-a2", L"pc-b1"}), names);

    // Group A switched off: these hosts have no power module, so both items fail and the dialog stays open with
    // the warning and each host's error. Nothing is switched off.
    PostMessageW(main, WM_COMMAND, ID_POWER_OFF_SELECTED + 1, 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        dialog = FindActionDialog(main);
        return dialog && WindowText(GetDlgItem(dialog, IDC_ACTION_STATUS)) == L"アクションを実行中にエラーが発生しました。";
    }));
    HWND results = GetDlgItem(dialog, IDC_ACTION_RESULTS);
    std::vector<std::vector<std::wstring>> rows = GuiDriver::ReadList(results, 6);
    ASSERT_EQ(2u, rows.size());
    for (const auto& row : rows) {
        EXPECT_EQ(L"電源オフ", row[0]);
        EXPECT_EQ(L"失敗", row[4]);
        EXPECT_NE(std::wstring::npos, row[5].find(L"(0x")) << row[5];
    }
    EXPECT_EQ(L"閉じる(&C)", WindowText(GetDlgItem(dialog, IDC_ACTION_CANCEL)));
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(GetDlgItem(dialog, IDC_ACTION_CANCEL), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_EQ(0u, Exit(program, main));
}

namespace {

// The HTTP forwarder's plug-in id and the forwarding page's path on the recorder.
constexpr GUID kWebHopSenderId = {0x9E5F6271, 0x3554, 0x4CEC, {0x8F, 0xFA, 0x2B, 0xF9, 0xE2, 0x0C, 0x4A, 0xA7}};
constexpr char kForwardingPath[] = "/wol";
constexpr DWORD kForwardedBroadcast = 0xC0A80AFF;  // 192.168.10.255, the sender entry's and the hosts' own

struct WakeHost {
    const wchar_t* name;
    DWORD address;
    BYTE lastMacByte;
    DWORD groups;
    const char* form;  // what the forwarder posts for it
};

constexpr WakeHost kWakeHosts[] = {
    {L"wake-1", 0xC0A80A0B, 0x01, 0x1, "IP=192.168.10.11&MAC=00-11-22-33-44-01"},
    {L"wake-2", 0xC0A80A0C, 0x02, 0x5, "IP=192.168.10.12&MAC=00-11-22-33-44-02"},
    {L"wake-3", 0xC0A80A0D, 0x03, 0x1, "IP=192.168.10.13&MAC=00-11-22-33-44-03"},
    // Listed but neither selected nor in group A: nothing may be posted for it.
    {L"stays-off", 0xC0A80A0E, 0x04, 0x2, "IP=192.168.10.14&MAC=00-11-22-33-44-04"},
};
constexpr size_t kSelectedHosts = 3;

struct ForwarderCase {
    const char* name;
    const wchar_t* failingHost;  // the host whose form the forwarder answers with 500; null: every form is taken
    UINT command;                // ID_POWER_ON_SELECTED with the three rows selected, or a group's id with none
};

class GuiProgramPowerOn : public GuiProgram, public ::testing::WithParamInterface<ForwarderCase> {};

}  // namespace

// Power on of three selected rows through the HTTP forwarder: the progress dialog runs while the forwarding page of
// the test's own recorder receives one form per selected host, and closes by itself when every post was taken; a
// post the page refuses keeps the dialog open with the warning and the forwarder's text in that host's row. The
// group A command reaches the same three hosts by their group, with no row selected.
TEST_P(GuiProgramPowerOn, PostsOneFormPerSelectedHostThroughTheHttpForwarder)
{
    const ForwarderCase& param = GetParam();
    std::string failingForm;
    for (const WakeHost& h : kWakeHosts) {
        if (param.failingHost && std::wstring(param.failingHost) == h.name) failingForm = h.form;
    }

    WinsockInit winsock;
    std::atomic<HWND> mainWindow{nullptr};
    std::atomic<HWND> dialogDuringRun{nullptr};
    std::atomic<int> postsWithoutDialog{0};
    CTestHttpServer recorder([&](const HttpExchange& request) {
        // The progress dialog exists before its run starts: each post must find it.
        HWND main = mainWindow.load();
        HWND dialog = main ? FindActionDialog(main) : nullptr;
        if (dialog) {
            dialogDuringRun = dialog;
        } else {
            ++postsWithoutDialog;
        }
        HttpReply reply;
        reply.Body = "sent";
        if (!failingForm.empty() && request.Body == failingForm) reply.Status = 500;
        return reply;
    });
    ASSERT_NE(0, recorder.Port());

    std::vector<CHost> stored;
    for (const WakeHost& h : kWakeHosts) {
        CHost host = NamedHost(h.name, h.address, PowerCheckNone);
        host.BroadcastAddress = kForwardedBroadcast;
        const BYTE mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, h.lastMacByte};
        std::copy(std::begin(mac), std::end(mac), host.MACAddress);
        host.PowerOnMethod = PowerOnWakeOnLan;
        host.GroupFlag = h.groups;
        stored.push_back(host);
    }
    ASSERT_EQ(S_OK, StoreHosts(stored));
    // The only sender entry: the forwarder for the hosts' broadcast address, posting to the recorder. No entry for
    // 0.0.0.0, so a wrong choice fails instead of broadcasting.
    CAppConfig settings;
    CMagicPacketSenderSetting forwarder;
    forwarder.SenderId = kWebHopSenderId;
    forwarder.BroadcastAddress = kForwardedBroadcast;
    forwarder.DisplayName = L"forwarder";
    forwarder.SenderOption = L"URL=http%3A%2F%2F127.0.0.1%3A" + std::to_wstring(recorder.Port()) + L"%2Fwol";
    settings.MagicPacketSenders.assign(1, forwarder);
    ASSERT_EQ(S_OK, settings.SaveToRegistry());

    GuiDriver::Program program;
    HWND main = Start(program);
    ASSERT_NE(nullptr, main);
    std::vector<std::wstring> names;
    HWND list = WaitForHostList(main, std::size(kWakeHosts), names);
    ASSERT_NE(nullptr, list);
    if (param.command == ID_POWER_ON_SELECTED) {
        std::vector<int> rows;
        for (size_t i = 0; i < kSelectedHosts; ++i) {
            auto found = std::find(names.begin(), names.end(), kWakeHosts[i].name);
            ASSERT_NE(names.end(), found) << i;
            rows.push_back(static_cast<int>(found - names.begin()));
        }
        ASSERT_TRUE(GuiDriver::SelectListRows(list, rows));
        ASSERT_EQ(kSelectedHosts, static_cast<size_t>(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0)));
    } else {
        ASSERT_EQ(0, SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
    }

    // As the menu would: the frame routes the command to the host list. Posted, since the dialog runs modally
    // inside its handler.
    mainWindow = main;
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(param.command, 0), 0);

    // One send may reach the page more than once: the forms are compared as a set.
    std::set<std::string> expected;
    for (size_t i = 0; i < kSelectedHosts; ++i) expected.insert(kWakeHosts[i].form);
    auto forms = [&] {
        std::set<std::string> seen;
        for (const HttpExchange& request : recorder.Requests()) seen.insert(request.Body);
        return seen;
    };
    EXPECT_TRUE(WaitFor([&] { return forms() == expected; }));
    EXPECT_EQ(expected, forms());
    for (const HttpExchange& request : recorder.Requests()) {
        EXPECT_EQ("POST", request.Method);
        EXPECT_EQ(kForwardingPath, request.Target);
    }
    EXPECT_EQ(0, postsWithoutDialog.load());
    HWND dialog = dialogDuringRun.load();
    ASSERT_NE(nullptr, dialog) << "no progress dialog while the forms were posted";

    if (!param.failingHost) {
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "the dialog stayed open after a clean run";
    } else {
        ASSERT_TRUE(WaitFor([&] {
            return WindowText(GetDlgItem(dialog, IDC_ACTION_STATUS)) == L"アクションを実行中にエラーが発生しました。";
        }));
        std::map<std::wstring, std::pair<std::wstring, std::wstring>> results;  // name: state, error
        for (const auto& row : GuiDriver::ReadList(GetDlgItem(dialog, IDC_ACTION_RESULTS), 6)) {
            EXPECT_EQ(L"電源オン", row[0]);
            results[row[1]] = {row[4], row[5]};
        }
        ASSERT_EQ(kSelectedHosts, results.size());
        for (size_t i = 0; i < kSelectedHosts; ++i) {
            const bool fails = std::wstring(param.failingHost) == kWakeHosts[i].name;
            const auto& [state, error] = results[kWakeHosts[i].name];
            EXPECT_EQ(fails ? L"失敗" : L"成功", state) << i;
            EXPECT_EQ(fails ? L"サーバ内部でエラーが発生しました。(HTTPステータス:500) (0xA0044F08)" : L"", error) << i;
        }
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(GetDlgItem(dialog, IDC_ACTION_CANCEL), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    }
    mainWindow = nullptr;
    EXPECT_EQ(0u, Exit(program, main));
}

INSTANTIATE_TEST_SUITE_P(Forwarder, GuiProgramPowerOn,
                         ::testing::Values(ForwarderCase{"EveryFormTaken", nullptr, ID_POWER_ON_SELECTED},
                                           ForwarderCase{"OneFormRefused", L"wake-2", ID_POWER_ON_SELECTED},
                                           ForwarderCase{"GroupA", nullptr, ID_POWER_ON_SELECTED + 1}),
                         [](const ::testing::TestParamInfo<ForwarderCase>& info) { return info.param.name; });

// The grouping item dialog, as a user opens it from the menu: it offers the asset items of the master file, OK waits
// for a choice, and the chosen item's key is what the host list groups by (saved with the other settings at exit).
TEST_F(GuiProgram, GroupsTheHostListByTheItemChosenInItsDialog)
{
    CAssetMasterDB master;
    {
        ScopedComInit com;
        ASSERT_EQ(S_OK, LoadAssetMasterDB(BinPath(L"AssetMasterDB.xml").c_str(), 1041, master));
    }
    const auto offered = CGroupingItemSelectDlg::ListItems(master);
    ASSERT_GE(offered.size(), 2u);
    std::vector<std::wstring> names;
    for (const auto& [name, key] : offered) names.push_back(name);

    GuiDriver::Program program;
    HWND main = Start(program);
    ASSERT_NE(nullptr, main);
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_GROUPING_BY_ITEM));
    GuiDriver::RemoteDialog dialog = GuiDriver::WaitForDialog(main, IDD_GROUPING_ITEM_SELECT);
    EXPECT_EQ(names, dialog.Items(IDC_GROUPING_ITEM));
    EXPECT_FALSE(dialog.IsEnabled(IDOK));
    dialog.Choose(IDC_GROUPING_ITEM, offered[1].first);
    EXPECT_TRUE(dialog.IsEnabled(IDOK));
    dialog.Click(IDOK);
    dialog.WaitClosed();

    EXPECT_EQ(0u, Exit(program, main));
    CAppConfig saved;
    ASSERT_EQ(S_OK, saved.LoadFromRegistry());
    EXPECT_EQ(kGroupingByAssetItem, saved.HostListViewGroupingGroupSortItem);
    EXPECT_EQ(offered[1].second, saved.HostListViewGroupingCustomSortKey);
}

// A program folder without the asset master file: the program shows its error box before any main window (so it is
// found among the program's own windows), with the message and, behind the details button, its number; OK ends the
// program.
TEST_F(GuiProgram, WithoutTheAssetMasterFileShowsTheErrorBoxAndEnds)
{
    ScratchFolder folder;
    for (const wchar_t* file : {L"Gavelin.exe", L"GavelinResource.dll"}) {
        ASSERT_TRUE(CopyFileW(BinPath(file).c_str(), folder.Path(file).c_str(), TRUE)) << GetLastError();
    }
    GuiDriver::Program program;
    ASSERT_EQ(S_OK, program.Start(folder.Path(L"Gavelin.exe"), L""));
    GuiDriver::RemoteDialog box = GuiDriver::WaitForDialog(program, IDD_ERROR_MESSAGE, kWait);
    EXPECT_EQ(L"Gavelin", box.Title());
    EXPECT_EQ(L"資産マスターデータベースの読み込みに失敗しました。", box.Text(IDC_ERROR_MESSAGE));
    EXPECT_EQ(0u, box.Text(IDC_ERROR_DETAILS).find(L"[MSG13039] 資産マスターデータベースの読み込みに失敗しました。"))
        << box.Text(IDC_ERROR_DETAILS);
    const std::wstring collapsed = box.Text(IDC_ERROR_DETAILS_BUTTON);
    EXPECT_NE(std::wstring::npos, collapsed.find(L">>")) << collapsed;
    box.Click(IDC_ERROR_DETAILS_BUTTON);
    EXPECT_NE(std::wstring::npos, box.Text(IDC_ERROR_DETAILS_BUTTON).find(L"<<"));
    box.Click(IDOK);
    DWORD code = 99;
    EXPECT_TRUE(program.WaitForExit(kWait, code));
    EXPECT_EQ(0u, code);
    EXPECT_EQ(nullptr, GuiDriver::FindWindowWithProperty(program.ProcessId(), GuiDriver::kMainWindowProperty));
}

TEST_F(GuiProgram, TheProductNodeShowsTheStartPage)
{
    GuiDriver::Program program;
    HWND main = Start(program);
    ASSERT_NE(nullptr, main);
    HWND tree = GuiDriver::FindControl(main, IDW_FOLDER_TREE);
    ASSERT_NE(nullptr, tree);
    // The window answers before its first listing, which it posts to itself, has built the tree again: a node
    // chosen meanwhile may be gone. The tree is read until it has the product's node over the others.
    ASSERT_TRUE(WaitFor([&] {
        try {
            const std::vector<GuiDriver::TreeNode> nodes = GuiDriver::ReadTree(tree);
            return nodes.size() > 1 && nodes[0].depth == 0 && nodes[0].text == L"Gavelin" && nodes[1].depth == 1;
        } catch (const GuiDriver::Failure&) {
            return false;
        }
    }));
    GuiDriver::SelectTreeNode(tree, {L"Gavelin"});
    // The visible view carries the first pane's id: the start page now. This platform's browser control shows no
    // document in it (no HTML engine here), so the view stays empty.
    EXPECT_TRUE(WaitFor([&] {
        HWND view = GuiDriver::FindControl(main, IDW_PANE_FIRST);
        return view && IsWindowVisible(view) && ClassOf(view) == L"GavelinHtmlView";
    }));
    GuiDriver::SelectTreeNode(tree, {L"Gavelin", L"すべてのホスト"});
    EXPECT_TRUE(WaitFor([&] { return ClassOf(GuiDriver::FindControl(main, IDW_PANE_FIRST)) != L"GavelinHtmlView"; }));
    EXPECT_EQ(0u, Exit(program, main));
}

TEST_F(GuiProgram, TheStartPagesLinksReachTheirCommandsThroughTheBrowser)
{
    FakeBrowserInPrefix fake;
    ASSERT_TRUE(fake.IsRegistered());
    CAppConfig settings;
    settings.ShowNews = 1;
    settings.NewsUrl = L"http://127.0.0.1:9/news.rdf";
    ASSERT_EQ(S_OK, settings.SaveToRegistry());

    GuiDriver::Program program;
    HWND main = Start(program);
    ASSERT_NE(nullptr, main);
    HWND tree = GuiDriver::FindControl(main, IDW_FOLDER_TREE);
    HWND status = GuiDriver::FindControl(main, IDW_STATUS_BAR);
    ASSERT_NE(nullptr, tree);
    GuiDriver::SelectTreeNode(tree, {L"Gavelin"});
    HWND view = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        view = GuiDriver::FindControl(main, IDW_PANE_FIRST);
        return view && IsWindowVisible(view) && ClassOf(view) == L"GavelinHtmlView";
    }));
    HWND browser = FindDescendantOfClass(view, kFakeBrowserWindowClass);
    ASSERT_NE(nullptr, browser);
    EXPECT_TRUE(IsWindowVisible(browser));

    // The page of the program's resources, silent, as a themed dialog; loaded, it was asked for the news.
    std::map<std::wstring, std::wstring> report;
    ASSERT_TRUE(WaitFor([&] {
        report = ReadFakeBrowserReport(browser);
        return report[L"loaded"] == L"1" && report[L"scriptcalls"] != L"0";
    }));
    EXPECT_EQ(L"res://gavelin.exe/WELCOME.HTML", report[L"location"]);
    EXPECT_EQ(L"1", report[L"silent"]);
    EXPECT_EQ(L"4024000D", report[L"hostinfo"]);
    EXPECT_EQ(L"getRss10(http://127.0.0.1:9/news.rdf,rssFeed)", report[L"script"]);

    // The mouse over a link shows its command's tip in the status bar, and nothing over any other.
    ASSERT_TRUE(SendFakeBrowserCommand(browser, FakeBrowserCommand::ChangeStatusText, L"app:showallhost"));
    EXPECT_EQ(L"すべてのホストを表示", GuiDriver::ReadStatusText(status, 0));
    ASSERT_TRUE(SendFakeBrowserCommand(browser, FakeBrowserCommand::ChangeStatusText, L"http://127.0.0.1/news/1"));
    EXPECT_EQ(L"", GuiDriver::ReadStatusText(status, 0));

    // A right click never reaches the browser (the ping posted after it counts once the click has been handled).
    PostMessageW(FindDescendantOfClass(browser, L"Internet Explorer_Server"), WM_RBUTTONDOWN, MK_RBUTTON,
                 MAKELPARAM(5, 5));
    PostMessageW(FindDescendantOfClass(browser, L"Internet Explorer_Server"), WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    PostMessageW(browser, kFakeBrowserPing, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return ReadFakeBrowserReport(browser)[L"pings"] == L"1"; }));
    EXPECT_EQ(L"0", ReadFakeBrowserReport(browser)[L"rbuttons"]);

    // "app:config" opens the settings sheet and the page stays where it is.
    ASSERT_TRUE(SendFakeBrowserCommand(browser, FakeBrowserCommand::ClickLink, L"app:config"));
    {
        GuiDriver::RemoteSheet sheet = GuiDriver::WaitForSheet(main, IDS_CONFIG_SHEET_CAPTION);
        EXPECT_EQ(L"基本設定", sheet.PageTitles().at(0));
        sheet.Cancel();
        sheet.WaitClosed();
    }
    // "app:version" opens the About box.
    ASSERT_TRUE(SendFakeBrowserCommand(browser, FakeBrowserCommand::ClickLink, L"app:version"));
    {
        GuiDriver::RemoteDialog about = GuiDriver::WaitForDialog(main, IDD_ABOUT);
        EXPECT_EQ(L"Gavelin のバージョン情報", about.Title());
        EXPECT_EQ(0u, about.Text(IDC_ABOUT_VERSION).find(L"Version ")) << about.Text(IDC_ABOUT_VERSION);
        about.Click(IDOK);
        about.WaitClosed();
    }
    report = ReadFakeBrowserReport(browser);
    EXPECT_EQ(L"res://gavelin.exe/WELCOME.HTML", report[L"location"]);
    EXPECT_EQ(L"1", report[L"navigations"]);
    EXPECT_EQ(L"1", report[L"loaded"]);

    // "app:showallhost" selects the all-hosts node, whose host list takes the view's place.
    ASSERT_TRUE(SendFakeBrowserCommand(browser, FakeBrowserCommand::ClickLink, L"app:showallhost"));
    EXPECT_TRUE(WaitFor([&] {
        return GuiDriver::ReadSelectedTreePath(tree) == std::vector<std::wstring>{L"Gavelin", L"すべてのホスト"};
    }));
    EXPECT_FALSE(IsWindowVisible(view));

    // Back on the start page, "app:showactionlog" selects the action log.
    GuiDriver::SelectTreeNode(tree, {L"Gavelin"});
    ASSERT_TRUE(SendFakeBrowserCommand(browser, FakeBrowserCommand::ClickLink, L"app:showactionlog"));
    EXPECT_TRUE(WaitFor([&] {
        return GuiDriver::ReadSelectedTreePath(tree) == std::vector<std::wstring>{L"Gavelin", L"ログ", L"アクションログ"};
    }));
    EXPECT_EQ(L"1", ReadFakeBrowserReport(browser)[L"navigations"]);
    EXPECT_EQ(0u, Exit(program, main));
}

namespace {

// Types a MAC address into the general page's control, box by box, each box cleared first.
void TypeMacAddress(const GuiDriver::RemoteDialog& page, const BYTE mac[6])
{
    GuiDriver::RemoteDialog boxes(page.Control(IDC_MAC_ADDRESS));
    for (int i = 0; i < 6; ++i) {
        boxes.Clear(i + 1);
        wchar_t text[3] = {};
        swprintf(text, 3, L"%02X", mac[i]);
        boxes.Type(i + 1, text);
    }
}

// A click on the first item of an owner-drawn check list, where its check box is.
void ClickFirstListItem(HWND list)
{
    DWORD_PTR answer = 0;
    const LPARAM at = MAKELPARAM(8, 6);
    SendMessageTimeoutW(list, WM_LBUTTONDOWN, MK_LBUTTON, at, SMTO_ABORTIFHUNG, 5000, &answer);
    SendMessageTimeoutW(list, WM_LBUTTONUP, 0, at, SMTO_ABORTIFHUNG, 5000, &answer);
}

std::vector<CHost> StoredHostsIn(const GUID& folder)
{
    CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData&) { return S_OK; });
    std::vector<CHost> hosts;
    EXPECT_EQ(S_OK, store.GetHostsInFolder(folder, hosts));
    return hosts;
}

}  // namespace

// A user's round of host editing in the real program: a host created in an empty folder with the new-host command
// (Ctrl+N), powered on through the HTTP forwarder of its broadcast address with exactly the address and MAC address
// typed; its MAC address changed in its properties and powered on again; a duplicate; a comment set on two hosts at
// once, which leaves their groups alone; and both deleted after the question.
TEST_F(GuiProgram, CreatesEditsDuplicatesAndDeletesHostsAsAUserWould)
{
    WinsockInit winsock;
    CTestHttpServer recorder([](const HttpExchange&) {
        HttpReply reply;
        reply.Body = "sent";
        return reply;
    });
    ASSERT_NE(0, recorder.Port());
    CFolder folder;
    {
        CGavelinRegistryDB store(kStoreVersion2015, Groups);
        ASSERT_EQ(S_OK, store.Initialize());
        folder.FolderName = L"空のフォルダ";
        ASSERT_EQ(S_OK, store.AddFolder(folder));
    }
    CAppConfig settings;
    CMagicPacketSenderSetting forwarder;
    forwarder.SenderId = kWebHopSenderId;
    forwarder.BroadcastAddress = kForwardedBroadcast;
    forwarder.DisplayName = L"forwarder";
    forwarder.SenderOption = L"URL=http%3A%2F%2F127.0.0.1%3A" + std::to_wstring(recorder.Port()) + L"%2Fwol";
    settings.MagicPacketSenders.assign(1, forwarder);
    ASSERT_EQ(S_OK, settings.SaveToRegistry());

    GuiDriver::Program program;
    HWND main = Start(program);
    ASSERT_NE(nullptr, main);
    HWND tree = GuiDriver::FindControl(main, IDW_FOLDER_TREE);
    ASSERT_NE(nullptr, tree);
    GuiDriver::SelectTreeNode(tree, {L"Gavelin", L"フォルダ", L"空のフォルダ"});
    std::vector<std::wstring> names;
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        list = GuiDriver::FindControl(main, IDW_PANE_FIRST);
        return list && ClassOf(list) == L"SysListView32" && GuiDriver::ReadList(list, 1).empty();
    }));
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_SORT_BY_NAME));
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_SORT_ASCENDING));

    // Ctrl+N's command: an empty general page in the folder.
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_HOST_NEW));
    GuiDriver::RemoteSheet create = GuiDriver::WaitForSheet(main, IDS_CREATE_HOST);
    std::vector<std::wstring> titles = create.PageTitles();
    ASSERT_LE(3u, titles.size());
    EXPECT_EQ((std::vector<std::wstring>{L"全般", L"オプション", L"グループ"}),
              std::vector<std::wstring>(titles.begin(), titles.begin() + 3));
    GuiDriver::RemoteDialog general = create.Page();
    EXPECT_EQ(IDD_HOST_GENERAL, general.Template());
    EXPECT_EQ(L"/空のフォルダ", general.Text(IDC_FOLDER_PATH));
    general.Type(IDC_DISPLAY_NAME, L"PC-A");
    general.Type(IDC_HOST_NAME, L"pc-a.example");
    general.SetIpAddress(IDC_IP_ADDRESS, 0x7F000005);
    general.SetIpAddress(IDC_BROADCAST_ADDRESS, kForwardedBroadcast);
    const BYTE mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    TypeMacAddress(general, mac);
    ASSERT_TRUE(create.ShowPage(L"グループ"));
    GuiDriver::RemoteDialog groups = create.Page();
    EXPECT_EQ(IDD_HOST_GROUP, groups.Template());
    ClickFirstListItem(groups.Control(IDC_GROUP_LIST));
    create.Ok();
    create.WaitClosed();
    ASSERT_TRUE(WaitFor([&] { return GuiDriver::ReadList(list, 1).size() == 1; }));
    std::vector<CHost> stored = StoredHostsIn(folder.FolderId);
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ(L"PC-A", stored[0].DisplayName);
    EXPECT_EQ(0x1u, stored[0].GroupFlag);

    // Powered on: the forwarding page receives that address and MAC address, once the progress dialog has run.
    auto powerOn = [&](const std::string& form) {
        const size_t before = recorder.Requests().size();
        ASSERT_TRUE(GuiDriver::SelectListRows(list, {0}));
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(ID_POWER_ON_SELECTED, 0), 0);
        EXPECT_TRUE(WaitFor([&] { return recorder.Requests().size() > before && FindActionDialog(main) == nullptr; }));
        // One send may reach the page more than once; each time with the same form.
        std::vector<HttpExchange> requests = recorder.Requests();
        for (size_t i = before; i < requests.size(); ++i) EXPECT_EQ(form, requests[i].Body);
    };
    powerOn("IP=127.0.0.5&MAC=00-11-22-33-44-55");

    // Its properties: a new MAC address, and the next power-on sends it.
    ASSERT_TRUE(GuiDriver::SelectListRows(list, {0}));
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_HOST_PROPERTIES));
    GuiDriver::RemoteSheet properties = GuiDriver::WaitForSheet(main, IDS_HOST_PROPERTIES);
    const BYTE newMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x66};
    TypeMacAddress(properties.Page(), newMac);
    properties.Ok();
    properties.WaitClosed();
    powerOn("IP=127.0.0.5&MAC=00-11-22-33-44-66");

    // A duplicate, named so that it sorts first.
    ASSERT_TRUE(GuiDriver::SelectListRows(list, {0}));
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_HOST_DUPLICATE));
    GuiDriver::RemoteSheet duplicate = GuiDriver::WaitForSheet(main, IDS_CREATE_HOST);
    GuiDriver::RemoteDialog copy = duplicate.Page();
    EXPECT_EQ(L"", copy.Text(IDC_DISPLAY_NAME));
    copy.Type(IDC_DISPLAY_NAME, L"PC-0");
    copy.Type(IDC_HOST_NAME, L"pc-0.example");
    duplicate.Ok();
    duplicate.WaitClosed();
    ASSERT_TRUE(WaitFor([&] { return GuiDriver::ReadList(list, 1).size() == 2; }));
    std::vector<std::vector<std::wstring>> rows = GuiDriver::ReadList(list, 1);
    EXPECT_EQ(L"PC-0", rows[0][0]);
    EXPECT_EQ(L"PC-A", rows[1][0]);

    // Both at once: a comment, the group page not visited.
    ASSERT_TRUE(GuiDriver::SelectListRows(list, {0, 1}));
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_HOST_PROPERTIES));
    GuiDriver::RemoteSheet both = GuiDriver::WaitForSheet(main, IDS_HOST_PROPERTIES);
    GuiDriver::RemoteDialog shared = both.Page();
    EXPECT_EQ(IDD_HOST_MULTIPLE_GENERAL, shared.Template());
    EXPECT_EQ(L"2 個のホスト", shared.Text(IDC_HOST_COUNT));
    shared.Type(IDC_COMMENT, L"二台とも");
    both.Ok();
    both.WaitClosed();
    // The hosts are written once the sheet has closed.
    WaitFor([&] {
        stored = StoredHostsIn(folder.FolderId);
        return stored.size() == 2 && stored[0].Comment == L"二台とも" && stored[1].Comment == L"二台とも";
    });
    ASSERT_EQ(2u, stored.size());
    for (const CHost& host : stored) {
        EXPECT_EQ(L"二台とも", host.Comment) << host.DisplayName;
        EXPECT_EQ(0x1u, host.GroupFlag) << host.DisplayName;
        EXPECT_EQ(0x66, host.MACAddress[5]) << host.DisplayName;
    }

    // Deleted after the question.
    ASSERT_TRUE(GuiDriver::SelectListRows(list, {0, 1}));
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_HOST_DELETE));
    GuiDriver::RemoteMessageBox question = GuiDriver::WaitForMessageBox(main);
    EXPECT_EQ(L"選択したホストを削除してもよろしいですか？", question.Message());
    question.Press(IDYES);
    ASSERT_TRUE(WaitFor([&] { return GuiDriver::ReadList(list, 1).empty(); }));
    EXPECT_TRUE(StoredHostsIn(folder.FolderId).empty());
    EXPECT_EQ(0u, Exit(program, main));
}

namespace {

constexpr GUID kDirectHopSenderId = {0xF42E9D52, 0x2ABB, 0x4940, {0x99, 0x58, 0x68, 0xB9, 0x55, 0x42, 0x33, 0x80}};

// Every byte of a file that a writer may have open; empty when there is none.
std::string FileBytes(const std::wstring& path)
{
    std::string bytes;
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
    return bytes;
}

// The records of a log file in the file's order, read by the engine's own line parser.
std::vector<CActionLogRecord> LogFileRecords(const std::wstring& path)
{
    std::vector<CActionLogRecord> records;
    const std::string bytes = FileBytes(path);
    for (size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        CActionLogRecord record;
        if (SUCCEEDED(ParseActionLogLine(bytes.data() + start, end - start, record))) records.push_back(record);
    }
    return records;
}

// A host woken through the direct sender at the loopback "broadcast address", so that its magic packets reach a
// listener of the test's own and nothing leaves the machine.
void MakeLoopbackWakeable(CHost& host, BYTE macEnd, DWORD groups)
{
    host.BroadcastAddress = INADDR_LOOPBACK;
    const BYTE mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, macEnd};
    std::copy(std::begin(mac), std::end(mac), host.MACAddress);
    host.GroupFlag = groups;
}

// Settings with the action log in the folder and the direct sender for the loopback address, sending to the port.
HRESULT SaveLoggingLoopbackSettings(const std::wstring& logFolder, USHORT port)
{
    CAppConfig settings;
    settings.LogOutputFolder = logFolder;
    settings.EnableActionLog = 1;
    CMagicPacketSenderSetting direct;
    direct.SenderId = kDirectHopSenderId;
    direct.BroadcastAddress = INADDR_LOOPBACK;
    direct.DisplayName = L"loopback";
    direct.SenderOption = L"PORT=" + std::to_wstring(port);
    settings.MagicPacketSenders.assign(1, direct);
    return settings.SaveToRegistry();
}

}  // namespace

// A power-on of group A through the direct sender, its "broadcast address" the loopback address so that the magic
// packets reach a listener of the test's own and nothing leaves the machine; then the log node as the user reads it:
// the log's lines newest first with the item count in the status bar, all of them copied as tab-separated lines,
// and the log cleared from the tree's menu.
TEST_F(GuiProgram, TheLogNodeShowsThePowerOnNewestFirstCopiesItAndClearsIt)
{
    WinsockInit winsock;
    CLoopbackDatagramListener listener;
    ASSERT_NE(0, listener.Port());
    ScratchFolder logs;

    std::vector<CHost> stored;
    for (const auto& [name, group] : {std::pair{L"wake-1", 0x1u}, {L"wake-2", 0x1u}, {L"stays-off", 0x2u}}) {
        CHost host = NamedHost(name, INADDR_LOOPBACK, PowerCheckNone);
        MakeLoopbackWakeable(host, static_cast<BYTE>(stored.size() + 1), group);
        stored.push_back(host);
    }
    ASSERT_EQ(S_OK, StoreHosts(stored));
    ASSERT_EQ(S_OK, SaveLoggingLoopbackSettings(logs.Path(), listener.Port()));

    GuiDriver::Program program;
    HWND main = Start(program);
    ASSERT_NE(nullptr, main);
    std::vector<std::wstring> names;
    ASSERT_NE(nullptr, WaitForHostList(main, stored.size(), names));

    // Group A: both packets arrive and the progress dialog closes by itself.
    PostMessageW(main, WM_COMMAND, ID_POWER_ON_SELECTED + 1, 0);
    std::set<BYTE> woken;
    for (int i = 0; i < 2; ++i) {
        BYTE datagram[512] = {};
        ASSERT_EQ(102, listener.Receive(datagram, sizeof(datagram), kWait)) << i;
        woken.insert(datagram[6 + 5]);
    }
    EXPECT_EQ((std::set<BYTE>{1, 2}), woken);
    ASSERT_TRUE(WaitFor([&] { return !FindActionDialog(main); }));
    // The two power-on lines follow the start's status checks in the file.
    const std::wstring logFile = logs.Path(L"ActionLog.log");
    std::vector<CActionLogRecord> lines;
    ASSERT_TRUE(WaitFor([&] {
        lines = LogFileRecords(logFile);
        return std::count_if(lines.begin(), lines.end(),
                             [](const CActionLogRecord& r) { return r.Type == ActionTypePowerOn; }) == 2;
    }));

    HWND tree = GuiDriver::FindControl(main, IDW_FOLDER_TREE);
    ASSERT_NE(nullptr, tree);
    GuiDriver::SelectTreeNode(tree, {L"Gavelin", L"ログ", L"アクションログ"});
    HWND list = GuiDriver::FindControl(main, IDW_PANE_FIRST);
    ASSERT_NE(nullptr, list);
    std::vector<std::vector<std::wstring>> rows;
    ASSERT_TRUE(WaitFor([&] {
        rows = GuiDriver::ReadList(list, 10);
        return rows.size() == lines.size();
    })) << rows.size() << " rows for " << lines.size() << " lines";
    for (size_t i = 0; i < rows.size(); ++i) {
        const CActionLogRecord& line = lines[lines.size() - 1 - i];
        EXPECT_EQ(line.DisplayName, rows[i][1]) << "row " << i;
        EXPECT_EQ(line.Type == ActionTypePowerOn ? L"電源オン" : L"電源ステータス更新", rows[i][0]) << "row " << i;
    }
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(L"電源オン", rows[i][0]);
        EXPECT_EQ(L"成功", rows[i][5]);
        EXPECT_EQ(L"0x00000000", rows[i][6]);
        EXPECT_EQ(L"Gavelin.exe", rows[i][9]);
    }
    const std::wstring count = std::to_wstring(rows.size()) + L" アイテム";
    HWND status = GuiDriver::FindControl(main, IDW_STATUS_BAR);
    EXPECT_TRUE(WaitFor([&] { return GuiDriver::ReadStatusText(status, 0) == count; }))
        << GuiDriver::ReadStatusText(status, 0);

    // Every row copied: one line each, its ten cells as the list shows them, and nothing of the formatted copy another
    // program left on the clipboard before.
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_LOG_SELECT_ALL));
    ASSERT_EQ(static_cast<LRESULT>(rows.size()), SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
    {
        ClipboardTurn turn;
        ASSERT_TRUE(turn.IsTaken());
        ASSERT_TRUE(DialogDriver::PutFormattedCopyOnClipboard(L"ほかのプログラムの文書"));
        ASSERT_TRUE(GuiDriver::SendCommand(main, ID_LOG_COPY));
        EXPECT_FALSE(DialogDriver::ClipboardOffers(L"HTML Format"));
        EXPECT_FALSE(DialogDriver::ClipboardOffers(L"Rich Text Format"));
        std::wstring expected;
        for (const auto& row : rows) {
            for (size_t cell = 0; cell < row.size(); ++cell) {
                expected += row[cell] + (cell + 1 < row.size() ? L"\t" : L"\n");
            }
        }
        EXPECT_EQ(expected, DialogDriver::ClipboardUnicodeText());
    }

    // Cleared from the tree's menu: the files go, the view and its count are empty.
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_ACTION_LOG_CLEAR));
    EXPECT_TRUE(WaitFor([&] { return GuiDriver::ReadList(list, 1).empty(); }));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(logFile.c_str()));
    EXPECT_TRUE(WaitFor([&] { return GuiDriver::ReadStatusText(status, 0) == L"0 アイテム"; }))
        << GuiDriver::ReadStatusText(status, 0);
    EXPECT_EQ(0u, Exit(program, main));
}

// A power-on while another process holds the action log mutex: the run ends without its line, which waits in the
// program. Let go before the program ends, the line goes out (once); held on, the program says once at its end, in
// the error box, how many lines it could not write and why, and the line never turns up afterwards.
TEST_F(GuiProgram, ActionLogLinesKeptFromTheLogGoOutLaterOrAreReportedOnceAtExit)
{
    WinsockInit winsock;
    for (const bool heldAtExit : {true, false}) {
        SCOPED_TRACE(heldAtExit ? "held at exit" : "let go before exit");
        ClearProductKeys();
        CLoopbackDatagramListener listener;
        ASSERT_NE(0, listener.Port());
        ScratchFolder logs;
        CHost host = NamedHost(L"wake", INADDR_LOOPBACK, PowerCheckNone);
        MakeLoopbackWakeable(host, 1, 0x1);
        ASSERT_EQ(S_OK, StoreHosts({host}));
        ASSERT_EQ(S_OK, SaveLoggingLoopbackSettings(logs.Path(), listener.Port()));

        GuiDriver::Program program;
        HWND main = Start(program);
        ASSERT_NE(nullptr, main);
        const std::wstring logFile = logs.Path(L"ActionLog.log");
        // The start's status check is written while the mutex is free.
        ASSERT_TRUE(WaitFor([&] { return LogFileRecords(logFile).size() == 1; }));

        SetLastError(ERROR_SUCCESS);
        ScopedHandle mutex(CreateMutexW(nullptr, TRUE, L"Global\\{A012FDB7-56C1-40DA-AE41-ED55CF382E90}"));
        ASSERT_TRUE(mutex.IsValid());
        ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError()) << "another writer holds the log mutex";
        PostMessageW(main, WM_COMMAND, ID_POWER_ON_SELECTED + 1, 0);
        BYTE datagram[512] = {};
        ASSERT_EQ(102, listener.Receive(datagram, sizeof(datagram), kWait));
        ASSERT_TRUE(WaitFor([&] { return !FindActionDialog(main); })) << "the run did not end";
        EXPECT_EQ(1u, LogFileRecords(logFile).size());

        if (!heldAtExit) {
            ReleaseMutex(mutex.Get());
            mutex.Reset();
            EXPECT_TRUE(WaitFor([&] { return LogFileRecords(logFile).size() == 2; })) << "the line did not go out";
        }
        ASSERT_TRUE(GuiDriver::SendCommand(main, ID_APP_EXIT));
        if (heldAtExit) {
            GuiDriver::RemoteDialog box = GuiDriver::WaitForDialog(program, IDD_ERROR_MESSAGE, kWait);
            EXPECT_EQ(L"アクションログに 1 行を書き込めませんでした。", box.Text(IDC_ERROR_MESSAGE));
            const std::wstring details = box.Text(IDC_ERROR_DETAILS);
            EXPECT_EQ(0u, details.find(L"[MSG13045] アクションログに 1 行を書き込めませんでした。")) << ToUtf8(details);
            EXPECT_NE(std::wstring::npos, details.find(L"0xA0042721 (アクションログがほかのプロセスに使用されたままです。)"))
                << ToUtf8(details);
            box.Click(IDOK);
        }
        // Reported once: nothing more holds the program.
        DWORD code = 99;
        EXPECT_TRUE(program.WaitForExit(kWait, code));
        EXPECT_EQ(0u, code);
        if (mutex.IsValid()) {
            ReleaseMutex(mutex.Get());
            mutex.Reset();
        }
        const std::vector<CActionLogRecord> lines = LogFileRecords(logFile);
        const std::string bytes = FileBytes(logFile);
        EXPECT_EQ(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')), lines.size()) << "a torn line";
        ASSERT_EQ(heldAtExit ? 1u : 2u, lines.size());
        EXPECT_EQ(static_cast<DWORD>(ActionTypeStatusCheck), lines[0].Type);
        if (!heldAtExit) {
            EXPECT_EQ(static_cast<DWORD>(ActionTypePowerOn), lines[1].Type);
        }
    }
}
