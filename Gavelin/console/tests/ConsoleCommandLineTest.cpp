/*
 * Checks the console's command-line parser against a table of argument lists, then two helpers on
 * their own. ParseConsoleCommandLine walks the arguments, sets the /S and /U switches in a
 * ConsoleSwitches and passes each action option, with the argument after it, to a queue callback.
 * The tests record those callbacks and compare them, and the returned code, with what each case
 * expects.
 */
#include "console/ConsoleCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One recorded queue call; the defaulted equality lets EXPECT_EQ compare whole vectors of them in
// order.
struct Queued {
    DWORD Type;
    ConsoleTargetKind Kind;
    std::wstring Target;
    bool operator==(const Queued&) const = default;
};

constexpr ConsoleTargetKind kHost = ConsoleTargetKind::Host;
constexpr ConsoleTargetKind kGroup = ConsoleTargetKind::Group;

// One table row: the arguments, the expected return (0, or 1 for help), the switch states after
// the walk and the queue calls in order.
struct ParseCase {
    const char* Name;
    std::vector<const wchar_t*> Arguments;  // after the program path
    HRESULT Expected;
    bool Silent;
    bool Unicode;
    std::vector<Queued> Queue;
};

TEST(ConsoleCommandLine, ParsesOptionsAndTargetsAsTheTableSays)
{
    // Action types run from 2 for /ON to 7 for /HIBERNATE, in the order of the every-option case.
    // An option's target is the next argument, taken as written, so "/a" and "/S" are targets
    // there, not switches.
    const ParseCase cases[] = {
        {"no arguments", {}, 0, false, false, {}},
        {"help", {L"/?"}, 1, false, false, {}},
        {"help clears an earlier /S", {L"/S", L"/?"}, 1, false, false, {}},
        {"help stops the walk: nothing after it is queued", {L"/?", L"/ON:group", L"A"}, 1, false, false, {}},
        {"queued before help stays queued, the caller runs nothing", {L"/ON:group", L"A", L"/?"}, 1, false, false,
         {{2, kGroup, L"A"}}},
        {"switches in any case", {L"/s", L"/u"}, 0, true, true, {}},
        {"every action option, host and group",
         {L"/ON:host", L"/a", L"/OFF:group", L"B", L"/REBOOT:host", L"/c", L"/LOGOFF:group", L"D",
          L"/SUSPEND:host", L"/e", L"/HIBERNATE:group", L"F"},
         0, false, false,
         {{2, kHost, L"/a"}, {3, kGroup, L"B"}, {4, kHost, L"/c"}, {5, kGroup, L"D"}, {6, kHost, L"/e"},
          {7, kGroup, L"F"}}},
        {"options ignore case, targets are passed as written", {L"/on:GROUP", L"ab"}, 0, false, false,
         {{2, kGroup, L"ab"}}},
        {"an option as the last argument has no target", {L"/OFF:host"}, 0, false, false, {}},
        {"the target is taken whatever it looks like", {L"/ON:host", L"/S"}, 0, false, false, {{2, kHost, L"/S"}}},
        {"unknown arguments are ignored", {L"/X", L"ON:host", L"/ON", L"/ON:hosts", L"x"}, 0, false, false, {}},
        {"an option written with a blank is no option", {L"/ON: host", L"x"}, 0, false, false, {}},
        {"Japanese host path survives", {L"/ON:host", L"/サーバー/第1号機"}, 0, false, false,
         {{2, kHost, L"/サーバー/第1号機"}}},
        {"the same option twice queues twice", {L"/ON:group", L"A", L"/ON:group", L"A"}, 0, false, false,
         {{2, kGroup, L"A"}, {2, kGroup, L"A"}}},
    };
    for (const ParseCase& c : cases) {
        // The walk starts at argv[0], so each case gets a program path first; a full path matches
        // no option and changes nothing.
        std::vector<const wchar_t*> argv{L"C:\\Gavelin\\GavelinConsole.exe"};
        argv.insert(argv.end(), c.Arguments.begin(), c.Arguments.end());
        ConsoleSwitches switches;
        std::vector<Queued> queued;
        const HRESULT hr = ParseConsoleCommandLine(static_cast<int>(argv.size()), argv.data(), switches,
                                                   [&](DWORD type, ConsoleTargetKind kind, const wchar_t* target) {
                                                       // Returning S_OK lets the walk go on; a failing code
                                                       // would stop it, as a later test shows.
                                                       queued.push_back({type, kind, target});
                                                       return S_OK;
                                                   });
        EXPECT_EQ(c.Expected, hr) << c.Name;
        EXPECT_EQ(c.Silent, switches.Silent) << c.Name;
        EXPECT_EQ(c.Unicode, switches.Unicode) << c.Name;
        EXPECT_EQ(c.Queue, queued) << c.Name;
    }
}

