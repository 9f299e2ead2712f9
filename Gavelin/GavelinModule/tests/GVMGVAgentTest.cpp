// The real GVMGVAgent.dll, loaded from its folder beside the programs, against the real agent server with its real
// command dispatcher on 127.0.0.1. The agent's platform calls reach the recorder, never the machine.

#include "agent/AssetInfoJsonBuilder.h"
#include "agent/GVAgentCommandDispatcher.h"
#include "agent/GVAgentServer.h"
#include "model/AssetInfoJsonParser.h"
#include "plugin/PluginExports.h"
#include "protocol/AgentCommands.h"
#include "protocol/AgentPacket.h"
#include "service/ServiceLog.h"
#include "support/AgentPlatformRecorder.h"
#include "support/LoopbackPeer.h"
#include "support/RawAgentPackets.h"
#include "support/TestPaths.h"
#include "xml/AssetMasterDBLoader.h"

#include "base/ComPtr.h"
#include "base/CriticalSection.h"
#include "base/GavelinParams.h"
#include "base/Module.h"
#include "base/ScopedBstr.h"
#include "base/ScopedComInit.h"
#include "base/ScopedHandle.h"
#include "base/ScopedSocket.h"
#include "base/ScopedVariant.h"
#include "base/Text.h"
#include "base/Thread.h"

#include <gtest/gtest.h>

#include <wbemidl.h>

#include <map>
#include <memory>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Calls = std::vector<std::wstring>;

// The real dispatcher, watched: which codes reached it, and (for the result mapping) a code answered in its place.
class CWatchingDispatcher : public IAgentCommandDispatcher {
public:
    // Every code is recorded, then either a canned answer set by Answer is returned or the call
    // goes on to the real dispatcher. The answer is copied out under the lock, and the real
    // dispatch runs after the lock is released, so a slow command never holds up Codes, Clear or
    // Answer on other threads.
    HRESULT DispatchCommand(CAgentChannel& channel, DWORD commandCode) override
    {
        // An optional separates "no canned answer" from every HRESULT, S_OK included, so S_OK can
        // be canned as well.
        std::optional<HRESULT> answer;
        {
            ScopedLock hold(m_lock);
            m_codes.push_back(commandCode);
            auto found = m_answers.find(commandCode);
            if (found != m_answers.end()) answer = found->second;
        }
        // A canned answer skips the real dispatcher entirely, so that code makes no platform call
        // at all.
        if (answer) return *answer;
        return m_real.DispatchCommand(channel, commandCode);
    }
    // Returns a copy taken under the lock, so the test can compare it while server threads may
    // still be appending.
    std::vector<DWORD> Codes()
    {
        ScopedLock hold(m_lock);
        return m_codes;
    }
    // Drops both the recorded codes and the canned answers; tests call it before each case so
    // neither leaks from one case into the next.
    void Clear()
    {
        ScopedLock hold(m_lock);
        m_codes.clear();
        m_answers.clear();
    }
    // The answer holds for this code until Clear; a second Answer for the same code replaces the
    // first, as map operator[] overwrites.
    void Answer(DWORD code, HRESULT result)
    {
        ScopedLock hold(m_lock);
        m_answers[code] = result;
    }

private:
    // Guards m_codes and m_answers, which the server's threads and the test thread both touch.
    CriticalSection m_lock;
    CGVAgentCommandDispatcher m_real;
    std::vector<DWORD> m_codes;
    std::map<DWORD, HRESULT> m_answers;
};

using OperationExport = HRESULT(WINAPI*)(const ModuleTarget*, LPCWSTR, ModuleRequest*);

// Each test loads the plug-in DLL, takes its string-freeing export, and starts a real agent server
// bound to loopback whose dispatcher is the watching one. The port is read back from the server
// only after Start, and the recorder is emptied last, so every test begins with no recorded calls.
class GVMGVAgentTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here ends SetUp early; TearDown still runs, which is why it checks
        // m_server before use.
        ASSERT_EQ(m_plugin.Load(BinPath(L"GavelinModule\\GVMGVAgent.dll").c_str()), S_OK);
        ASSERT_EQ(m_plugin.GetProc(L"GVMFreeStringW", &m_freeString), S_OK);
        ConfigureServiceLog(ServiceLogSettings());
        CGVAgentSvrConfig config;
        config.Key = L"secret";
        config.KeyState = KeyCodeState::Deciphered;
        // Port 0 here and ListeningPort afterwards: the port actually used comes from the server
        // rather than being fixed by the test.
        config.Port = 0;
        config.BindAddress = L"127.0.0.1";
        // Shared with the server, and the test keeps its own pointer so it can read codes and can
        // answers while the server dispatches.
        m_dispatcher = std::make_shared<CWatchingDispatcher>();
        m_server = std::make_unique<CGVAgentServer>(config, m_dispatcher);
        ASSERT_EQ(m_server->Start(), S_OK);
        m_port = m_server->ListeningPort();
        AgentPlatformRecorder::Reset();
    }
    void TearDown() override
    {
        // m_server is null when SetUp stopped before creating it.
        if (m_server) m_server->Stop();
        AgentPlatformRecorder::Reset();
    }

    // Uses EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
    // value. A missing export records a failure and yields null, which Call turns into E_FAIL.
    OperationExport Export(const wchar_t* name)
    {
        OperationExport operation = nullptr;
        EXPECT_EQ(m_plugin.GetProc(name, &operation), S_OK) << name;
        return operation;
    }

    // "USEIPADDR=1&PORT=<agent>&KEY=secret" plus the extra pairs.
    std::wstring Options(const std::wstring& extra = L"", const wchar_t* key = L"secret")
    {
        // For example, with port 8147 and extra "PWROFF=5" this gives
        // "USEIPADDR=1&PORT=8147&KEY=secret&PWROFF=5".
        std::wstring options = Format(L"USEIPADDR=1&PORT=%u&KEY=%ls", m_port, key);
        if (!extra.empty()) options += L"&" + extra;
        return options;
    }

    // 0x7F000001 is 127.0.0.1. The host name lies under the reserved .invalid domain and never
    // resolves, so a call that succeeds must have reached the agent by the address.
    static ModuleTarget Loopback()
    {
        ModuleTarget target = {};
        target.IPAddress = 0x7F000001;
        target.HostName = L"no-such-host.invalid";
        return target;
    }

    // Builds a request around the optional input, calls the export on the loopback target and
    // returns its HRESULT unchanged. When the plug-in hands back text, the text is copied, its
    // reported length is checked to count the terminator (for "ab" it must be 3), and it is
    // released through the plug-in's own GVMFreeStringW, not any allocator of the test.
    HRESULT Call(const wchar_t* name, const std::wstring& options, const wchar_t* input = nullptr,
                 std::wstring* output = nullptr, HANDLE cancelEvent = nullptr)
    {
        OperationExport operation = Export(name);
        // A missing export was already recorded as a failure by Export; E_FAIL keeps the caller's
        // comparison from passing by accident.
        if (!operation) return E_FAIL;
        ModuleTarget target = Loopback();
        DWORD length = 0;
        ModuleRequest request = {};
        request.Size = sizeof(request);
        request.InputText = input;
        request.OutputLength = &length;
        request.CancelEvent = cancelEvent;
        HRESULT hr = operation(&target, options.c_str(), &request);
        if (request.OutputText) {
            if (output) *output = request.OutputText;
            // OutputLength counts characters including the terminator.
            EXPECT_EQ(length, wcslen(request.OutputText) + 1);
            m_freeString(request.OutputText);
        }
        return hr;
    }

    // Declared first, so Winsock is set up before, and torn down after, the plug-in and the server
    // that use sockets; members are destroyed in reverse order.
    WinsockInit m_winsock;
    // Loaded in SetUp; one test frees it explicitly while a thread that called it is still alive.
    CModule m_plugin;
    HRESULT(WINAPI* m_freeString)(LPWSTR) = nullptr;
    std::shared_ptr<CWatchingDispatcher> m_dispatcher;
    std::unique_ptr<CGVAgentServer> m_server;
    USHORT m_port = 0;
};

