// The real Gavelin.exe driven as a user would for the external programs and the remote commands: the external
// program catalogue, a program started for a host (a marker program of the tests that records its command line),
// and message, run program, asset information and host information through the shipped agent power module against
// the agent's server on 127.0.0.1 in this process, whose platform calls are recorded (nothing reaches the machine).
#include <winsock2.h>

#include "agent/GVAgentCommandDispatcher.h"
#include "agent/GVAgentServer.h"
#include "model/Host.h"
#include "res/Resource.h"
#include "store/GavelinRegistryDB.h"
#include "support/AgentPlatformRecorder.h"
#include "support/TestPaths.h"
#include "testing/GuiDriver.h"
#include "testing/ProgramFixture.h"
#include "TestData.h"

#include "base/Guid.h"
#include "base/ScopedHandle.h"
#include "base/ScopedSocket.h"
#include "base/Text.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

const wchar_t* const kAgentModuleId = L"{7D22660E-5E7D-4CDF-A42B-B4EE09BBD269}";

// Reads the whole file and converts it from UTF-8 to wide text. A file that is missing or still
// locked gives an empty string, so the polling below simply waits longer. The share modes let the
// file be read while another process still has it open for writing or deletion.
std::wstring ReadUtf8File(const std::wstring& path)
{
    std::string utf8;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ScopedHandle owner(file);
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) utf8.append(buffer, read);
    }
    // The first call only measures the wide length and the second fills the buffer. With no bytes
    // read, the length is 0 and the result is an empty string.
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

// Counts the recorded agent platform calls whose text begins with the prefix. rfind(prefix, 0) ==
// 0 is a starts-with test, so "CreateProcess" also matches any longer name that begins with it.
// Each call takes a fresh snapshot of the recorder, which is why it can be polled inside WaitFor.
size_t CountCalls(const wchar_t* prefix)
{
    const auto calls = AgentPlatformRecorder::Calls();
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const std::wstring& call) {
        return call.rfind(prefix, 0) == 0;
    }));
}

class GuiProgramRemote : public ProgramFixture {
protected:
    // Only the agent test creates m_server, so the check skips the catalogue test. The server is
    // stopped before the fixture's own teardown runs.
    void TearDown() override
    {
        if (m_server) m_server->Stop();
        ProgramFixture::TearDown();
    }

    // The store's initial data here is 26 test groups rather than the shipped data file.
    static HRESULT Groups(CGavelinData& data) { return LoadTestGroups(data, 26); }

    // The hosts are taken by reference so the ids AddHost sets on them stay in the caller's
    // vector; ReadHosts later looks hosts up by those ids. The hosts are added in order, and the
    // first failure stops the rest and is returned.
    HRESULT StoreHosts(std::vector<CHost>& hosts)
    {
        CGavelinRegistryDB store(kStoreVersion2015, Groups);
        HRESULT hr = store.Initialize();
        for (CHost& host : hosts) {
            if (SUCCEEDED(hr)) hr = store.AddHost(host);
        }
        return hr;
    }

    static CHost NamedHost(const wchar_t* name, DWORD address)
    {
        CHost host;
        host.DisplayName = host.HostName = name;
        host.IPAddress = address;
        host.PowerCheckMethod = 0;
        return host;
    }

    // Resetting the recorder first keeps calls from an earlier test out of the counts. Port 0 lets
    // the system choose a free port, which AgentHost reads back. This must run before AgentHost,
    // which dereferences m_server.
    void StartAgent()
    {
        AgentPlatformRecorder::Reset();
        CGVAgentSvrConfig config;
        config.Key = L"gui-key";
        config.KeyState = KeyCodeState::Deciphered;
        config.Port = 0;
        config.BindAddress = L"127.0.0.1";
        m_server = std::make_unique<CGVAgentServer>(config, std::make_shared<CGVAgentCommandDispatcher>());
        ASSERT_EQ(S_OK, m_server->Start());
    }

    // The power module is pointed at the agent's real port with the same key. For example,
    // listening port 50123 gives "USEIPADDR=1&PORT=50123&KEY=gui-key".
    CHost AgentHost(const wchar_t* name)
    {
        CHost host = NamedHost(name, 0x7F000001);
        host.PowerCheckMethod = 2;   // the power module's no-op
        host.PowerStatus = PowerStatusUnknown;
        EXPECT_EQ(S_OK, GuidFromString(kAgentModuleId, &host.ModuleId));
        host.ModuleOption = Format(L"USEIPADDR=1&PORT=%u&KEY=gui-key", m_server->ListeningPort());
        return host;
    }

