// A user's round of settings in the real program, built here with the power recorder in place of the platform's power
// calls (it writes them to a file) and run from a program folder of the test's own: a sender entry made in the
// settings sheet for 192.168.77.255 with the HTTP forwarder, whose URL is typed into the forwarder's own setup
// dialog, wakes a host of that broadcast address through a recorder of the test's; the log-off linked action set to
// group A powers group A's hosts off (the test kit's power module records it) on a suspend query; a shutdown timer of
// one minute runs the linked actions and then its forced shutdown (recorded, never carried out); the About box shows
// the version, the copyright and the modules, and copies them.
#include <winsock2.h>

#include "config/AppConfig.h"
#include "config/MagicPacketSenderSetting.h"
#include "model/Host.h"
#include "model/RecordFields.h"
#include "res/Resource.h"
#include "store/GavelinRegistryDB.h"
#include "base/FileVersionInfo.h"
#include "base/ScopedSocket.h"
#include "kit/TestPluginLog.h"
#include "support/ClipboardHolder.h"
#include "support/TestHttpServer.h"
#include "support/TestPaths.h"
#include "testing/GuiDriver.h"
#include "testing/ProgramFixture.h"
#include "TestData.h"

#include <commctrl.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

constexpr DWORD kBroadcast = 0xC0A84DFF;   // 192.168.77.255
constexpr GUID kWebHopSenderId = {0x9E5F6271, 0x3554, 0x4CEC, {0x8F, 0xFA, 0x2B, 0xF9, 0xE2, 0x0C, 0x4A, 0xA7}};
// The kit power module built beside this test, {6E1D2C3B-4A59-4F68-8E77-96A5B4C3D2E1}.
constexpr GUID kKitModuleId = {0x6E1D2C3B, 0x4A59, 0x4F68, {0x8E, 0x77, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1}};
// The forwarder's setup dialog and its URL field (MPSWebHop.dll's resources).
constexpr UINT kWebHopSetupDialog = 101;
constexpr int kWebHopUrl = 1001;

// The program folder: the GUI program (the build with the power recorder), its message texts, asset master data,
// the HTTP forwarder and the kit's power module.
void MakeProgramFolder(const ScratchFolder& folder)
{
    CreateDirectoryW(folder.Path(L"MagicPacketSender").c_str(), nullptr);
    CreateDirectoryW(folder.Path(L"GavelinModule").c_str(), nullptr);
    const std::pair<std::wstring, std::wstring> files[] = {
        {BuildPath(L"Gavelin/app/tests/GavelinPowerRecorded.exe"), L"Gavelin.exe"},
        {BinPath(L"GavelinResource.dll"), L"GavelinResource.dll"},
        {BinPath(L"AssetMasterDB.xml"), L"AssetMasterDB.xml"},
        {BinPath(L"MagicPacketSender\\MPSWebHop.dll"), L"MagicPacketSender\\MPSWebHop.dll"},
        {BuildPath(L"Gavelin/app/tests/kit/GavelinModule/ScenarioKitModule.dll"), L"GavelinModule\\ScenarioKitModule.dll"},
    };
    for (const auto& [from, to] : files) {
        ASSERT_TRUE(CopyFileW(from.c_str(), folder.Path(to).c_str(), FALSE)) << GetLastError() << " " << to.size();
    }
}

CHost Host(const wchar_t* name, DWORD address, BYTE lastMacByte, DWORD groups)
{
    CHost host;
    host.DisplayName = host.HostName = name;
    host.IPAddress = address;
    host.BroadcastAddress = address | 0xFF;
    const BYTE mac[6] = {0x00, 0x11, 0x22, 0x33, 0x77, lastMacByte};
    std::copy(std::begin(mac), std::end(mac), host.MACAddress);
    host.GroupFlag = groups;
    host.PowerCheckMethod = PowerCheckNone;
    host.PowerStatus = PowerStatusOn;
    host.PowerOnMethod = PowerOnWakeOnLan;
    host.ModuleId = kKitModuleId;
    return host;
}