const wchar_t* const kPrivilege = L"EnableShutdownPrivilege";

// For example, Exit(L"0x00000006") gives "ExitWindowsEx flags=0x00000006 reason=0x0".
std::wstring Exit(const wchar_t* flags) { return std::wstring(L"ExitWindowsEx flags=") + flags + L" reason=0x0"; }

// The recorded sequence of a log off queries the console session twice; forced and plain log off
// both expect exactly these four calls.
const Calls kLogoffCalls = {
    L"WTSGetActiveConsoleSessionId -> 1",
    L"WTSQueryUserToken session=1",
    L"WTSGetActiveConsoleSessionId -> 1",
    L"WTSLogoffSession server=current session=1 wait=1",
};

// Each export must send exactly one command and the agent must make exactly the listed calls in
// order. The option value becomes the command code, and for shutdown and reboot also the
// ExitWindowsEx flags: PWROFF=5 sends code 5, which is recorded as flags=0x00000005. Without the
// option the export's default is sent, for example 12 for shutdown.
TEST_F(GVMGVAgentTest, EachExportSendsItsCommandAndTheAgentMakesItsCalls)
{
    struct Case {
        const char* what;
        const wchar_t* exportName;
        std::wstring options;
        DWORD code;
        Calls calls;
    };
    const Case cases[] = {
        {"shutdown default: power off, forced", L"GVMShutdownW", L"", 12, {kPrivilege, Exit(L"0x0000000C")}},
        {"shutdown PWROFF=1: plain shutdown", L"GVMShutdownW", L"PWROFF=1", 1, {kPrivilege, Exit(L"0x00000001")}},
        {"shutdown PWROFF=5", L"GVMShutdownW", L"PWROFF=5", 5, {kPrivilege, Exit(L"0x00000005")}},
        {"shutdown PWROFF=8", L"GVMShutdownW", L"PWROFF=8", 8, {kPrivilege, Exit(L"0x00000008")}},
        {"reboot default: forced", L"GVMRebootW", L"", 6, {kPrivilege, Exit(L"0x00000006")}},
        {"reboot REBOOT=2", L"GVMRebootW", L"REBOOT=2", 2, {kPrivilege, Exit(L"0x00000002")}},
        {"log off default (forced) uses the session call", L"GVMLogoffW", L"", 4, kLogoffCalls},
        {"log off plain behaves alike", L"GVMLogoffW", L"LOGOFF=0", 0, kLogoffCalls},
        {"sleep default", L"GVMSuspendW", L"", 16,
         {L"IsPwrSuspendAllowed", kPrivilege, L"SetSystemPowerState suspend=1 force=0"}},
        {"sleep forced", L"GVMSuspendW", L"SUSPEND=20", 20,
         {L"IsPwrSuspendAllowed", kPrivilege, L"SetSystemPowerState suspend=1 force=1"}},
        {"hibernate takes the privilege too", L"GVMHibernateW", L"", 32,
         {L"IsPwrHibernateAllowed", kPrivilege, L"SetSuspendState hibernate=1 force=0 wakeupEventsDisabled=0"}},
        {"hibernate forced", L"GVMHibernateW", L"HIBERNATE=36", 36,
         {L"IsPwrHibernateAllowed", kPrivilege, L"SetSuspendState hibernate=1 force=1 wakeupEventsDisabled=0"}},
        {"no-op touches nothing", L"GVMNoopW", L"", CMD_NOOP, {}},
    };
    // The recorder and dispatcher are reset per case, so only this case's code and calls are
    // compared.
    for (const Case& c : cases) {
        AgentPlatformRecorder::Reset();
        m_dispatcher->Clear();
        EXPECT_EQ(Call(c.exportName, Options(c.options)), S_OK) << c.what;
        // A one-element vector: a retried or second command fails the comparison just as a missing
        // one does.
        EXPECT_EQ(m_dispatcher->Codes(), std::vector<DWORD>{c.code}) << c.what;
        EXPECT_EQ(AgentPlatformRecorder::Calls(), c.calls) << c.what;
    }
}

