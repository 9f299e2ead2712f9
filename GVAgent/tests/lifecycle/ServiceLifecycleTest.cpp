// The service programs themselves, registered, started, used, stopped and unregistered through the service manager of
// the test prefix. Machine-wide names: this program runs serially.

#include "agent/GVAgentSvcModule.h"
#include "agent/GVAgentSvrConfig.h"
#include "agent/KeyCodeCipher.h"
#include "GavelinModule/GVAgentClient.h"
#include "protocol/AgentCommands.h"
#include "relay/MPRelayAgentConfig.h"
#include "relay/RelayMagicPacket.h"
#include "service/ScopedServiceHandle.h"
#include "support/LoopbackPeer.h"
#include "support/RecordingEventSink.h"
#include "support/TestPaths.h"

#include "base/RegKeyEx.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Upper bounds for a started program to exit and for a service to reach a state.
constexpr DWORD kProgramWaitMs = 60000;
constexpr DWORD kServiceWaitMs = 60000;

// Everything needed to run, register and check one service program. Each string is compared with
// what registration writes.
struct ServiceProgram {
    const wchar_t* file;
    const wchar_t* serviceName;
    const wchar_t* displayName;
    const wchar_t* appId;
    const wchar_t* appIdName;
    const wchar_t* exeName;
    const wchar_t* vendorKey;  // below HKLM, removed after each test
};

const ServiceProgram kAgent = {L"GVAgentSvc.exe", L"GVAGENTSVC", L"Gavelin Agent Service",
                               L"{BE63BF00-7355-4094-BC13-93AEEB19EF6C}", L"GVAgentSvc", L"GVAgentSvc.EXE",
                               kAgentRegistryKey};
const ServiceProgram kRelay = {L"GVRelaySvc.exe", L"GVRELAYSVC", L"Varud Ozurer Uvave Rodur Service",
                               L"{765D06D2-480D-4025-BCE9-6139FE79B17A}", L"GVRelaySvc", L"GVRelaySvc.EXE",
                               L"SOFTWARE\\Tanwick\\Varud Ozurer Uvave Rodur"};

// A program we start: its exit code, or the test fails and the program is ended after the wait.
struct Started {
    ScopedHandle process;
    DWORD threadId = 0;
};

// The command line is the quoted BinPath of the program followed by the arguments. If the process
// cannot start, a failure is recorded and the returned Started has no process, which WaitForExit
// turns into 0xFFFFFFFF.
Started StartProgram(const ServiceProgram& program, const std::wstring& arguments)
{
    std::wstring commandLine = L"\"" + BinPath(program.file) + L"\" " + arguments;
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION info = {};
    Started started;
    // commandLine.data() gives the writable buffer that CreateProcessW needs for its command line.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        ADD_FAILURE() << "cannot start " << ToUtf8(commandLine) << ": " << GetLastError();
        return started;
    }
    // The thread handle closes at the end of this scope. Only the thread id is kept, so WM_QUIT
    // can be posted to it.
    ScopedHandle thread(info.hThread);
    started.process.Reset(info.hProcess);
    started.threadId = info.dwThreadId;
    return started;
}

// Returns the exit code. It returns 0xFFFFFFFF when no process was started, or when the process
// did not end within kProgramWaitMs; in that case the process is terminated so it does not outlive
// the test.
DWORD WaitForExit(Started& started)
{
    if (!started.process.IsValid()) return 0xFFFFFFFF;
    if (WaitForSingleObject(started.process.Get(), kProgramWaitMs) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the program did not end";
        TerminateProcess(started.process.Get(), 1);
        return 0xFFFFFFFF;
    }
    DWORD code = 0;
    GetExitCodeProcess(started.process.Get(), &code);
    return code;
}

DWORD RunProgram(const ServiceProgram& program, const std::wstring& arguments)
{
    Started started = StartProgram(program, arguments);
    return WaitForExit(started);
}

// Comes back invalid both when the manager cannot be opened and when the service does not exist.
// Tests rely on this to check that a service is not registered.
ScopedServiceHandle OpenService(const ServiceProgram& program, DWORD access)
{
    ScopedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.IsValid()) return ScopedServiceHandle();
    return ScopedServiceHandle(OpenServiceW(manager.Get(), program.serviceName, access));
}

