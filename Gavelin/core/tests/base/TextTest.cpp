/*
 * Checks the text helpers: formatting into a buffer that grows, strict conversion between UTF-8
 * and wide text, code page round trips, ASCII-only case folding, parsing and printing numbers, and
 * environment expansion.
 */
#include "base/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, FormatTakesWideTextWithLs)
{
    EXPECT_EQ(Format(L"%ls=%d", L"値", 42), L"値=42");
    std::wstring longText(5000, L'x');
    // 5000 characters plus the two brackets give 5002.
    EXPECT_EQ(Format(L"[%ls]", longText.c_str()).size(), 5002u) << "grows past its first buffer";
    EXPECT_EQ(FormatA("%s-%u", "a", 7u), "a-7");
}

TEST(Text, Utf8ConversionsAreStrict)
{
    std::string utf8;
    // The emoji lies outside the 16-bit range, so in wide text it is a surrogate pair that has to
    // be joined when converting.
    EXPECT_TRUE(Utf8FromWide(L"é😀", utf8));
    EXPECT_EQ(utf8, "\xC3\xA9\xF0\x9F\x98\x80");
    std::wstring wide;
    EXPECT_TRUE(WideFromUtf8(utf8, wide));
    EXPECT_EQ(wide, L"é😀");

    // 0xD800 with no partner is rejected, and the output is left empty rather than half written.
    EXPECT_FALSE(Utf8FromWide(std::wstring(1, wchar_t(0xD800)), utf8)) << "lone surrogate";
    EXPECT_TRUE(utf8.empty());
    EXPECT_FALSE(WideFromUtf8("\xC3", wide)) << "truncated sequence";
    EXPECT_TRUE(wide.empty());
}

TEST(Text, ShiftJisRoundTrip)
{
    EXPECT_EQ(ToCodePage(L"日本", 932), "\x93\xFA\x96\x7B");
    EXPECT_EQ(FromCodePage("\x93\xFA\x96\x7B", 932), L"日本");
}

TEST(Text, SimpleCaseFolding)
{
    EXPECT_TRUE(EqualsIgnoreAsciiCase(L"Server-A", L"sERVER-a"));
    EXPECT_FALSE(EqualsIgnoreAsciiCase(L"É", L"é")) << "only A-Z fold";
    EXPECT_FALSE(EqualsIgnoreAsciiCase(L"ab", L"abc"));
    EXPECT_EQ(ToUpperAscii(L"abcé"), L"ABCé");
}

TEST(Text, Numbers)
{
    // The cases show the rules: leading spaces are skipped, leading digits are taken with the
    // trailing text ignored, and any text that does not start with a digit fails.
    struct Case {
        const wchar_t* text;
        bool parsed;
        DWORD value;
    } cases[] = {
        {L"12x", true, 12}, {L"x12", false, 0}, {L"  81", true, 81}, {L"", false, 0},
        {L"4294967295", true, 4294967295u}, {L"0", true, 0},
    };
    for (const auto& c : cases) {
        DWORD value = 77;
        EXPECT_EQ(TryParseULong(c.text, value), c.parsed) << testing::PrintToString(std::wstring(c.text));
        // On failure the output keeps its prior value of 77, while ParseULong gives 0.
        EXPECT_EQ(value, c.parsed ? c.value : 77u);
        EXPECT_EQ(ParseULong(c.text), c.value);
    }
    EXPECT_EQ(ParseULong(nullptr), 0u);
    EXPECT_EQ(LongToString(-5), L"-5");
    EXPECT_EQ(UIntToString(4000000000u), L"4000000000");
}

TEST(Text, ExpandEnvironmentText)
{
    SetEnvironmentVariableW(L"GAVELIN_TEST_VAR", L"値");
    EXPECT_EQ(ExpandEnvironmentText(L"a%GAVELIN_TEST_VAR%b"), L"a値b");
    EXPECT_EQ(ExpandEnvironmentText(L""), L"");
    EXPECT_EQ(ExpandEnvironmentText(nullptr), L"");
}

} // namespace