TEST(ConsoleCommandLine, TheProgramPathIsAnArgumentLikeAnyOther)
{
    // A program started as "/S" (an odd but possible name) is silent; the walk starts at the first argument.
    const wchar_t* argv[] = {L"/S"};
    ConsoleSwitches switches;
    EXPECT_EQ(0, ParseConsoleCommandLine(1, argv, switches, [](DWORD, ConsoleTargetKind, const wchar_t*) {
                  return S_OK;
              }));
    EXPECT_TRUE(switches.Silent);
}

TEST(ConsoleCommandLine, AFailedQueueStopsTheWalkWithItsCode)
{
    // The callback fails on its second call, so /U and the third option after it are never
    // reached.
    const wchar_t* argv[] = {L"prog", L"/ON:group", L"A", L"/OFF:group", L"B", L"/U", L"/ON:group", L"C"};
    ConsoleSwitches switches;
    std::vector<std::wstring> targets;
    const HRESULT hr = ParseConsoleCommandLine(8, argv, switches, [&](DWORD, ConsoleTargetKind, const wchar_t* t) {
        targets.push_back(t);
        return targets.size() == 2 ? HRESULT(0xA0042715) : S_OK;
    });
    EXPECT_EQ(HRESULT(0xA0042715), hr);
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"B"}), targets);
    EXPECT_FALSE(switches.Unicode) << "the walk ended before /U";
}

TEST(ConsoleCommandLine, APositiveQueueResultDoesNotStopTheWalk)
{
    const wchar_t* argv[] = {L"prog", L"/ON:group", L"A", L"/ON:group", L"B"};
    ConsoleSwitches switches;
    int calls = 0;
    // S_FALSE is a success code, so both options are queued and the walk returns 0.
    EXPECT_EQ(0, ParseConsoleCommandLine(5, argv, switches, [&](DWORD, ConsoleTargetKind, const wchar_t*) {
                  ++calls;
                  return S_FALSE;
              }));
    EXPECT_EQ(2, calls);
}

TEST(ConsoleCommandLine, GroupLettersBecomeAMask)
{
    // ASCII letters set bit 0 for A up to bit 25 for Z, in either case, and any other character is
    // skipped. In "A-C, z!" the dash is no range: A gives 0x1, C gives 0x4 and z gives 0x2000000,
    // so the mask is 0x2000005, without B.
    const struct {
        const wchar_t* Text;
        DWORD Mask;
    } cases[] = {
        {L"", 0},
        {L"A", 0x1},
        {L"ab", 0x3},
        {L"AB", 0x3},
        {L"Z", 0x2000000},
        {L"abcdefghijklmnopqrstuvwxyz", 0x3FFFFFF},
        {L"A-C, z!", 0x2000005},
        {L"aAa", 0x1},
        {L"0123@[`{", 0},
        {L"ＡＢ", 0},  // full-width letters are no group letters
        {L"グループA", 0x1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Mask, GroupLettersToMask(c.Text)) << static_cast<int>(c.Mask);
}

TEST(ConsoleCommandLine, FindsEachActionOption)
{
    // A name with no target kind after a colon finds no option, and neither does an empty one.
    EXPECT_EQ(nullptr, FindConsoleActionOption(L"/ON"));
    EXPECT_EQ(nullptr, FindConsoleActionOption(L""));
    // The lookup ignores case in both the option name and the kind.
    const ConsoleActionOption* option = FindConsoleActionOption(L"/hibernate:HOST");
    ASSERT_NE(nullptr, option);
    EXPECT_EQ(7u, option->Type);
    EXPECT_EQ(ConsoleTargetKind::Host, option->Kind);
}

} // namespace
