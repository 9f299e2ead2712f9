// The agent's power, session and process operations on every system generation they tell apart, through the
// recorder (nothing reaches the machine).

#include "agent/AgentPowerCommands.h"
#include "agent/AgentSessionCommands.h"
#include "agent/WTSSendMessage.h"
#include "support/AgentPlatformRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::wstring>;

// The flags follow AgentSystemVersion's own order. kNt4TerminalServer differs from kNt4 only in
// its last flag, and in MessagesOnEachSystemGeneration that one difference turns the message from
// a box shown by the service into a send to the terminal-server sessions.
constexpr AgentSystemVersion kVista = {true, true, true, true};
constexpr AgentSystemVersion kXp = {true, true, false, false};
constexpr AgentSystemVersion kNt4 = {true, false, false, false};
constexpr AgentSystemVersion kNt4TerminalServer = {true, false, false, true};
constexpr AgentSystemVersion kWindows98 = {false, false, false, false};

// Default recorder answers with only the system version set. Cases that need one platform call to
// answer otherwise change that single field on the copy, as nobodyAtXp and nobodyAtNt4 do.
AgentRecorderAnswers On(const AgentSystemVersion& version)
{
    AgentRecorderAnswers answers;
    answers.version = version;
    return answers;
}

// Each case resets the recorder and then compares both the result and the whole ordered list of
// recorded platform calls. An extra, missing or reordered call fails the case just as a wrong
// result does.
TEST(AgentCommands, LogoffOnEachSystemGeneration)
{
    struct Case {
        const char* what;
        AgentRecorderAnswers answers;
        bool force;
        HRESULT result;
        Calls calls;
    };
    // NT 4 learns that nobody is logged on from a zero window-station SID length, and XP from
    // WTSQueryUserToken failing with ERROR_NO_TOKEN. In both cases the expected calls stop at that
    // check, so no privilege is enabled and nothing is logged off.
    AgentRecorderAnswers nobodyAtNt4 = On(kNt4);
    nobodyAtNt4.windowStationSidLength = 0;
    AgentRecorderAnswers nobodyAtXp = On(kXp);
    nobodyAtXp.queryUserTokenError = ERROR_NO_TOKEN;
    // On XP the console session id is asked twice, once before the token query and once before the
    // logoff, and force leaves the calls unchanged. Elsewhere force turns the ExitWindowsEx flags
    // from 0x00000000 into 0x00000004.
    const Case cases[] = {
        {"XP: the console session, force or not", On(kXp), true, S_OK,
         {L"WTSGetActiveConsoleSessionId -> 1", L"WTSQueryUserToken session=1", L"WTSGetActiveConsoleSessionId -> 1",
          L"WTSLogoffSession server=current session=1 wait=1"}},
        {"XP: nobody logged on", nobodyAtXp, false, AGENT_E_NOBODY_LOGGED_ON,
         {L"WTSGetActiveConsoleSessionId -> 1", L"WTSQueryUserToken session=1"}},
        {"NT 4: the window station's user, then ExitWindowsEx", On(kNt4), true, S_OK,
         {L"GetWindowStationUserSidLength", L"EnableShutdownPrivilege", L"ExitWindowsEx flags=0x00000004 reason=0x0"}},
        {"NT 4 plain", On(kNt4), false, S_OK,
         {L"GetWindowStationUserSidLength", L"EnableShutdownPrivilege", L"ExitWindowsEx flags=0x00000000 reason=0x0"}},
        {"NT 4: nobody logged on", nobodyAtNt4, false, AGENT_E_NOBODY_LOGGED_ON, {L"GetWindowStationUserSidLength"}},
        {"outside NT: the force flag alone", On(kWindows98), true, S_OK, {L"ExitWindowsEx flags=0x00000004 reason=0x0"}},
        {"outside NT plain", On(kWindows98), false, S_OK, {L"ExitWindowsEx flags=0x00000000 reason=0x0"}},
    };
    for (const Case& c : cases) {
        AgentPlatformRecorder::Reset(c.answers);
        EXPECT_EQ(AgentLogoff(c.force), c.result) << c.what;
        EXPECT_EQ(AgentPlatformRecorder::Calls(), c.calls) << c.what;
    }
}

// Outside NT no EnableShutdownPrivilege call comes before ExitWindowsEx. Suspend and hibernate
// each ask whether they are allowed and then call SetSuspendState with hibernate 0 or 1 and force
// taken from the argument: AgentSuspend(true) gives force=1, and AgentHibernate(false) gives
// force=0.
TEST(AgentCommands, PowerOutsideNtTakesNoPrivilegeAndSleepsThroughTheSuspendState)
{
    AgentPlatformRecorder::Reset(On(kWindows98));
    EXPECT_EQ(AgentShutdown(false), S_OK);
    EXPECT_EQ(AgentSuspend(true), S_OK);
    EXPECT_EQ(AgentHibernate(false), S_OK);
    EXPECT_EQ(AgentPlatformRecorder::Calls(),
              (Calls{L"ExitWindowsEx flags=0x00000001 reason=0x0", L"IsPwrSuspendAllowed",
                     L"SetSuspendState hibernate=0 force=1 wakeupEventsDisabled=0", L"IsPwrHibernateAllowed",
                     L"SetSuspendState hibernate=1 force=0 wakeupEventsDisabled=0"}));
}