    // Gives the host's index in the order WaitForHostList reported, or names.size() when the name
    // is absent.
    static int RowOf(const std::vector<std::wstring>& names, const wchar_t* name)
    {
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    }

    // Opens a fresh store on each call, so a call made while polling sees what the program has
    // written since the last call.
    static std::vector<CHost> ReadHosts(const std::vector<CHost>& hosts)
    {
        CGavelinRegistryDB store(kStoreVersion2015, Groups);
        std::vector<GUID> ids;
        for (const CHost& host : hosts) ids.push_back(host.HostId);
        std::vector<CHost> read;
        EXPECT_EQ(S_OK, store.Initialize());
        EXPECT_EQ(S_OK, store.GetHostsByIds(ids, read));
        return read;
    }

    // The progress dialog of a run that succeeds closes by itself.
    static void WaitForRunToClose(HWND main)
    {
        EXPECT_TRUE(WaitFor([&] { return GuiDriver::FindDialog(main, IDD_ACTION) == nullptr; }));
    }

    WinsockInit m_winsock;
    std::unique_ptr<CGVAgentServer> m_server;
};

}  // namespace

TEST_F(GuiProgramRemote, AnExternalProgramFromTheCatalogueStartsForItsHostAndAnUnsafeNameStartsNothing)
{
    ScratchFolder scratch;
    const std::wstring markerFile = scratch.Path(L"marker.txt");
    // Set in this process before the program starts; the marker writes its line to this path.
    SetEnvironmentVariableW(L"GAVELIN_MARKER_FILE", markerFile.c_str());
    // "a&b" carries a shell metacharacter and is the case the launcher must refuse.
    std::vector<CHost> hosts = {NamedHost(L"pc-01", 0x0A000009), NamedHost(L"a&b", 0x0A00000A)};
    ASSERT_EQ(S_OK, StoreHosts(hosts));
    GuiDriver::Program program;
    HWND main = Start(program);
    ASSERT_NE(nullptr, main);
    std::vector<std::wstring> names;
    HWND list = WaitForHostList(main, 2, names);
    ASSERT_NE(nullptr, list);

    // The catalogue: add "marker.exe <HOSTNAME> <IPADDRESS>".
    const std::wstring marker = BuildPath(L"Gavelin/views/tests/marker.exe");
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_EXTERNAL_PROGRAMS));
    GuiDriver::RemoteDialog catalogue = GuiDriver::WaitForDialog(main, IDD_EXTERNAL_PROGRAM_LIST);
    EXPECT_EQ(L"外部プログラムの管理", catalogue.Title());
    catalogue.Click(IDC_EXTERNAL_PROGRAM_ADD);
    GuiDriver::RemoteDialog edit = GuiDriver::WaitForDialog(catalogue.Window(), IDD_EXTERNAL_PROGRAM);
    edit.Type(IDC_PROGRAM_TITLE, L"marker");
    edit.Type(IDC_PROGRAM_PATH, marker + L" <HOSTNAME> <IPADDRESS>");
    edit.Click(IDOK);
    edit.WaitClosed();
    // The catalogue list fills in only after the edit dialog closes, hence the wait.
    ASSERT_TRUE(WaitFor([&] { return catalogue.ListRows(IDC_EXTERNAL_PROGRAM_LIST, 2).size() == 1; }));
    EXPECT_EQ(L"marker", catalogue.ListRows(IDC_EXTERNAL_PROGRAM_LIST, 2)[0][0]);
    catalogue.Click(IDOK);
    catalogue.WaitClosed();

    // Attached to each host on its sheet's external program page.
    for (const wchar_t* name : {L"pc-01", L"a&b"}) {
        ASSERT_TRUE(GuiDriver::SelectListRows(list, {RowOf(names, name)}));
        ASSERT_TRUE(GuiDriver::SendCommand(main, ID_HOST_PROPERTIES));
        GuiDriver::RemoteSheet sheet = GuiDriver::WaitForSheet(main, IDS_HOST_PROPERTIES);
        ASSERT_TRUE(sheet.ShowPage(L"外部プログラム"));
        GuiDriver::RemoteDialog page = sheet.Page();
        ASSERT_EQ(static_cast<UINT>(IDD_HOST_EXTERNAL_PROGRAM_PAGE), page.Template());
        page.Click(IDC_HOST_PROGRAM_ADD);
        GuiDriver::RemoteDialog choice = GuiDriver::WaitForDialog(sheet.Window(), IDD_EXTERNAL_PROGRAM_SELECT);
        choice.Choose(IDC_EXTERNAL_PROGRAM_CHOICE, L"marker");
        choice.Click(IDOK);
        choice.WaitClosed();
        ASSERT_EQ(1u, page.ListRows(IDC_HOST_PROGRAM_LIST, 2).size());
        sheet.Ok();
        sheet.WaitClosed();
    }
    // Each host must be stored with exactly one attached program.
    for (const CHost& host : ReadHosts(hosts)) ASSERT_EQ(1u, host.ExternalProgramOrders.size()) << host.HostName;

    // The host's row menu offers it; the marker records the host's name and address.
    ASSERT_TRUE(GuiDriver::SelectListRows(list, {RowOf(names, L"pc-01")}));
    // The catalogue holds one entry, so the first external program command is "marker".
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_EXTERNAL_PROGRAM_FIRST));
    // A newline means the marker has finished its line, not just started writing it.
    ASSERT_TRUE(WaitFor([&] { return ReadUtf8File(markerFile).find(L'\n') != std::wstring::npos; }));
    const std::wstring line = ReadUtf8File(markerFile);
    // The line holds the quoted program path, then the two placeholders as replaced: 0x0A000009 is
    // shown as 10.0.0.9. A tab follows.
    EXPECT_NE(std::wstring::npos, line.find(L"marker.exe\" pc-01 10.0.0.9\t")) << line;

    // "a&b" is refused with the launcher's message and the invalid-argument code; nothing starts.
    ASSERT_TRUE(GuiDriver::SelectListRows(list, {RowOf(names, L"a&b")}));
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_EXTERNAL_PROGRAM_FIRST));
    GuiDriver::RemoteDialog error = GuiDriver::WaitForDialog(main, IDD_ERROR_MESSAGE);
    EXPECT_EQ(L"外部プログラムの起動に失敗しました。", error.Text(IDC_ERROR_MESSAGE));
    EXPECT_NE(std::wstring::npos, error.Text(IDC_ERROR_DETAILS).find(L"80070057")) << error.Text(IDC_ERROR_DETAILS);
    error.Click(IDOK);
    error.WaitClosed();
    // The file stays the same before and after the program exits, so no process was started for
    // "a&b", not even late.
    EXPECT_EQ(line, ReadUtf8File(markerFile));
    EXPECT_EQ(0u, Exit(program, main));
    EXPECT_EQ(line, ReadUtf8File(markerFile));
}