// The input is itself an option string. "+" becomes a space and the percent escapes are UTF-8, so
// the message arrives as five characters, 10 bytes, the same size as "Title". A missing input, or
// input that is no option string, still sends a message, with both texts empty.
TEST_F(GVMGVAgentTest, TextOperationsSendTheirInput)
{
    AgentRecorderAnswers answers;
    answers.linkedTokenError = ERROR_NO_SUCH_LOGON_SESSION;  // a standard user: the session's own token is used
    struct Case {
        const char* what;
        const wchar_t* exportName;
        std::wstring options;
        const wchar_t* input;
        DWORD code;
        Calls calls;
    };
    const Case cases[] = {
        {"message", L"GVMSendMessageW", L"", L"MESSAGE=%e3%81%93%e3%82%93+hi&CAPTION=Title", CMD_SEND_MESSAGE,
         {L"WTSEnumerateSessionsW server=current version=1",
          L"WTSSendMessageW session=1 title=\"Title\" (10 bytes) message=\"こん hi\" (10 bytes) style=0 "
          L"timeout=1000 wait=0",
          L"WTSFreeMemory"}},
        {"message without request: empty texts", L"GVMSendMessageW", L"", nullptr, CMD_SEND_MESSAGE,
         {L"WTSEnumerateSessionsW server=current version=1",
          L"WTSSendMessageW session=1 title=\"\" (0 bytes) message=\"\" (0 bytes) style=0 timeout=1000 wait=0",
          L"WTSFreeMemory"}},
        {"a text that is no option string still sends empty texts", L"GVMSendMessageW", L"", L"just words",
         CMD_SEND_MESSAGE,
         {L"WTSEnumerateSessionsW server=current version=1",
          L"WTSSendMessageW session=1 title=\"\" (0 bytes) message=\"\" (0 bytes) style=0 timeout=1000 wait=0",
          L"WTSFreeMemory"}},
        {"program as the console user, with the user's environment", L"GVMCreateProcessW", L"",
         L"CMDLINE=notepad.exe+%22a+b.txt%22", CMD_CREATE_PROCESS,
         {L"WTSGetActiveConsoleSessionId -> 1", L"WTSQueryUserToken session=1",
          L"GetTokenInformation TokenLinkedToken", L"DuplicateTokenEx access=0x02000000 level=2 type=1",
          L"CreateEnvironmentBlock inherit=0",
          L"CreateProcessAsUserW \"notepad.exe \"a b.txt\"\" inherit=0 flags=0x00000400 environment=user "
          L"directory=service desktop=winsta0\\default show=default",
          L"DestroyEnvironmentBlock"}},
        {"program hidden in the agent's context", L"GVMCreateProcessW", L"RUNASSVC=1", L"CMDLINE=notepad.exe",
         CMD_CREATE_PROCESS_HIDDEN,
         {L"CreateProcessW \"notepad.exe\" inherit=0 flags=0x00000000 environment=service directory=service "
          L"desktop=(none) show=hidden"}},
    };
    for (const Case& c : cases) {
        // The same answers apply to every case, so each program start goes down the standard-user
        // token path.
        AgentPlatformRecorder::Reset(answers);
        m_dispatcher->Clear();
        EXPECT_EQ(Call(c.exportName, Options(c.options), c.input), S_OK) << c.what;
        EXPECT_EQ(m_dispatcher->Codes(), std::vector<DWORD>{c.code}) << c.what;
        EXPECT_EQ(AgentPlatformRecorder::Calls(), c.calls) << c.what;
    }
}

// A process start takes at most 32,767 characters with the terminator, so 32,766 is the longest
// command line accepted and 32,767 is already refused. Refusal must come before any platform call.
TEST_F(GVMGVAgentTest, OverlongTextsAreRefusedBeforeAnythingRuns)
{
    struct Case {
        const char* what;
        const wchar_t* exportName;
        std::wstring input;
        HRESULT expected;
    };
    const Case cases[] = {
        // A process start takes 32,767 characters with the terminator.
        {"command line beyond what a process start takes", L"GVMCreateProcessW",
         L"CMDLINE=" + std::wstring(32768, L'a'), E_INVALIDARG},
        {"a command line that leaves no room for the terminator", L"GVMCreateProcessW",
         L"CMDLINE=" + std::wstring(32767, L'a'), E_INVALIDARG},
        {"option text beyond the bound", L"GVMSendMessageW", L"MESSAGE=" + std::wstring(70000, L'm'), E_INVALIDARG},
        {"the longest command line is taken", L"GVMCreateProcessW", L"CMDLINE=" + std::wstring(32766, L'a'), S_OK},
    };
    for (const Case& c : cases) {
        AgentPlatformRecorder::Reset();
        EXPECT_EQ(Call(c.exportName, Options(L"RUNASSVC=1"), c.input.c_str()), c.expected) << c.what;
        // With RUNASSVC=1 an accepted start records exactly one call, CreateProcessW; a refused
        // one records nothing.
        EXPECT_EQ(AgentPlatformRecorder::Calls().size(), c.expected == S_OK ? 1u : 0u) << c.what;
    }
}