// Polls every 100 ms. Returns false on timeout, and also when the status query fails, for example
// once the service is gone.
bool WaitForState(SC_HANDLE service, DWORD state)
{
    ULONGLONG deadline = GetTickCount64() + kServiceWaitMs;
    SERVICE_STATUS status = {};
    while (QueryServiceStatus(service, &status) && GetTickCount64() < deadline) {
        if (status.dwCurrentState == state) return true;
        Sleep(100);
    }
    return false;
}

// A key counts as present when it can be opened.
bool KeyExists(HKEY root, const std::wstring& path)
{
    CRegKeyEx key;
    return key.Open(root, path.c_str()) == ERROR_SUCCESS;
}

// Read and write sharing lets a file that the service may still hold open be read. A file that
// cannot be opened gives empty text.
std::wstring ReadFileText(const std::wstring& path)
{
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (file.IsValid() && ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read) {
        bytes.append(buffer, read);
    }
    return FromCodePage(bytes, CP_ACP);
}

class ServiceLifecycleTest : public testing::Test {
protected:
    // Starts each test with neither program registered and no vendor settings, whatever an earlier
    // run left.
    void SetUp() override
    {
        for (const ServiceProgram* program : {&kAgent, &kRelay}) {
            RunProgram(*program, L"/UnregServer");  // leftovers of an interrupted run
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, program->vendorKey);
        }
    }
    // Runs /UnregServer only for a service that still exists, so a test that already unregistered
    // does not run it again. The vendor keys are deleted in every case.
    void TearDown() override
    {
        for (const ServiceProgram* program : {&kAgent, &kRelay}) {
            if (OpenService(*program, SERVICE_QUERY_STATUS).IsValid()) RunProgram(*program, L"/UnregServer");
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, program->vendorKey);
        }
    }

    // What "Service" leaves behind, and what "UnregServer" takes away again.
    void ExpectRegistered(const ServiceProgram& program, bool registered)
    {
        // Three places are checked: the AppID key named by the GUID, the AppID key named by the
        // executable, and the event-log source under Application.
        std::wstring appIdKey = std::wstring(L"AppID\\") + program.appId;
        std::wstring eventKey =
            std::wstring(L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\") + program.serviceName;
        EXPECT_EQ(KeyExists(HKEY_CLASSES_ROOT, appIdKey), registered);
        EXPECT_EQ(KeyExists(HKEY_CLASSES_ROOT, std::wstring(L"AppID\\") + program.exeName), registered);
        EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, eventKey), registered);
        // For an unregistered program, only the absence of the three keys is checked.
        if (!registered) return;

        CRegKeyEx key;
        std::wstring text;
        ASSERT_EQ(key.Open(HKEY_CLASSES_ROOT, appIdKey.c_str()), ERROR_SUCCESS);
        // A null value name reads the key's default value.
        EXPECT_EQ(key.QueryString(nullptr, text), ERROR_SUCCESS);
        EXPECT_EQ(text, program.appIdName);
        EXPECT_EQ(key.QueryString(L"LocalService", text), ERROR_SUCCESS);
        EXPECT_EQ(text, program.serviceName);
        ASSERT_EQ(key.Open(HKEY_CLASSES_ROOT, (std::wstring(L"AppID\\") + program.exeName).c_str()), ERROR_SUCCESS);
        EXPECT_EQ(key.QueryString(L"AppID", text), ERROR_SUCCESS);
        EXPECT_EQ(text, program.appId);
        ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, eventKey.c_str()), ERROR_SUCCESS);
        EXPECT_EQ(key.QueryString(L"EventMessageFile", text), ERROR_SUCCESS);
        // Compared without regard to ASCII case, since the stored path may differ in case from
        // BinPath.
        EXPECT_TRUE(EqualsIgnoreAsciiCase(text, BinPath(program.file))) << ToUtf8(text);
        DWORD types = 0;
        EXPECT_EQ(key.QueryDWORD(L"TypesSupported", types), ERROR_SUCCESS);
        EXPECT_EQ(types, 7u);

        ScopedServiceHandle service = OpenService(program, SERVICE_QUERY_CONFIG);
        ASSERT_TRUE(service.IsValid());
        DWORD size = 0;
        // The first call, with no buffer, only reports the needed size; the second call fills a
        // buffer of that size.
        QueryServiceConfigW(service.Get(), nullptr, 0, &size);
        std::vector<BYTE> buffer(size);
        auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
        ASSERT_TRUE(QueryServiceConfigW(service.Get(), config, size, &size));
        EXPECT_EQ(config->dwServiceType, 0x110u);
        EXPECT_EQ(config->dwStartType, static_cast<DWORD>(SERVICE_AUTO_START));
        EXPECT_EQ(config->dwErrorControl, static_cast<DWORD>(SERVICE_ERROR_NORMAL));
        // The binary path must be the quoted program path with no arguments after it.
        EXPECT_TRUE(EqualsIgnoreAsciiCase(config->lpBinaryPathName, L"\"" + BinPath(program.file) + L"\""))
            << ToUtf8(config->lpBinaryPathName);
        EXPECT_STREQ(config->lpDisplayName, program.displayName);
    }

    // Starts the installed service and waits until it runs.
    ScopedServiceHandle StartInstalled(const ServiceProgram& program)
    {
        // Uses EXPECT rather than ASSERT, so the test carries on and later steps report what they
        // see. The handle is returned even when invalid.
        ScopedServiceHandle service = OpenService(program, SERVICE_START | SERVICE_STOP | SERVICE_QUERY_STATUS);
        EXPECT_TRUE(service.IsValid());
        EXPECT_TRUE(StartServiceW(service.Get(), 0, nullptr)) << GetLastError();
        EXPECT_TRUE(WaitForState(service.Get(), SERVICE_RUNNING));
        return service;
    }

    // The order matters: stop, wait for stopped, release the handle, then unregister. After that,
    // neither the service nor its registry entries may remain.
    void StopAndUnregister(const ServiceProgram& program, ScopedServiceHandle& service)
    {
        SERVICE_STATUS status = {};
        EXPECT_TRUE(ControlService(service.Get(), SERVICE_CONTROL_STOP, &status)) << GetLastError();
        EXPECT_TRUE(WaitForState(service.Get(), SERVICE_STOPPED));
        // This handle is released before /UnregServer, because an open handle can keep a deleted
        // service in the service manager.
        service.Reset();
        EXPECT_EQ(RunProgram(program, L"/UnregServer"), 0u);
        EXPECT_FALSE(OpenService(program, SERVICE_QUERY_STATUS).IsValid());
        ExpectRegistered(program, false);
    }

    // Keeps Winsock initialized for the clients, and gives each test its own folder for log files.
    WinsockInit m_winsock;
    ScratchFolder m_folder;
};

