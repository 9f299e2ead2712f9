/*
 * Tests the local power actions against the recording power table from PowerRecorder, so no call
 * reaches the platform. Each test resets the recorder, sometimes with configured answers, runs an
 * action or a direct helper, and then compares the returned HRESULT and the exact ordered list of
 * recorded call texts. Together the cases fix the action codes 0 to 9, the order of permission
 * check, privilege and platform call, the early return at the first failure, the path without NT
 * that skips the privilege, and the away-mode steps around a suspend. Reset comes before every
 * action because the recorded list is shared by the whole process and is cleared only there.
 */
#include "power/LocalPower.h"

#include "PowerRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::wstring>;

// These texts match exactly what the recorder writes for the privilege step and the two permission
// checks, so expected lists compare as whole strings.
const wchar_t* const kPrivilege = L"EnableShutdownPrivilege";
const wchar_t* const kSuspendAllowed = L"IsPwrSuspendAllowed";
const wchar_t* const kHibernateAllowed = L"IsPwrHibernateAllowed";

// The recorder prints the flags as eight hex digits and the reason with a plain %X, so a zero
// reason appears as "0x0". For example, Exit(L"0x00000005") gives "ExitWindowsEx flags=0x00000005
// reason=0x0".
std::wstring Exit(const wchar_t* flags) { return std::wstring(L"ExitWindowsEx flags=") + flags + L" reason=0x0"; }

// With the default answers every code succeeds, and only the calls differ. Sleep and hibernation
// check permission before taking the privilege, and on NT sleep goes through SetSystemPowerState
// rather than SetSuspendState.
TEST(LocalPower, EachTimerActionMakesItsCallsInOrder)
{
    struct Case {
        DWORD action;
        Calls calls;
    } cases[] = {
        {0, {kPrivilege, Exit(L"0x00000001")}},   // EWX_SHUTDOWN
        {1, {kPrivilege, Exit(L"0x00000005")}},   // EWX_SHUTDOWN | EWX_FORCE
        {2, {kPrivilege, Exit(L"0x00000002")}},   // EWX_REBOOT
        {3, {kPrivilege, Exit(L"0x00000006")}},
        {4, {kPrivilege, Exit(L"0x00000000")}},   // EWX_LOGOFF
        {5, {kPrivilege, Exit(L"0x00000004")}},
        {6, {kSuspendAllowed, kPrivilege, L"SetSystemPowerState suspend=1 force=0"}},
        {7, {kSuspendAllowed, kPrivilege, L"SetSystemPowerState suspend=1 force=1"}},
        // Hibernation takes the shutdown privilege first, like sleep.
        {8, {kHibernateAllowed, kPrivilege, L"SetSuspendState hibernate=1 force=0 wakeupEventsDisabled=0"}},
        {9, {kHibernateAllowed, kPrivilege, L"SetSuspendState hibernate=1 force=1 wakeupEventsDisabled=0"}},
    };
    // The case's action code is streamed into each expectation so that a failure names its case.
    for (const auto& c : cases) {
        PowerRecorder::Reset();
        EXPECT_EQ(PerformShutdownTimerAction(c.action), S_OK) << c.action;
        EXPECT_EQ(PowerRecorder::Calls(), c.calls) << c.action;
    }
}

// Codes past 9, including the largest DWORD, return E_FAIL before any call is made, not even the
// privilege step.
TEST(LocalPower, UnknownActionDoesNothing)
{
    for (DWORD action : {10u, 11u, 0xFFFFFFFFu}) {
        PowerRecorder::Reset();
        EXPECT_EQ(PerformShutdownTimerAction(action), E_FAIL) << action;
        EXPECT_TRUE(PowerRecorder::Calls().empty()) << action;
    }
}

TEST(LocalPower, ForcedActionsAreTheOddCodes)
{
    for (DWORD action = 0; action < 12; ++action) {
        // Forced means odd and no greater than 9, so 11 is odd but not forced.
        EXPECT_EQ(IsForcedShutdownTimerAction(action), action <= 9 && action % 2 == 1) << action;
    }
    EXPECT_FALSE(IsForcedShutdownTimerAction(0xFFFFFFFF));
}