// Of sessions 1 to 3 only 1 and 3 are active, and only those two must receive the message; the
// disconnected session 2 must not.
TEST_F(GVMGVAgentTest, MessageGoesToActiveSessionsOnly)
{
    AgentRecorderAnswers answers;
    answers.sessions = {{1, WTSActive}, {2, WTSDisconnected}, {3, WTSActive}};
    AgentPlatformRecorder::Reset(answers);
    EXPECT_EQ(Call(L"GVMSendMessageW", Options(), L"MESSAGE=m&CAPTION=c"), S_OK);
    Calls sent;
    for (const std::wstring& call : AgentPlatformRecorder::Calls()) {
        // rfind at position 0 is a starts-with test. 26 characters is "WTSSendMessageW session=N "
        // for a one-digit session, so title and text details drop out of the comparison.
        if (call.rfind(L"WTSSendMessageW", 0) == 0) sent.push_back(call.substr(0, 26));
    }
    EXPECT_EQ(sent, (Calls{L"WTSSendMessageW session=1 ", L"WTSSendMessageW session=3 "}));
}

// Each case makes one platform call fail through the recorder and checks the HRESULT the export
// returns. Designated initializers leave every other answer at its default.
TEST_F(GVMGVAgentTest, AgentResultsMapToHResults)
{
    struct Case {
        const char* what;
        AgentRecorderAnswers answers;
        const wchar_t* exportName;
        HRESULT expected;
    };
    const Case cases[] = {
        {"ExitWindowsEx refused", {.failureError = ERROR_ACCESS_DENIED, .exitWindowsResult = FALSE},
         L"GVMShutdownW", E_ACCESSDENIED},
        {"privilege refused", {.privilegeError = ERROR_NOT_ALL_ASSIGNED}, L"GVMRebootW",
         HRESULT_FROM_WIN32(ERROR_NOT_ALL_ASSIGNED)},
        {"nobody logged on", {.queryUserTokenError = ERROR_NO_TOKEN}, L"GVMLogoffW",
         static_cast<HRESULT>(0x80070555)},
        {"no console session", {.consoleSessionId = 0xFFFFFFFF}, L"GVMLogoffW", static_cast<HRESULT>(0x80070555)},
        {"no sleep on this machine", {.suspendAllowed = FALSE}, L"GVMSuspendW", CO_E_NOT_SUPPORTED},
        {"no hibernation on this machine", {.hibernateAllowed = FALSE}, L"GVMHibernateW", CO_E_NOT_SUPPORTED},
        {"the session list cannot be read", {.failureError = ERROR_ACCESS_DENIED, .enumerateSessionsResult = FALSE},
         L"GVMSendMessageW", E_ACCESSDENIED},
    };
    for (const Case& c : cases) {
        AgentPlatformRecorder::Reset(c.answers);
        EXPECT_EQ(Call(c.exportName, Options()), c.expected) << c.what;
    }
    // Positive Win32 codes become their HRESULT; negative results arrive unchanged.
    m_dispatcher->Answer(12, static_cast<HRESULT>(ERROR_ACCESS_DENIED));
    // 12 is the shutdown export's default code, so the canned answer is returned in place of the
    // real dispatch: ERROR_ACCESS_DENIED, a positive Win32 code, must come back as E_ACCESSDENIED.
    EXPECT_EQ(Call(L"GVMShutdownW", Options()), E_ACCESSDENIED);
    m_dispatcher->Answer(12, CO_E_NOT_SUPPORTED);
    // A negative HRESULT such as CO_E_NOT_SUPPORTED passes through unchanged.
    EXPECT_EQ(Call(L"GVMShutdownW", Options()), CO_E_NOT_SUPPORTED);
}

// Every export, given any of five near misses of the key, must fail with AGENT_E_KEY_MISMATCH. No
// command may reach the dispatcher and no platform call may be recorded, so the key is checked
// before dispatch.
TEST_F(GVMGVAgentTest, WrongKeyIsRefusedBeforeAnyCommandRuns)
{
    const wchar_t* const exports[] = {L"GVMShutdownW", L"GVMRebootW", L"GVMLogoffW", L"GVMSuspendW",
                                      L"GVMHibernateW", L"GVMNoopW", L"GVMSendMessageW", L"GVMCreateProcessW",
                                      L"GVMGetPropertyW"};
    // Near misses of the key: first, middle and last character, and none at all.
    for (const wchar_t* key : {L"Secret", L"seXret", L"secreT", L"", L"secret2"}) {
        for (const wchar_t* name : exports) {
            AgentPlatformRecorder::Reset();
            m_dispatcher->Clear();
            std::wstring output = L"untouched";
            EXPECT_EQ(Call(name, Options(L"", key), L"MESSAGE=x&CMDLINE=notepad.exe", &output), AGENT_E_KEY_MISMATCH)
                << name;
            // No code at all reached the dispatcher, not even a no-op.
            EXPECT_TRUE(m_dispatcher->Codes().empty()) << name;
            EXPECT_TRUE(AgentPlatformRecorder::Calls().empty()) << name;
        }
    }
}