TEST_F(ServiceLifecycleTest, AgentInstallsStartsAnswersStopsAndUnregisters)
{
    // A free port keeps the service from clashing with another listener.
    USHORT port = FindFreeTcpPort();
    std::wstring logFile = m_folder.Path(L"agent.log");
    {
        CRegKeyEx settings;  // made by the setup, filled by the administrator
        ASSERT_EQ(settings.Create(HKEY_LOCAL_MACHINE, kAgentSettingsKey), ERROR_SUCCESS);
        // Written before install, so the service reads them when it starts. A low level lets the
        // INFO entries checked below reach the file.
        settings.SetDWORD(L"Port", port);
        settings.SetDWORD(L"LogLevel", 1);
        settings.SetString(L"LogFile", logFile);
    }
    // /Key stores the key code and /Service registers the service. Exit code 0 means both steps
    // succeeded.
    ASSERT_EQ(RunProgram(kAgent, L"/Install /Key secret /Service"), 0u);
    ExpectRegistered(kAgent, true);
    std::wstring computerName;
    ASSERT_EQ(GetComputerNameText(computerName), S_OK);
    // The stored key, loaded through the configuration for this computer's name, comes back as
    // given.
    EXPECT_EQ(CGVAgentSvrConfig::Load(computerName).Key, L"secret");

    ScopedServiceHandle service = StartInstalled(kAgent);
    struct Case {
        const wchar_t* key;
        DWORD expected;
    } cases[] = {{L"secret", S_OK}, {L"guess", static_cast<DWORD>(AGENT_E_KEY_MISMATCH)}};
    for (const Case& c : cases) {
        CGVAgentClient client;
        ASSERT_EQ(client.Connect(L"127.0.0.1", port, c.key), S_OK);
        // Seeded with a value neither case expects, so a result that is never written fails the
        // check.
        DWORD result = 0x12345678;
        EXPECT_EQ(client.ExecuteCommand(CMD_NOOP, result), S_OK);
        EXPECT_EQ(result, c.expected);
    }
    StopAndUnregister(kAgent, service);

    // Read after stop and unregister, so the stop entry has been written.
    std::wstring log = ReadFileText(logFile);
    // Each entry is matched in two parts, because the thread id between them differs from thread
    // to thread.
    EXPECT_NE(log.find(Format(L",INFO,1,Gavelin Agent サーバを開始しました。,[Thread ID: 0x")), std::wstring::npos);
    EXPECT_NE(log.find(Format(L"] Gavelin Agent started on port %u.\r\n", port)), std::wstring::npos);
    EXPECT_NE(log.find(L",INFO,3,接続要求を受信しました。,"), std::wstring::npos);
    EXPECT_NE(log.find(L"] Request Recieved from 127.0.0.1.\r\n"), std::wstring::npos);
    EXPECT_NE(log.find(L"] Gavelin Agent stopped.\r\n"), std::wstring::npos);
}