// Each case turns one answer into a failure and checks both the HRESULT and that the recorded
// calls stop at the failing step. A refused permission check returns before the privilege is
// taken.
TEST(LocalPower, FailuresStopTheOperationAndComeBack)
{
    // ERROR_ACCESS_DENIED is the recorder's default failureError, so a failing platform call
    // without an explicit error comes back as this HRESULT.
    const HRESULT accessDenied = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    struct Case {
        const char* what;
        DWORD action;
        PowerRecorderAnswers answers;
        HRESULT result;
        Calls calls;
    } cases[] = {
        {"privilege refused before shutdown", 1, {.privilegeError = ERROR_NOT_ALL_ASSIGNED},
         HRESULT_FROM_WIN32(ERROR_NOT_ALL_ASSIGNED), {kPrivilege}},
        {"privilege refused before log off", 4, {.privilegeError = ERROR_ACCESS_DENIED}, accessDenied, {kPrivilege}},
        {"privilege refused before sleep", 6, {.privilegeError = ERROR_ACCESS_DENIED}, accessDenied,
         {kSuspendAllowed, kPrivilege}},
        {"privilege refused before hibernation", 9, {.privilegeError = ERROR_ACCESS_DENIED}, accessDenied,
         {kHibernateAllowed, kPrivilege}},
        {"ExitWindowsEx fails", 2, {.exitWindowsResult = FALSE}, accessDenied, {kPrivilege, Exit(L"0x00000002")}},
        {"a failure that left no last error is still a failure", 0,
         {.exitWindowsResult = FALSE, .failureError = ERROR_SUCCESS}, E_FAIL, {kPrivilege, Exit(L"0x00000001")}},
        {"sleep not allowed", 7, {.suspendAllowed = FALSE}, E_POWER_STATE_NOT_ALLOWED, {kSuspendAllowed}},
        {"hibernation not allowed", 8, {.hibernateAllowed = FALSE}, E_POWER_STATE_NOT_ALLOWED, {kHibernateAllowed}},
        {"SetSystemPowerState fails", 6, {.setSystemPowerStateResult = FALSE}, accessDenied,
         {kSuspendAllowed, kPrivilege, L"SetSystemPowerState suspend=1 force=0"}},
        {"SetSuspendState fails", 8, {.setSuspendStateResult = FALSE}, accessDenied,
         {kHibernateAllowed, kPrivilege, L"SetSuspendState hibernate=1 force=0 wakeupEventsDisabled=0"}},
    };
    // The "no last error" case expects E_FAIL because HRESULT_FROM_WIN32(ERROR_SUCCESS) would be
    // S_OK and hide the failure.
    for (const auto& c : cases) {
        PowerRecorder::Reset(c.answers);
        EXPECT_EQ(PerformShutdownTimerAction(c.action), c.result) << c.what;
        EXPECT_EQ(PowerRecorder::Calls(), c.calls) << c.what;
    }
}

// With ntPlatform FALSE the privilege call disappears, sleep (6 and 7) goes through
// SetSuspendState with hibernate=0 and the force flag carried over, and hibernation only loses its
// privilege call.
TEST(LocalPower, OutsideNtNoPrivilegeStepAndSleepBySetSuspendState)
{
    PowerRecorderAnswers answers;
    answers.ntPlatform = FALSE;
    struct Case {
        DWORD action;
        Calls calls;
    } cases[] = {
        {1, {Exit(L"0x00000005")}},
        {6, {kSuspendAllowed, L"SetSuspendState hibernate=0 force=0 wakeupEventsDisabled=0"}},
        {7, {kSuspendAllowed, L"SetSuspendState hibernate=0 force=1 wakeupEventsDisabled=0"}},
        {8, {kHibernateAllowed, L"SetSuspendState hibernate=1 force=0 wakeupEventsDisabled=0"}},
    };
    for (const auto& c : cases) {
        PowerRecorder::Reset(answers);
        EXPECT_EQ(PerformShutdownTimerAction(c.action), S_OK) << c.action;
        EXPECT_EQ(PowerRecorder::Calls(), c.calls) << c.action;
    }
}

// The flags reach ExitWindowsEx unchanged: EWX_POWEROFF records 0x00000008, and
// LogoffThisComputer(TRUE) records 0x00000004, the same as action 5. The privilege is taken again
// before each call.
TEST(LocalPower, DirectCallsPassFlagsThrough)
{
    PowerRecorder::Reset();
    EXPECT_EQ(ExitWindowsWithPrivilege(EWX_POWEROFF, FALSE), S_OK);
    EXPECT_EQ(LogoffThisComputer(TRUE), S_OK);
    EXPECT_EQ(PowerRecorder::Calls(), (Calls{kPrivilege, Exit(L"0x00000008"), kPrivilege, Exit(L"0x00000004")}));
}

} // namespace

TEST(LocalPower, AwayModeIsRequestedAndDroppedWithContinuousFlags)
{
    PowerRecorder::Reset();
    // Each of the two calls makes exactly one SetThreadExecutionState call and nothing else.
    RequestAwayMode();
    DropAwayMode();
    // ES_CONTINUOUS | ES_AWAYMODE_REQUIRED | ES_SYSTEM_REQUIRED, then ES_CONTINUOUS alone.
    EXPECT_EQ(PowerRecorder::Calls(),
              (Calls{L"SetThreadExecutionState 0x80000041", L"SetThreadExecutionState 0x80000000"}));
}

// SuspendFromAwayMode waits 5000 ms, taps Shift, waits 2000 ms, drops away mode, makes the same
// calls as action 6 and then requests away mode again. Because RecordSleep only records, the test
// does not actually wait.
TEST(LocalPower, SleepFromAwayModeDropsItForTheSuspendAndRequestsItAgain)
{
    struct Case {
        const char* what;
        BOOLEAN suspendAllowed;
        Calls between;   // the calls of the suspend itself
    } cases[] = {
        {"suspend allowed", TRUE, {kSuspendAllowed, kPrivilege, L"SetSystemPowerState suspend=1 force=0"}},
        // A computer that cannot sleep stays awake, and away mode is still requested again.
        {"suspend not allowed", FALSE, {kSuspendAllowed}},
    };
    for (const auto& c : cases) {
        PowerRecorderAnswers answers;
        answers.suspendAllowed = c.suspendAllowed;
        PowerRecorder::Reset(answers);
        SuspendFromAwayMode();
        // The fixed prefix and the closing request are shared by both cases, and only the middle
        // part comes from the case.
        Calls expected = {L"Sleep 5000", L"TapShiftKey", L"Sleep 2000", L"SetThreadExecutionState 0x80000000"};
        expected.insert(expected.end(), c.between.begin(), c.between.end());
        expected.push_back(L"SetThreadExecutionState 0x80000041");
        EXPECT_EQ(PowerRecorder::Calls(), expected) << c.what;
    }
}