TEST(AgentCommands, MessagesOnEachSystemGeneration)
{
    struct Case {
        const char* what;
        AgentSystemVersion version;
        Calls calls;
    };
    // The sessions are enumerated, the text is sent to session 1, and the enumeration is freed.
    // Title and message are one wide character each, hence 2 bytes. The style is 0, the timeout is
    // 1000 and the send does not wait.
    const Calls terminalServer = {
        L"WTSEnumerateSessionsW server=current version=1",
        L"WTSSendMessageW session=1 title=\"t\" (2 bytes) message=\"m\" (2 bytes) style=0 timeout=1000 wait=0",
        L"WTSFreeMemory"};
    const Case cases[] = {
        {"XP", kXp, terminalServer},
        {"NT 4 terminal server", kNt4TerminalServer, terminalServer},
        {"NT 4 without terminal services: a box from the service", kNt4, {L"MessageBoxW \"t\" \"m\" type=0"}},
    };
    for (const Case& c : cases) {
        AgentPlatformRecorder::Reset(On(c.version));
        EXPECT_EQ(AgentSendMessage(L"t", L"m"), S_OK) << c.what;
        // The box of the oldest systems comes from a thread of its own: wait for it.
        for (int i = 0; i < 200 && AgentPlatformRecorder::Calls().size() < c.calls.size(); ++i) Sleep(10);
        EXPECT_EQ(AgentPlatformRecorder::Calls(), c.calls) << c.what;
    }
}

TEST(AgentCommands, ProgramsOnEachSystemGeneration)
{
    struct Case {
        const char* what;
        AgentSystemVersion version;
        bool hidden;
        Calls calls;
    };
    // Expected CreateProcessW text without its show value, which each case appends: "default", or
    // "hidden" for the hidden start on NT 4.
    const std::wstring plain = L"CreateProcessW \"prog.exe\" inherit=0 flags=0x00000000 environment=service "
                               L"directory=service desktop=(none) show=";
    // On XP the console user's token is duplicated, a user environment block is built before
    // CreateProcessAsUserW on winsta0\default and destroyed after it. Outside NT even the hidden
    // start shows "default".
    const Case cases[] = {
        {"XP: the console user's own token", kXp, false,
         {L"WTSGetActiveConsoleSessionId -> 1", L"WTSQueryUserToken session=1",
          L"DuplicateTokenEx access=0x02000000 level=2 type=1", L"CreateEnvironmentBlock inherit=0",
          L"CreateProcessAsUserW \"prog.exe\" inherit=0 flags=0x00000400 environment=user directory=service "
          L"desktop=winsta0\\default show=default",
          L"DestroyEnvironmentBlock"}},
        {"NT 4: in the service's context, shown", kNt4, false, {plain + L"default"}},
        {"NT 4 hidden", kNt4, true, {plain + L"hidden"}},
        {"outside NT both codes start plainly", kWindows98, true, {plain + L"default"}},
    };
    for (const Case& c : cases) {
        AgentPlatformRecorder::Reset(On(c.version));
        EXPECT_EQ(c.hidden ? AgentCreateProcessHidden(L"prog.exe") : AgentCreateProcess(L"prog.exe"), S_OK) << c.what;
        EXPECT_EQ(AgentPlatformRecorder::Calls(), c.calls) << c.what;
    }
    // Nobody at the console: the program is not started.
    AgentRecorderAnswers nobody = On(kVista);
    nobody.queryUserTokenError = ERROR_NO_TOKEN;
    AgentPlatformRecorder::Reset(nobody);
    EXPECT_EQ(AgentCreateProcess(L"prog.exe"), HRESULT_FROM_WIN32(ERROR_NO_TOKEN));
    EXPECT_EQ(AgentCreateProcess(L""), E_INVALIDARG);
}

TEST(AgentCommands, TerminalServerWithCredentialsConnectsItsIpcShareFirst)
{
    AgentPlatformRecorder::Reset();
    {
        CWTSSendMessage server;
        ASSERT_EQ(server.Open(L"srv", L"CORP\\admin", L"pw"), S_OK);
        EXPECT_EQ(server.SendToActiveSessions(L"t", L"m", 0, 10), S_OK);
    }
    Calls calls = AgentPlatformRecorder::Calls();
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0], L"WNetAddConnection2W \"\\\\srv\\IPC$\" user=\"CORP\\admin\"");
    EXPECT_EQ(calls[1], L"WTSOpenServerW \"srv\"");
    EXPECT_EQ(calls[2], L"WTSEnumerateSessionsW server=other version=1");
    EXPECT_EQ(calls[5], L"WTSCloseServer");
    EXPECT_EQ(calls[6], L"WNetCancelConnection2W \"\\\\srv\\IPC$\" force=0");
}

} // namespace