TEST_F(ServiceLifecycleTest, InstallWithoutKeyCodeEndsWithFailure)
{
    CRegKeyEx settings;
    ASSERT_EQ(settings.Create(HKEY_LOCAL_MACHINE, kAgentSettingsKey), ERROR_SUCCESS);
    // /Key with no value ends the program with E_FAIL before it stores anything or handles
    // /Service.
    EXPECT_EQ(RunProgram(kAgent, L"/Install /Service /Key"), static_cast<DWORD>(E_FAIL));
    std::wstring stored;
    EXPECT_EQ(settings.QueryString(L"Key", stored), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(OpenService(kAgent, SERVICE_QUERY_STATUS).IsValid()) << "no other switch ran";
}

TEST_F(ServiceLifecycleTest, AgentRunsInTheForegroundUntilQuit)
{
    // Registered as a plain server, the program runs the same server in the foreground until WM_QUIT.
    USHORT port = FindFreeTcpPort();
    {
        CRegKeyEx settings;
        ASSERT_EQ(settings.Create(HKEY_LOCAL_MACHINE, kAgentSettingsKey), ERROR_SUCCESS);
        settings.SetDWORD(L"Port", port);
    }
    // /RegServer registers the program without creating a service.
    ASSERT_EQ(RunProgram(kAgent, L"/RegServer"), 0u);
    EXPECT_FALSE(OpenService(kAgent, SERVICE_QUERY_STATUS).IsValid());

    // "Install" without another switch stores the key code and then runs.
    Started program = StartProgram(kAgent, L"/Install /Key secret");
    // One deadline covers both the polling and the posting of WM_QUIT.
    ULONGLONG deadline = GetTickCount64() + kProgramWaitMs;
    // Starts at 1, so it reads 0 only after a NOOP has succeeded.
    DWORD result = 1;
    // Polls because the server needs time to start listening. Failed attempts are retried every
    // 200 ms.
    while (GetTickCount64() < deadline) {
        CGVAgentClient client;
        if (SUCCEEDED(client.Connect(L"127.0.0.1", port, L"secret")) &&
            SUCCEEDED(client.ExecuteCommand(CMD_NOOP, result))) {
            break;
        }
        Sleep(200);
    }
    EXPECT_EQ(result, 0u);
    while (!PostThreadMessageW(program.threadId, WM_QUIT, 0, 0) && GetTickCount64() < deadline) Sleep(100);
    EXPECT_EQ(WaitForExit(program), 0u);
    EXPECT_EQ(RunProgram(kAgent, L"/UnregServer"), 0u);
}

// The start of the agent itself, in this process, to see what it logs.
class TestableAgentModule : public CGVAgentSvcModule {
public:
    using CGVAgentSvcModule::PreMessageLoop;
    using CGVAgentSvcModule::StopWork;
};

// A key code enciphered for another computer name cannot be deciphered here. The module logs an
// error at start and then answers every key with AGENT_E_KEY_MISMATCH, even the empty one and the
// key that was enciphered.
TEST_F(ServiceLifecycleTest, UndecipherableKeyCodeIsLoggedAtStartAndRefusesEveryone)
{
    std::wstring stored;
    ASSERT_EQ(EncipherKeyCode(L"ANOTHER-COMPUTER", L"secret", stored), S_OK);
    {
        CRegKeyEx settings;
        ASSERT_EQ(settings.Create(HKEY_LOCAL_MACHINE, kAgentSettingsKey), ERROR_SUCCESS);
        ASSERT_EQ(settings.SetString(L"Key", stored), ERROR_SUCCESS);
    }
    // The sink is installed before the start, so the first event is captured.
    ScopedRecordingSink sink;
    TestableAgentModule module;
    ASSERT_EQ(module.PreMessageLoop(), S_OK);  // on the default port: no other setting is read
    auto events = sink->Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].source, L"GVAGENTSVC");
    EXPECT_EQ(events[0].type, EVENTLOG_ERROR_TYPE);
    // Only the localized part, before the first newline, is compared.
    EXPECT_EQ(events[0].text.substr(0, events[0].text.find(L'\n')),
              L"保存されたキーコードを復号できません。すべての要求を拒否します。");
    for (const wchar_t* key : {L"", L"secret"}) {
        CGVAgentClient client;
        ASSERT_EQ(client.Connect(L"127.0.0.1", kAgentDefaultPort, key), S_OK);
        DWORD result = 0;
        EXPECT_EQ(client.ExecuteCommand(CMD_NOOP, result), S_OK);
        EXPECT_EQ(result, static_cast<DWORD>(AGENT_E_KEY_MISMATCH));
    }
    // Ends the server that PreMessageLoop started in this process.
    module.StopWork();
}