std::vector<std::wstring> ReadLines(const std::wstring& path)
{
    std::vector<std::wstring> lines;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lines;
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    std::istringstream stream(bytes);
    for (std::string line; std::getline(stream, line);) {
        int n = MultiByteToWideChar(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0);
        std::wstring wide(static_cast<size_t>(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), wide.data(), n);
        lines.push_back(wide);
    }
    return lines;
}

std::wstring ClipboardText()
{
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// A click on the first item of an owner-drawn check list, where its check box is.
void ClickFirstListItem(HWND list)
{
    DWORD_PTR answer = 0;
    const LPARAM at = MAKELPARAM(8, 6);
    SendMessageTimeoutW(list, WM_LBUTTONDOWN, MK_LBUTTON, at, SMTO_ABORTIFHUNG, 5000, &answer);
    SendMessageTimeoutW(list, WM_LBUTTONUP, 0, at, SMTO_ABORTIFHUNG, 5000, &answer);
}

size_t ShutdownCalls(const CTestPluginLog& log)
{
    return log.Events(L"call", L"GVMShutdownW").size();
}

class SettingsScenario : public ProgramFixture {};

}  // namespace

TEST_F(SettingsScenario, ASenderEntryLinkedActionsAShutdownTimerAndTheAboutBoxAsAUserSetsThemUp)
{
    ScratchFolder folder;
    MakeProgramFolder(folder);
    CTestPluginLog kitLog(folder.Path(L"kit.log"));
    const std::wstring powerRecord = folder.Path(L"power.log");
    SetEnvironmentVariableW(L"GAVELIN_POWER_RECORD", powerRecord.c_str());

    WinsockInit winsock;
    CTestHttpServer recorder([](const HttpExchange&) {
        HttpReply reply;
        reply.Body = "sent";
        return reply;
    });
    ASSERT_NE(0, recorder.Port());
    {
        CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) { return LoadTestGroups(data, 26); });
        ASSERT_EQ(S_OK, store.Initialize());
        for (CHost host : {Host(L"wake-77", 0xC0A84D0A, 0x01, 0x2), Host(L"off-a1", 0x7F000001, 0x02, 0x1),
                           Host(L"off-a2", 0x7F000002, 0x03, 0x1)}) {
            ASSERT_EQ(S_OK, store.AddHost(host));
        }
    }

    GuiDriver::Program program;
    HWND main = Start(program, L"", folder.Path(L"Gavelin.exe"));
    ASSERT_NE(nullptr, main);

    // Settings → Wake On LAN → add: 192.168.77.255 through the HTTP forwarder, its URL typed into its own dialog.
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_SETTINGS));
    GuiDriver::RemoteSheet sheet = GuiDriver::WaitForSheet(main, IDS_CONFIG_SHEET_CAPTION);
    EXPECT_EQ((std::vector<std::wstring>{L"基本設定", L"詳細設定", L"連動アクション", L"Wake On LAN"}),
              sheet.PageTitles());
    ASSERT_TRUE(sheet.ShowPage(L"Wake On LAN"));
    GuiDriver::RemoteDialog wol = sheet.Page();
    EXPECT_EQ(IDD_CONFIG_WOL, wol.Template());
    wol.Click(IDC_SENDER_ADD);
    GuiDriver::RemoteDialog entry = GuiDriver::WaitForDialog(sheet.Window(), IDD_MAGIC_PACKET_SENDER);
    entry.SetIpAddress(IDC_SENDER_BROADCAST, kBroadcast);
    entry.Choose(IDC_SENDER_PLUGIN, L"Magic Packet Web Forwarder");
    entry.Click(IDC_SENDER_SETUP);
    GuiDriver::RemoteDialog setup = GuiDriver::WaitForDialog(entry.Window(), kWebHopSetupDialog);
    const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(recorder.Port()) + L"/wol";
    setup.Clear(kWebHopUrl);
    setup.Type(kWebHopUrl, url);
    setup.Click(IDOK);
    setup.WaitClosed();
    entry.Click(IDOK);
    entry.WaitClosed();
    const auto rows = wol.ListRows(IDC_SENDER_ENTRIES, 2);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ((std::vector<std::wstring>{L"192.168.77.255", L"Magic Packet Web Forwarder"}), rows[0]);

    // Linked actions: log-off power-off for group A, and on a sleep request too.
    ASSERT_TRUE(sheet.ShowPage(L"連動アクション"));
    GuiDriver::RemoteDialog linked = sheet.Page();
    linked.SelectListRows(IDC_LOGOFF_ACTIONS, {0});
    linked.Click(IDC_LOGOFF_GROUPS_SET);
    GuiDriver::RemoteDialog groups = GuiDriver::WaitForDialog(sheet.Window(), IDD_GROUP_SELECT);
    ClickFirstListItem(groups.Control(IDC_GROUP_LIST));
    groups.Click(IDOK);
    groups.WaitClosed();
    EXPECT_EQ(L"A", linked.ListRows(IDC_LOGOFF_ACTIONS, 2).at(0).at(1));
    linked.SetCheck(IDC_LOGOFF_BY_SUSPEND, 1);
    sheet.Ok();
    sheet.WaitClosed();

    // The program stores the settings after its sheet has gone, the sender entries first: read them once the
    // values stored after those are there.
    CAppConfig saved;
    EXPECT_TRUE(WaitFor([&] {
        return saved.LoadFromRegistry() == S_OK && saved.LogoffLinkedActionGroupPowerOff == 1 &&
               saved.LogoffLinkedActionBySuspend == 1;
    })) << "the linked actions were not stored";
    EXPECT_EQ(1u, saved.LogoffLinkedActionGroupPowerOff);
    EXPECT_EQ(1u, saved.LogoffLinkedActionBySuspend);
    bool entrySaved = false;
    for (const CMagicPacketSenderSetting& sender : saved.MagicPacketSenders) {
        if (sender.BroadcastAddress != kBroadcast) continue;
        entrySaved = IsEqualGUID(kWebHopSenderId, sender.SenderId) && sender.SenderOption.find(L"127.0.0.1") != std::wstring::npos;
    }
    EXPECT_TRUE(entrySaved);

    // Power on the host of 192.168.77.255: the forwarding page receives its form.
    HWND list = GuiDriver::FindControl(main, IDW_PANE_FIRST);
    ASSERT_NE(nullptr, list);
    int wakeRow = -1;
    ASSERT_TRUE(WaitFor([&] {
        const auto shown = GuiDriver::ReadList(list, 1);
        for (size_t i = 0; i < shown.size(); ++i) {
            if (shown[i][0] == L"wake-77") wakeRow = static_cast<int>(i);
        }
        return shown.size() == 3 && wakeRow >= 0;
    }));
    ASSERT_TRUE(GuiDriver::SelectListRows(list, {wakeRow}));
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(ID_POWER_ON_SELECTED, 0), 0);
    ASSERT_TRUE(WaitFor([&] { return !recorder.Requests().empty(); }));
    EXPECT_EQ("IP=192.168.77.10&MAC=00-11-22-33-77-01", recorder.Requests()[0].Body);
    EXPECT_EQ("/wol", recorder.Requests()[0].Target);
    // The power-on's progress dialog closes by itself once the forwarder has answered. A dialog opened before that
    // is owned by the progress dialog when it is the active window, and holds it open until it closes.
    ASSERT_TRUE(WaitFor([&] { return GuiDriver::FindDialog(main, IDD_ACTION) == nullptr; }))
        << "the power-on's progress dialog stayed open";

    // A sleep request: group A's hosts are powered off first, through the kit's power module.
    EXPECT_EQ(0u, ShutdownCalls(kitLog));
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(main, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0, SMTO_NORMAL, kWait, &answer);
    EXPECT_EQ(TRUE, static_cast<BOOL>(answer));
    ASSERT_TRUE(WaitFor([&] { return ShutdownCalls(kitLog) == 2; }));
    std::set<std::wstring> poweredOff;
    for (const TestPluginEvent& call : kitLog.Events(L"call", L"GVMShutdownW")) poweredOff.insert(call.Get(L"HOSTNAME"));
    EXPECT_EQ((std::set<std::wstring>{L"off-a1", L"off-a2"}), poweredOff);

    // The shutdown timer: one minute, shutdown (forced). The linked actions run again, then the recorded shutdown.
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_SHUTDOWN_TIMER_SETTING));
    GuiDriver::RemoteDialog timer = GuiDriver::WaitForDialog(main, IDD_SHUTDOWN_TIMER);
    EXPECT_EQ(L"1", timer.Text(IDC_TIMER_DELAY));
    timer.Choose(IDC_TIMER_ACTION, 1);
    timer.Click(IDC_TIMER_START);
    ASSERT_TRUE(WaitFor([&] { return timer.IsEnabled(IDC_TIMER_STOP); }, 5000));
    EXPECT_FALSE(timer.IsEnabled(IDC_TIMER_START));
    timer.Click(IDCANCEL);
    timer.WaitClosed();
    // While it runs, the tray item of the timer dialog is back and the status bar counts down.
    HWND status = GuiDriver::FindControl(main, IDW_STATUS_BAR);
    EXPECT_TRUE(WaitFor([&] { return GuiDriver::ReadStatusText(status, 2).find(L"時間") != std::wstring::npos; }, 5000));
    auto exitWindows = [&] {
        for (const std::wstring& line : ReadLines(powerRecord)) {
            if (line.find(L"ExitWindowsEx") == 0) return line;
        }
        return std::wstring();
    };
    EXPECT_EQ(L"", exitWindows());
    ASSERT_TRUE(WaitFor([&] { return !exitWindows().empty(); }, 120000));
    EXPECT_EQ(L"ExitWindowsEx flags=0x00000005 reason=0x0", exitWindows().substr(0, 41)) << exitWindows();
    EXPECT_EQ(4u, ShutdownCalls(kitLog));   // the linked actions ran before the shutdown was asked for

    // About: version, copyright and the modules, copied to the clipboard.
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_APP_ABOUT));
    GuiDriver::RemoteDialog about = GuiDriver::WaitForDialog(main, IDD_ABOUT);
    CFileVersionInfo version;
    ASSERT_TRUE(version.Load(folder.Path(L"Gavelin.exe").c_str()));
    const VS_FIXEDFILEINFO* fixed = version.GetFixedFileInfo();
    ASSERT_NE(nullptr, fixed);
    const std::wstring versionLine =
        L"Version " + std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
        (LOWORD(fixed->dwFileVersionMS) < 10 ? L"0" : L"") + std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L" (";
    EXPECT_EQ(0u, about.Text(IDC_ABOUT_VERSION).find(versionLine)) << about.Text(IDC_ABOUT_VERSION);
    EXPECT_EQ(version.GetStringValue(L"LegalCopyright"), about.Text(IDC_ABOUT_COPYRIGHT));
    const auto modules = about.ListRows(IDC_ABOUT_MODULES, 3);
    ASSERT_FALSE(modules.empty());
    EXPECT_EQ(L"Gavelin.exe", modules[0][0]);
    bool forwarder = false;
    for (const auto& row : modules) forwarder = forwarder || row[0] == L"MPSWebHop.dll";
    EXPECT_TRUE(forwarder);
    {
        ClipboardTurn turn;
        ASSERT_TRUE(turn.IsTaken());
        about.Click(IDC_ABOUT_COPY);
        const std::wstring copied = ClipboardText();
        EXPECT_EQ(0u, copied.find(L"Gavelin.exe\t")) << copied.substr(0, 200);
        EXPECT_NE(std::wstring::npos, copied.find(L"MPSWebHop.dll\t"));
    }
    about.Click(IDOK);
    about.WaitClosed();

    EXPECT_EQ(0u, Exit(program, main));
    SetEnvironmentVariableW(L"GAVELIN_POWER_RECORD", nullptr);
}
