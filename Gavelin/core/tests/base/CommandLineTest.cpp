/*
 * Tests that a command line splits into a program path and a parameter text. Reparsed by
 * CommandLineToArgvW, that text must give back the arguments that were quoted into it. A line with
 * no program must be refused by both SplitCommandLine and LaunchProgram before anything starts.
 */
#include "base/CommandLine.h"
#include "base/ScopedHandle.h"

#include <shellapi.h>

#include <gtest/gtest.h>

namespace {

// Splits a line the way the system does, so the tests check against CommandLineToArgvW rather than
// a parser of their own. argsMemory holds the returned array for the rest of the call, and a null
// array gives an empty vector.
std::vector<std::wstring> Argv(const std::wstring& commandLine)
{
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(commandLine.c_str(), &count);
    ScopedLocalMemory argsMemory(args);
    std::vector<std::wstring> result;
    for (int i = 0; args && i < count; ++i) result.emplace_back(args[i]);
    return result;
}

TEST(SplitCommandLine, ProgramAndQuotedParameters)
{
    std::wstring program;
    std::wstring parameters;
    ASSERT_EQ(SplitCommandLine(L"\"C:\\Program Files\\Tool\\tool.exe\" \"two words\" /x y", program, parameters), S_OK);
    EXPECT_EQ(program, L"C:\\Program Files\\Tool\\tool.exe");
    // The quotes around the program are dropped from the program text. The parameters keep
    // everything after it exactly as written, quotes included.
    EXPECT_EQ(parameters, L"\"two words\" /x y");

    ASSERT_EQ(SplitCommandLine(L"notepad.exe", program, parameters), S_OK);
    EXPECT_EQ(program, L"notepad.exe");
    EXPECT_EQ(parameters, L"");

    EXPECT_EQ(SplitCommandLine(nullptr, program, parameters), E_INVALIDARG);
}

TEST(SplitCommandLine, LineWithoutProgramIsRefused)
{
    // CommandLineToArgvW turns "" into the path of the running program, and a leading blank into an empty program.
    for (const wchar_t* line : {L"", L" ", L"\t", L" /x y"}) {
        // Both outputs start as "kept" so the test sees that a refused line writes neither of
        // them.
        std::wstring program = L"kept";
        std::wstring parameters = L"kept";
        // ASSERT: were the line accepted, the launch below would start this test program again.
        ASSERT_EQ(SplitCommandLine(line, program, parameters), E_INVALIDARG) << testing::PrintToString(std::wstring(line));
        EXPECT_EQ(program, L"kept");
        EXPECT_EQ(parameters, L"kept");
        EXPECT_EQ(LaunchProgram(line, nullptr, nullptr), E_INVALIDARG) << testing::PrintToString(std::wstring(line));
    }
}

TEST(SplitCommandLine, ParametersSplitBackIntoTheSameArguments)
{
    const std::vector<std::wstring> cases[] = {
        {L"plain", L"two words"},
        {L"say \"hi\""},                        // embedded quotes
        {L"C:\\dir\\", L"C:\\dir with blank\\"},  // trailing backslashes, bare and quoted
        {L"a\\\"b", L"a\\\\\"b"},               // backslashes before a quote
        {L""},                                  // an empty argument
        {L"", L"x", L""},
        {L"tab\there", L"new\nline"},
        {L"\\\\server\\share", L"%PATH%", L"日本語 の 引数"},
        {L"\""},
    };
    for (const auto& args : cases) {
        // Each case's arguments are quoted with QuoteArgument and appended after "prog.exe". For
        // example, {"say \"hi\""} must come back as one argument with its quotes, not as two
        // words.
        std::wstring commandLine = L"prog.exe";
        for (const auto& a : args) commandLine += L" " + QuoteArgument(a);
        std::wstring program;
        std::wstring parameters;
        ASSERT_EQ(SplitCommandLine(commandLine.c_str(), program, parameters), S_OK);
        EXPECT_EQ(program, L"prog.exe");
        std::vector<std::wstring> expected{L"prog.exe"};
        expected.insert(expected.end(), args.begin(), args.end());
        // The parameters are reparsed behind the same program name because CommandLineToArgvW
        // reads its first token by the program-name rules, which differ from those for later
        // arguments.
        EXPECT_EQ(Argv(L"prog.exe " + parameters), expected) << testing::PrintToString(parameters);
    }
}

TEST(LaunchProgram, MissingProgramFails)
{
    // The path is one that does not exist, so the launch must fail instead of starting anything.
    EXPECT_TRUE(FAILED(LaunchProgram(L"Z:\\no\\such\\program-gavelin.exe /x", nullptr, nullptr)));
    EXPECT_EQ(LaunchProgram(nullptr, nullptr, nullptr), E_INVALIDARG);
}

} // namespace