// Per-user registration writes the AppID under HKCU Software\Classes and creates no service.
// Per-user unregistration removes that key again.
TEST_F(ServiceLifecycleTest, PerUserRegistrationUsesTheUsersClasses)
{
    std::wstring appIdKey = std::wstring(L"Software\\Classes\\AppID\\") + kAgent.appId;
    EXPECT_EQ(RunProgram(kAgent, L"/RegServerPerUser"), 0u);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, appIdKey));
    EXPECT_FALSE(OpenService(kAgent, SERVICE_QUERY_STATUS).IsValid());
    EXPECT_EQ(RunProgram(kAgent, L"/UnregServerPerUser"), 0u);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, appIdKey));
}

TEST_F(ServiceLifecycleTest, RelayInstallsStartsRelaysStopsAndUnregisters)
{
    // The listener stands in for the broadcast target and receives the forwarded datagram.
    CLoopbackDatagramListener listener;
    USHORT port = FindFreeTcpPort();
    {
        CRegKeyEx settings;
        ASSERT_EQ(settings.Create(HKEY_LOCAL_MACHINE, kRelaySettingsKey), ERROR_SUCCESS);
        settings.SetDWORD(L"Port", port);
        settings.SetString(L"BroadcastAddress", L"127.0.0.1");  // never the real broadcast in tests
        // The magic packet is sent to the listener's port on 127.0.0.1.
        settings.SetDWORD(L"MagicPacketPort", listener.Port());
    }
    // /Service alone registers the relay; no key code is involved.
    ASSERT_EQ(RunProgram(kRelay, L"/Service"), 0u);
    ExpectRegistered(kRelay, true);
    ScopedServiceHandle service = StartInstalled(kRelay);

    const BYTE mac[6] = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    MagicPacket packet = BuildMagicPacket(mac);
    {
        ScopedSocket s = ConnectLoopback(port);
        ASSERT_TRUE(s.IsValid());
        ASSERT_TRUE(SendBytes(s.Get(), packet.data(), static_cast<int>(packet.size())));
        // Waits for the relay to close the connection before looking for the datagram.
        EXPECT_TRUE(WaitForClose(s.Get(), 5000));
    }
    BYTE datagram[256];
    // A magic packet is 102 bytes: 6 bytes of 0xFF and 16 copies of the 6-byte MAC (6 + 96).
    ASSERT_EQ(listener.Receive(datagram, sizeof(datagram), 5000), 102);
    // The datagram must carry the packet unchanged.
    EXPECT_EQ(memcmp(datagram, packet.data(), 102), 0);

    StopAndUnregister(kRelay, service);
}

} // namespace