TEST_F(GuiProgramRemote, MessageProgramAssetsAndHostInformationReachTheAgent)
{
    StartAgent();
    std::vector<CHost> hosts = {AgentHost(L"agent-1"), AgentHost(L"agent-2")};
    ASSERT_EQ(S_OK, StoreHosts(hosts));
    GuiDriver::Program program;
    HWND main = Start(program);
    ASSERT_NE(nullptr, main);
    std::vector<std::wstring> names;
    HWND list = WaitForHostList(main, 2, names);
    ASSERT_NE(nullptr, list);
    // The start's own status run asks the agent first (and finds both hosts on): only what follows counts.
    ASSERT_TRUE(WaitFor([&] {
        std::vector<CHost> read = ReadHosts(hosts);
        return read.size() == 2 && read[0].PowerStatus == PowerStatusOn && read[1].PowerStatus == PowerStatusOn;
    }));
    ASSERT_TRUE(GuiDriver::SelectListRows(list, {0, 1}));
    // The reset comes after the selection, so each count below starts from zero.
    AgentPlatformRecorder::Reset();

    // A message to both hosts: two messages with the caption "<user> からのメッセージ <time>".
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_SEND_MESSAGE));
    GuiDriver::RemoteDialog message = GuiDriver::WaitForDialog(main, IDD_SEND_MESSAGE);
    message.Type(IDC_MESSAGE_TEXT, L"定期メンテナンスを開始します");
    message.Click(IDOK);
    // One WTSSendMessageW call per selected host is expected. On failure, the full call list is
    // printed.
    ASSERT_TRUE(WaitFor([] { return CountCalls(L"WTSSendMessageW") == 2; }))
        << testing::PrintToString(AgentPlatformRecorder::Calls());
    for (const std::wstring& call : AgentPlatformRecorder::Calls()) {
        if (call.rfind(L"WTSSendMessageW", 0) != 0) continue;
        EXPECT_NE(std::wstring::npos, call.find(L" からのメッセージ ")) << call;
        EXPECT_NE(std::wstring::npos, call.find(L"定期メンテナンスを開始します")) << call;
    }
    // The next command is sent only once this run's progress dialog has gone.
    WaitForRunToClose(main);

    // A program on both hosts.
    AgentPlatformRecorder::Reset();
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_RUN_PROGRAM));
    GuiDriver::RemoteDialog run = GuiDriver::WaitForDialog(main, IDD_CREATE_PROCESS);
    run.Type(IDC_COMMAND_LINE, L"notepad.exe");
    run.Click(IDOK);
    // One process start per host, each with the typed command line.
    ASSERT_TRUE(WaitFor([] { return CountCalls(L"CreateProcess") == 2; }))
        << testing::PrintToString(AgentPlatformRecorder::Calls());
    for (const std::wstring& call : AgentPlatformRecorder::Calls()) {
        if (call.rfind(L"CreateProcess", 0) != 0) continue;
        EXPECT_NE(std::wstring::npos, call.find(L"notepad.exe")) << call;
    }
    WaitForRunToClose(main);

    // Asset information: the agent's values (from this machine's WMI) in each host's asset record.
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_HOST_UPDATE_ASSET));
    // Done once both hosts' stored asset records hold at least one property.
    ASSERT_TRUE(WaitFor([&] {
        std::vector<CHost> read = ReadHosts(hosts);
        return read.size() == 2 && !read[0].AssetInfo.Properties.empty() && !read[1].AssetInfo.Properties.empty();
    }));
    WaitForRunToClose(main);
    // The first host's asset page shows them.
    ASSERT_TRUE(GuiDriver::SelectListRows(list, {RowOf(names, L"agent-1")}));
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_HOST_PROPERTIES));
    {
        GuiDriver::RemoteSheet sheet = GuiDriver::WaitForSheet(main, IDS_HOST_PROPERTIES);
        ASSERT_TRUE(sheet.ShowPage(L"資産情報"));
        GuiDriver::RemoteDialog page = sheet.Page();
        ASSERT_EQ(static_cast<UINT>(IDD_HOST_ASSET_PAGE), page.Template());
        std::vector<std::wstring> shown;
        // Rows with an empty value column are skipped. Every value the page shows must appear
        // among the stored properties of the first host.
        for (const auto& row : page.ListRows(IDC_HOST_ASSET_LIST, 2)) {
            if (!row[1].empty()) shown.push_back(row[1]);
        }
        EXPECT_FALSE(shown.empty());
        const CHost stored = ReadHosts({hosts[0]})[0];
        for (const std::wstring& value : shown) {
            bool found = false;
            for (const auto& [key, property] : stored.AssetInfo.Properties) found = found || property == value;
            EXPECT_TRUE(found) << value;
        }
        sheet.Cancel();
        sheet.WaitClosed();
    }

    // Host information: a state stored as unknown meanwhile becomes on again.
    {
        // The status is written to the store directly while the program runs. The refresh then has
        // to ask the agent again to bring both hosts back to on.
        CGavelinRegistryDB store(kStoreVersion2015, Groups);
        ASSERT_EQ(S_OK, store.Initialize());
        std::vector<CHost> unknown = ReadHosts(hosts);
        for (CHost& host : unknown) host.PowerStatus = PowerStatusUnknown;
        ASSERT_EQ(S_OK, store.UpdateHostStatus(unknown));
    }
    ASSERT_TRUE(GuiDriver::SelectListRows(list, {0, 1}));
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_HOST_REFRESH_INFO));
    EXPECT_TRUE(WaitFor([&] {
        std::vector<CHost> read = ReadHosts(hosts);
        return read.size() == 2 && read[0].PowerStatus == PowerStatusOn && read[1].PowerStatus == PowerStatusOn;
    }));
    EXPECT_EQ(0u, Exit(program, main));
}