TEST_F(GVMGVAgentTest, TricklingReplyEndsAtCancelOrAtItsDeadline)
{
    // Whoever answers at the host's address may trickle a reply a chunk at a time, each well within the packet
    // time-out. The run's Cancel ends the item within a second; without it the reply fails at a deadline that suits
    // its size (3,000 bytes: 15 chunks), long before the 15 s the chunks would take.
    constexpr DWORD kAnnounced = 3000;
    // One chunk a second: 3,000 bytes in 15 chunks would take 15 s at this pace.
    constexpr DWORD kIntervalMs = 1000;
    struct Case {
        const char* name;
        bool cancel;
        HRESULT expected;
        ULONGLONG atLeastMs, belowMs;  // after the cancel, or after the start
    } cases[] = {
        {"cancel", true, HRESULT_FROM_WIN32(WSAEINTR), 0, 1000},
        {"deadline", false, HRESULT_FROM_WIN32(WSAETIMEDOUT), 5000, 5000 + 15 * 20 + 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A scripted peer stands in for the agent here; the options carry its port, not m_port, so
        // the fixture's server plays no part.
        CScriptedPeer agent([](SOCKET s) { ServeTricklingReply(s, CMD_GET_PROPERTY, kAnnounced, kIntervalMs); });
        // A manual-reset event that starts unsignalled; it stays set once signalled.
        ScopedHandle cancel(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        ULONGLONG cancelledAt = 0;
        std::thread canceller;
        if (c.cancel) {
            // Signals cancel 1.5 s in, while the reply is still trickling, and takes the time just
            // before SetEvent so the measured span runs from cancel to return.
            canceller = std::thread([&] {
                Sleep(1500);
                cancelledAt = GetTickCount64();
                SetEvent(cancel.Get());
            });
        }
        ULONGLONG start = GetTickCount64();
        std::wstring output;
        HRESULT hr = Call(L"GVMGetPropertyW", Format(L"USEIPADDR=1&PORT=%u&KEY=secret", agent.Port()), nullptr,
                          &output, cancel.Get());
        ULONGLONG end = GetTickCount64();
        // Joining before cancelledAt is read orders the other thread's write before the read.
        if (canceller.joinable()) canceller.join();
        EXPECT_EQ(hr, c.expected);
        ULONGLONG took = end - (c.cancel ? cancelledAt : start);
        EXPECT_GE(took, c.atLeastMs);
        EXPECT_LT(took, c.belowMs);
        // A failed call hands back no text.
        EXPECT_TRUE(output.empty());
    }
}

// A null target is refused with E_INVALIDARG before the null request is looked at. After the
// server is stopped, connecting to loopback yields WSAEHOSTDOWN as an HRESULT and nothing reaches
// the recorder.
TEST_F(GVMGVAgentTest, UnusableTargetsAndOptions)
{
    OperationExport shutdown = Export(L"GVMShutdownW");
    ASSERT_TRUE(shutdown);
    EXPECT_EQ(shutdown(nullptr, Options().c_str(), nullptr), E_INVALIDARG);
    // Nothing listens on the port: connecting reports the host down.
    ModuleTarget target = Loopback();
    m_server->Stop();
    EXPECT_EQ(shutdown(&target, Options().c_str(), nullptr), HRESULT_FROM_WIN32(WSAEHOSTDOWN));
    EXPECT_TRUE(AgentPlatformRecorder::Calls().empty());
}

TEST_F(GVMGVAgentTest, InformationAndMessagesOfThePlugIn)
{
    HRESULT(WINAPI* getInfo)(PLUGININFOW*) = nullptr;
    BOOL(WINAPI* getMessage)(DWORD, LPWSTR, DWORD*) = nullptr;
    ASSERT_EQ(m_plugin.GetProc(L"GVMGetInfoW", &getInfo), S_OK);
    ASSERT_EQ(m_plugin.GetProc(L"GVMGetMessageW", &getMessage), S_OK);
    PLUGININFOW info = {};
    info.Size = sizeof(info);
    // Size is filled in before the call so the plug-in knows the structure it is writing.
    ASSERT_EQ(getInfo(&info), S_OK);
    EXPECT_STREQ(info.FileName, L"GVAgentGvm.dll");
    EXPECT_STREQ(info.DisplayName, L"Gavelin Agent");
    struct Case {
        DWORD code;
        const wchar_t* text;
    } cases[] = {
        {static_cast<DWORD>(AGENT_E_KEY_MISMATCH), L"キーコードが一致しません。"},
        {static_cast<DWORD>(AGENT_E_VM_NOT_SUPPORTED), L"このエージェントではサポートされないVMです。"},
        {0x8007F29D, L"この操作に対して無効な状態です。"},
    };
    for (const Case& c : cases) {
        wchar_t text[256] = {};
        DWORD size = 256;
        // std::hex prints a failing code in hexadecimal.
        ASSERT_TRUE(getMessage(c.code, text, &size)) << std::hex << c.code;
        EXPECT_STREQ(text, c.text);
    }
    // Codes outside its own range are the system's texts.
    wchar_t text[256] = {};
    DWORD size = 256;
    // Only non-empty is checked, as the system's text depends on the machine.
    EXPECT_TRUE(getMessage(static_cast<DWORD>(E_ACCESSDENIED), text, &size));
    EXPECT_NE(text[0], L'\0');
}

// A worker thread of a run that called the plug-in: it waits for the test's release, then ends.
struct CallerThread {
    OperationExport noop = nullptr;
    ModuleTarget target = {};
    std::wstring options;
    HRESULT result = E_PENDING;
    ScopedHandle called{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    ScopedHandle release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};

    // Thread entry in the form StartThread takes. It calls the no-op export once, publishes the
    // result, signals called, then waits for release and returns, so its end happens only after
    // the test has freed the plug-in.
    static unsigned __stdcall Run(void* parameter)
    {
        auto* self = static_cast<CallerThread*>(parameter);
        ModuleRequest request = {};
        request.Size = sizeof(request);
        self->result = self->noop(&self->target, self->options.c_str(), &request);
        SetEvent(self->called.Get());
        // Bounded at 10 s, so the thread still ends if the test fails before releasing it.
        WaitForSingleObject(self->release.Get(), 10000);
        return 0;
    }
};

// Order matters: the worker calls the plug-in, the test thread calls it too, the plug-in is freed,
// and only then is the worker released; its exit must finish within 5 s after the unload.
TEST_F(GVMGVAgentTest, ThreadsThatCalledThePlugInMayOutliveIt)
{
    // The plug-in keeps things per calling thread (what its sockets wait on); a thread that called it and ends after
    // the plug-in was unloaded must end as any other, and so must the unload itself.
    CallerThread caller;
    caller.noop = Export(L"GVMNoopW");
    ASSERT_NE(caller.noop, nullptr);
    caller.target = Loopback();
    caller.options = Options();
    ScopedHandle thread;
    ASSERT_EQ(StartThread(CallerThread::Run, &caller, thread), S_OK);
    ASSERT_EQ(WaitForSingleObject(caller.called.Get(), 10000), WAIT_OBJECT_0);
    EXPECT_EQ(caller.result, S_OK);
    EXPECT_EQ(Call(L"GVMNoopW", Options()), S_OK);  // this thread too

    // Freed while the worker still lives; TearDown does not touch the plug-in afterwards.
    ASSERT_TRUE(m_plugin.Free());
    SetEvent(caller.release.Get());
    EXPECT_EQ(WaitForSingleObject(thread.Get(), 5000), WAIT_OBJECT_0) << "the caller's end hangs";
}

TEST_F(GVMGVAgentTest, FreeStringAcceptsNull)
{
    EXPECT_EQ(m_freeString(nullptr), S_OK);
}

// One property of the first instance a query returns, read with the platform's WMI directly (not through the
// agent's classes), as text.
std::wstring QueryWmiText(const wchar_t* query, const wchar_t* property)
{
    ComPtr<IWbemLocator> locator;
    if (FAILED(locator.CreateInstance(CLSID_WbemLocator, IID_IWbemLocator))) return L"(no locator)";
    ComPtr<IWbemServices> services;
    ScopedBstr ns(L"root\\cimv2");
    if (FAILED(locator->ConnectServer(ns.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.Receive()))) {
        return L"(no connection)";
    }
    ScopedBstr language(L"WQL"), text(query);
    ComPtr<IEnumWbemClassObject> enumerator;
    if (FAILED(services->ExecQuery(language.Get(), text.Get(), WBEM_FLAG_FORWARD_ONLY, nullptr,
                                   enumerator.Receive()))) {
        return L"(no query)";
    }
    ComPtr<IWbemClassObject> object;
    ULONG returned = 0;
    // Waits up to 10 s for a single object; anything but exactly one is "(none)".
    if (enumerator->Next(10000, 1, object.Receive(), &returned) != S_OK || returned != 1) return L"(none)";
    ScopedVariant value;
    if (FAILED(object->Get(property, 0, value.Receive(), nullptr, nullptr))) return L"(no property)";
    if (value.Get().vt == VT_NULL) return L"";
    ScopedVariant converted;
    // The const_cast is needed because VariantChangeType takes a non-const source.
    if (FAILED(VariantChangeType(converted.Receive(), const_cast<VARIANT*>(&value.Get()), 0, VT_BSTR))) {
        return L"(no text)";
    }
    return converted.ToString();
}

// The agent's product key in the test prefix, with values written for one test and removed afterwards (the key
// itself stays: other tests may use it).
class ScopedAgentProductValues {
public:
    explicit ScopedAgentProductValues(const std::map<std::wstring, std::wstring>& values) : m_values(values)
    {
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kAgentRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key,
                        nullptr);
        for (const auto& [name, value] : m_values) {
            RegSetValueExW(m_key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        }
    }
    ~ScopedAgentProductValues()
    {
        for (const auto& [name, value] : m_values) RegDeleteValueW(m_key, name.c_str());
        if (m_key) RegCloseKey(m_key);
    }
    ScopedAgentProductValues(const ScopedAgentProductValues&) = delete;
    ScopedAgentProductValues& operator=(const ScopedAgentProductValues&) = delete;

private:
    // Stays null if the key was not created; the destructor then closes nothing.
    HKEY m_key = nullptr;
    std::map<std::wstring, std::wstring> m_values;
};

TEST_F(GVMGVAgentTest, AssetInformationEndToEnd)
{
    // COM for this thread's own WMI queries in QueryWmiText.
    ScopedComInit com(COINIT_MULTITHREADED);
    {
        // Without the product's values the object only lacks them.
        std::wstring json;
        ASSERT_EQ(Call(L"GVMGetPropertyW", Options(), nullptr, &json), S_OK);
        CAssetInfo info;
        ASSERT_EQ(CAssetInfoJsonParser::Parse(json, info), S_OK) << json;
        EXPECT_EQ(info.Properties.count(L"tanwick.gavelin.v3.AssetName"), 0u) << json;
        EXPECT_EQ(info.Properties.count(L"tanwick.gavelin.v3.OsName"), 1u) << json;
        // Cleared so this first request does not appear in the check of the second.
        m_dispatcher->Clear();
    }
    // Mixes non-ASCII text and a character outside the BMP, a surrogate pair in UTF-16, which must
    // survive the registry, the agent's JSON and the parser unchanged.
    const std::wstring assetName = L"経理部の PC \u00fc \U0001F600";
    ScopedAgentProductValues product({{L"AssetId", L"A-0042"},
                                      {L"AssetName", assetName},
                                      {L"CurrentVersion", L"3.0.1"}});
    std::wstring json;
    // The input text "ignored" must make no difference to the answer.
    ASSERT_EQ(Call(L"GVMGetPropertyW", Options(), L"ignored", &json), S_OK);
    EXPECT_EQ(m_dispatcher->Codes(), std::vector<DWORD>{CMD_GET_PROPERTY});

    CAssetInfo info;
    ASSERT_EQ(CAssetInfoJsonParser::Parse(json, info), S_OK) << json;
    CAssetMasterDB master;
    ASSERT_EQ(LoadAssetMasterDB(BinPath(L"AssetMasterDB.xml").c_str(), 1041, master), S_OK);
    std::vector<std::wstring> reported, known;
    for (const auto& [name, value] : info.Properties) reported.push_back(name);
    for (const auto& [name, key] : master.Keys) known.push_back(name);
    // The names reported must equal, in the same order, the keys listed in AssetMasterDB.xml.
    EXPECT_EQ(reported, known) << json;

    const wchar_t* const os = L"select * from Win32_OperatingSystem where Primary=true";
    const wchar_t* const board = L"select * from Win32_BaseBoard";
    struct Expected {
        const wchar_t* key;
        std::wstring value;
    };
    // Expected values come straight from WMI. Memory is the byte count parsed as a base-10
    // unsigned 64-bit number and passed through FormatMemorySize, the same way the agent's value
    // must read.
    const Expected expected[] = {
        {L"OsName", QueryWmiText(os, L"Caption")},
        {L"OsVersion", QueryWmiText(os, L"Version")},
        {L"OsCSDVersion", QueryWmiText(os, L"CSDVersion")},
        {L"SystemArchitecture", QueryWmiText(os, L"OSArchitecture")},
        {L"Memory", FormatMemorySize(_wcstoui64(
                        QueryWmiText(L"select * from Win32_ComputerSystem", L"TotalPhysicalMemory").c_str(), nullptr,
                        10))},
        {L"Processor", QueryWmiText(L"select * from Win32_Processor", L"Name")},
        {L"baseboard.Manufacturer", QueryWmiText(board, L"Manufacturer")},
        {L"baseboard.Model", QueryWmiText(board, L"Model")},
        {L"baseboard.Name", QueryWmiText(board, L"Name")},
        {L"baseboard.SerialNumber", QueryWmiText(board, L"SerialNumber")},
        {L"baseboard.Product", QueryWmiText(board, L"Product")},
        {L"AssetId", L"A-0042"},
        {L"AssetName", assetName},
        {L"gvagent.CurrentVersion", L"3.0.1"},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(info.GetProperty(std::wstring(L"tanwick.gavelin.v3.") + e.key), e.value) << e.key;
    }
    // Rules out a pass where both the agent and WMI gave an empty OS name.
    EXPECT_FALSE(info.GetProperty(L"tanwick.gavelin.v3.OsName").empty());
}

// Twelve threads each make two requests, 24 in all, against one server; every one must succeed
// with non-empty JSON. The counter is atomic because the threads increment it at the same time.
TEST_F(GVMGVAgentTest, ConcurrentAssetRequestsAreAllAnswered)
{
    std::atomic<int> answered{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 12; ++i) {
        callers.emplace_back([&] {
            for (int j = 0; j < 2; ++j) {
                std::wstring json;
                if (Call(L"GVMGetPropertyW", Options(), nullptr, &json) == S_OK && !json.empty()) ++answered;
            }
        });
    }
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(answered, 24);
}

// The program the agent starts really runs: it writes a marker file.
TEST_F(GVMGVAgentTest, CreateProcessStartsTheProgramForBothCodes)
{
    ScratchFolder folder;
    AgentRecorderAnswers answers;
    // The recorder really starts the program here, so a marker file can only appear if a process
    // actually ran.
    answers.startProcesses = true;
    for (const wchar_t* runAsService : {L"0", L"1"}) {
        AgentPlatformRecorder::Reset(answers);
        std::wstring marker = folder.Path(Format(L"marker-%ls.txt", runAsService));
        CGavelinParams input;
        // CGavelinParams encodes the command line, quotes and spaces included, as an option
        // string.
        input.AddParam(L"CMDLINE", Format(L"cmd.exe /c echo made> \"%ls\"", marker.c_str()).c_str());
        EXPECT_EQ(Call(L"GVMCreateProcessW", Options(std::wstring(L"RUNASSVC=") + runAsService),
                       input.Render().c_str()),
                  S_OK)
            << runAsService;
        // The program writes the marker on its own schedule, so the test polls every 50 ms for up
        // to 30 s.
        ULONGLONG deadline = GetTickCount64() + 30000;
        while (GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount64() < deadline) {
            Sleep(50);
        }
        EXPECT_NE(GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES) << runAsService;
    }
}

// Drives a modal dialog of the given thread from outside: waits for it (and for a message box it opens), acts on
// it and gives up after two minutes, so a dialog never waits for a user.
class DialogDriver {
public:
    using Action = std::function<void(HWND)>;
    // m_stop is declared before m_thread and so is constructed before the thread starts reading
    // it.
    DialogDriver(DWORD threadId, Action action) : m_thread([=, this] { Drive(threadId, action); }) {}
    ~DialogDriver()
    {
        // Stop ends a search still waiting for a dialog that never came; the join keeps members
        // alive until the thread is done.
        m_stop = true;
        m_thread.join();
    }

    // The first visible dialog-class window of the thread other than `except`; null when none came in time.
    static HWND WaitForDialog(DWORD threadId, HWND except, const std::atomic<bool>& stop)
    {
        // 2,400 tries at 50 ms come to 120 s, the two minutes.
        for (int i = 0; i < 2400 && !stop; ++i) {
            Search search = {except, nullptr};
            EnumThreadWindows(threadId, FindDialog, reinterpret_cast<LPARAM>(&search));
            if (search.found) return search.found;
            Sleep(50);
        }
        return nullptr;
    }
    const std::atomic<bool>& Stop() const { return m_stop; }

private:
    struct Search {
        HWND except;
        HWND found;
    };
    static BOOL CALLBACK FindDialog(HWND window, LPARAM param)
    {
        auto* search = reinterpret_cast<Search*>(param);
        // 16 characters hold "#32770" and its terminator; a longer class name is cut off and
        // cannot match.
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        // except lets a caller find a second dialog, such as the message box the first one opens.
        if (window != search->except && wcscmp(className, L"#32770") == 0 && IsWindowVisible(window)) {
            search->found = window;
            // FALSE stops EnumThreadWindows at the first match.
            return FALSE;
        }
        return TRUE;
    }

    void Drive(DWORD threadId, const Action& action)
    {
        HWND dialog = WaitForDialog(threadId, nullptr, m_stop);
        if (dialog) action(dialog);
    }

    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

std::wstring ComboText(HWND dialog, int id)
{
    wchar_t text[128] = {};
    GetDlgItemTextW(dialog, id, text, 128);
    return text;
}

using SetupExport = int(WINAPI*)(HWND, LPWSTR, DWORD, DWORD);

// The driver reads what the dialog shows for the prefilled options, changes some and presses OK;
// setup must return 1 and rewrite the buffer. The saved options come out in alphabetical order,
// with the key UTF-8 percent-encoded and "+" for its space. Box 1001 shows clear for USEIPADDR=1
// and, once ticked, saves USEIPADDR=0; box 1011 likewise shows checked for RUNASSVC=0 and saves
// RUNASSVC=1 once cleared. The fourth power-off entry saves PWROFF=12.
TEST_F(GVMGVAgentTest, SetupDialogShowsAndRendersEveryOption)
{
    SetupExport setup = nullptr;
    ASSERT_EQ(m_plugin.GetProc(L"GVMShowSetupDlgW", &setup), S_OK);
    std::vector<wchar_t> buffer(4096);
    // "k%26y" is the escaped form of the key "k&y" that the dialog must show.
    wcscpy(buffer.data(), L"PWROFF=5&REBOOT=2&LOGOFF=4&SUSPEND=20&HIBERNATE=36&USEIPADDR=1&RUNASSVC=0&PORT=9000&KEY=k%26y");
    std::map<int, std::wstring> shown;
    std::wstring title;
    {
        DialogDriver driver(GetCurrentThreadId(), [&](HWND dialog) {
            for (int id : {1006, 1007, 1008, 1009, 1010, 1005, 1012}) shown[id] = ComboText(dialog, id);
            wchar_t caption[64] = {};
            GetWindowTextW(dialog, caption, 64);
            title = caption;
            shown[1001] = IsDlgButtonChecked(dialog, 1001) ? L"checked" : L"clear";
            shown[1011] = IsDlgButtonChecked(dialog, 1011) ? L"checked" : L"clear";
            // New choices: the power-off combo's last entry, the other boxes as they are, the service box ticked.
            SendDlgItemMessageW(dialog, 1006, CB_SETCURSEL, 3, 0);
            CheckDlgButton(dialog, 1001, BST_CHECKED);
            CheckDlgButton(dialog, 1011, BST_UNCHECKED);
            SetDlgItemTextW(dialog, 1012, L"8150");
            SetDlgItemTextW(dialog, 1005, L"新しい key");
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        // Blocks in the modal loop on the test thread while the driver's thread works the dialog;
        // the size passed is in characters.
        EXPECT_EQ(setup(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()), 0), 1);
    }
    EXPECT_EQ(title, L"Gavelin Agent");
    EXPECT_EQ(shown[1006], L"シャットダウン(強制的)");
    EXPECT_EQ(shown[1007], L"再起動");
    EXPECT_EQ(shown[1008], L"ログオフ（強制的）");
    EXPECT_EQ(shown[1009], L"スリープ（強制的）");
    EXPECT_EQ(shown[1010], L"休止状態（強制的）");
    EXPECT_EQ(shown[1005], L"k&y");
    EXPECT_EQ(shown[1012], L"9000");
    EXPECT_EQ(shown[1001], L"clear");
    EXPECT_EQ(shown[1011], L"checked");
    EXPECT_EQ(std::wstring(buffer.data()),
              L"HIBERNATE=36&KEY=%e6%96%b0%e3%81%97%e3%81%84+key&LOGOFF=4&PORT=8150&PWROFF=12&REBOOT=2&RUNASSVC=1&"
              L"SUSPEND=20&USEIPADDR=0");
}

// A port above 65535 brings up a warning box and the dialog stays open; Cancel then returns 2 and
// leaves the buffer exactly as it was. A second run saves a port that is no number as 0.
TEST_F(GVMGVAgentTest, SetupDialogCancelChangesNothingAndRefusesPortsAbove65535)
{
    SetupExport setup = nullptr;
    ASSERT_EQ(m_plugin.GetProc(L"GVMShowSetupDlgW", &setup), S_OK);
    const std::wstring original = L"PORT=8147&KEY=abc";
    std::vector<wchar_t> buffer(4096);
    wcscpy(buffer.data(), original.c_str());
    std::wstring warning;
    bool stayedOpen = false;
    {
        DWORD thread = GetCurrentThreadId();
        DialogDriver driver(thread, [&](HWND dialog) {
            SetDlgItemTextW(dialog, 1012, L"70000");
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            std::atomic<bool> never{false};
            // A local flag keeps this search running its full two minutes, whatever happens to the
            // driver.
            HWND box = DialogDriver::WaitForDialog(thread, dialog, never);
            if (box) {
                wchar_t text[256] = {};
                GetDlgItemTextW(box, 0xFFFF, text, 256);
                warning = text;
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            }
            // Still open after the warning: now cancel it.
            for (int i = 0; i < 100 && IsWindow(dialog) && !IsWindowVisible(dialog); ++i) Sleep(20);
            stayedOpen = IsWindow(dialog) != FALSE;
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        EXPECT_EQ(setup(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()), 0), 2);
    }
    EXPECT_EQ(warning, L"ポート番号は 0 ～ 65535 の間で指定してください。");
    EXPECT_TRUE(stayedOpen);
    // After Cancel the buffer must be character for character the original.
    EXPECT_EQ(std::wstring(buffer.data()), original);

    // A port that is no number is taken as 0.
    {
        DialogDriver driver(GetCurrentThreadId(), [&](HWND dialog) {
            SetDlgItemTextW(dialog, 1012, L"abc");
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        EXPECT_EQ(setup(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()), 0), 1);
    }
    CGavelinParams saved;
    saved.Parse(buffer.data());
    EXPECT_EQ(saved.GetParam(L"PORT"), L"0");
    EXPECT_EQ(saved.GetParam(L"KEY"), L"abc");
    // PWROFF was absent from the original buffer and is saved as 12, the same code the shutdown
    // export sends by default.
    EXPECT_EQ(saved.GetParam(L"PWROFF"), L"12");
}

} // namespace
