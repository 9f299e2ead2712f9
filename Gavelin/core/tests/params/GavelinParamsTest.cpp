/*
 * Tests of CGavelinParams, which parses "&"-joined name=value text into a map of byte strings,
 * renders the map back with percent escapes, and offers wide-text and number accessors on top. The
 * parse tables pin down how malformed escapes and stray separators are handled, and the render
 * tables pin down exactly which bytes get escaped. A seeded random round trip then checks that
 * Render followed by Parse gives back arbitrary non-zero bytes. Comparisons rely on Pairs()
 * yielding names in sorted order.
 */
#include "base/GavelinParams.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Expected lists are written in any order. Sorting them lets them compare with Pairs(), e.g.
// {"PROXYSERVER", …} before {"USEAUTH", …}.
Pairs Sorted(Pairs pairs)
{
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

Pairs PairsOf(const CGavelinParams& params)
{
    return Pairs(params.Pairs().begin(), params.Pairs().end());
}

// Each wchar_t is truncated to a char. This is only for failure messages, whose texts are ASCII.
std::string Bytes(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// A bad escape stops the whole reading, yet Parse still returns true. Pairs finished before the
// bad escape are kept, along with the name read so far, as the "%zzq" case shows.
TEST(GavelinParams, ParsesStoredOptionStringsWithTheirQuirks)
{
    struct Case {
        const char* what;
        const wchar_t* text;
        Pairs expected;
    } cases[] = {
        {"plain pairs", L"USEAUTH=1&PROXYSERVER=proxy:8080", {{"PROXYSERVER", "proxy:8080"}, {"USEAUTH", "1"}}},
        {"escapes and + in a value", L"V=a+b%26c%3dd", {{"V", "a b&c=d"}}},
        {"either case of hex digits", L"V=%C3%A9&W=%c3%a9", {{"V", "\xC3\xA9"}, {"W", "\xC3\xA9"}}},
        {"a bare name has an empty value", L"KEY&PORT=81", {{"KEY", ""}, {"PORT", "81"}}},
        {"a repeated name keeps its last value", L"PORT=1&PORT=2", {{"PORT", "2"}}},
        {"names keep their case", L"port=81&PORT=82", {{"PORT", "82"}, {"port", "81"}}},
        {"empty text", L"", {}},
        {"a name ending the text", L"A=1&B", {{"A", "1"}, {"B", ""}}},
        {"an empty value after =", L"A=&B=2", {{"A", ""}, {"B", "2"}}},
        {"escapes in names", L"A%20B+C=1", {{"A B C", "1"}}},
        {"# ends a value and starts the next name", L"A=1#B=2", {{"#B", "2"}, {"A", "1"}}},
        {"# inside a name stays", L"A#B=1", {{"A#B", "1"}}},
        {"= inside a value stays", L"A=x=y", {{"A", "x=y"}}},
        {"% with one character left ends the value", L"A=bc%4", {{"A", "bc"}}},
        {"% at the very end ends the value", L"A=bc%", {{"A", "bc"}}},
        {"% with one character left ends the name", L"AB%=", {{"AB", ""}}},
        {"% and two characters that are no hex digits end the reading", L"AB%=1&C=3", {{"AB", ""}}},
        {"%00 ends the value there", L"A=x%00y&B=2", {{"A", "x"}, {"B", "2"}}},
        {"% and a non-hex character end the reading", L"A=1&B=x%zzq&C=3", {{"A", "1"}, {"B", "x"}}},
        {"% and a non-hex character in a name", L"A=1&B%g1=2&C=3", {{"A", "1"}, {"B", ""}}},
        {"a non-hex second digit ends the reading too", L"A=%4z&B=2", {{"A", ""}}},
        {"empty pairs between separators", L"A=1&&B=2", {{"", ""}, {"A", "1"}, {"B", "2"}}},
    };
    // Each case uses a fresh object because Parse adds to what is already in the map.
    for (const auto& c : cases) {
        CGavelinParams params;
        ASSERT_TRUE(params.Parse(c.text)) << c.what;
        EXPECT_EQ(PairsOf(params), Sorted(c.expected)) << c.what;
    }

    // Null text counts as empty text: it succeeds and adds nothing.
    CGavelinParams none;
    EXPECT_TRUE(none.Parse(nullptr));
    EXPECT_TRUE(none.Pairs().empty());
}

// Names come out in sorted order. A space becomes "+", and escapes use two lower-case hex digits.
TEST(GavelinParams, RendersEscapedPairsAndBareNames)
{
    struct Case {
        const char* what;
        Pairs pairs;
        const wchar_t* expected;
    } cases[] = {
        {"empty map", {}, L""},
        {"two pairs joined by &", {{"USEAUTH", "1"}, {"PROXYSERVER", "proxy:8080"}},
         L"PROXYSERVER=proxy:8080&USEAUTH=1"},
        {"space, & and =", {{"V", "a b&c=d"}}, L"V=a+b%26c%3dd"},
        {"UTF-8 bytes in lower-case hex", {{"V", "\xC3\xA9"}}, L"V=%c3%a9"},
        {"an empty value gives the bare name", {{"KEY", ""}, {"PORT", "81"}}, L"KEY&PORT=81"},
        {"control bytes get a leading zero", {{"V", "\x01\x1F\x7F"}}, L"V=%01%1f%7f"},
        {"every unsafe character", {{"V", "\"#$%&+,;<=>?@[\\]^`{|}"}},
         L"V=%22%23%24%25%26%2b%2c%3b%3c%3d%3e%3f%40%5b%5c%5d%5e%60%7b%7c%7d"},
        {"safe characters stay", {{"V", "Az09!'()*-./:_~"}}, L"V=Az09!'()*-./:_~"},
        {"names are escaped too", {{"A B=", "1"}}, L"A+B%3d=1"},
    };
    // SetBytes stores the bytes as given, so the table can hold control bytes and raw UTF-8.
    for (const auto& c : cases) {
        CGavelinParams params;
        for (const auto& [name, value] : c.pairs) params.SetBytes(name, value);
        EXPECT_EQ(params.Render(), c.expected) << c.what;
    }
}

// Wide names and values are converted to UTF-8 before they are stored, and GetParam converts them
// back.
TEST(GavelinParams, WideTextGoesThroughUtf8)
{
    CGavelinParams params;
    ASSERT_TRUE(params.AddParam(L"MESSAGE", L"こんにちは é"));
    EXPECT_EQ(params.Pairs().at("MESSAGE"), ToUtf8(L"こんにちは é"));
    EXPECT_EQ(params.GetParam(L"MESSAGE"), L"こんにちは é");
    EXPECT_EQ(params.GetParam(L"message"), L"") << "names compare with case";
    EXPECT_EQ(params.GetParam(L"ABSENT"), L"");
    EXPECT_EQ(params.GetParam(nullptr), L"");

    ASSERT_TRUE(params.AddParam(L"KEY", nullptr)) << "a null value is an empty one";
    EXPECT_EQ(params.Pairs().at("KEY"), "");

    // A lone high surrogate cannot be encoded as UTF-8, so AddParam refuses both the name and the
    // value.
    const std::wstring loneSurrogate(1, wchar_t(0xD800));
    EXPECT_FALSE(params.AddParam(L"BAD", loneSurrogate.c_str()));
    EXPECT_FALSE(params.AddParam(loneSurrogate.c_str(), L"x"));
    EXPECT_FALSE(params.AddParam(nullptr, L"x"));
    // The two entries are MESSAGE and KEY; none of the failed AddParam calls left an entry behind.
    EXPECT_EQ(params.Pairs().size(), 2u) << "nothing half-converted was stored";

    // Hand-written text outside ASCII is narrowed through the thread's ANSI code page before it is read as UTF-8.
    CGavelinParams handWritten;
    // Unescaped non-ASCII text is narrowed to the thread's code page, so these bytes are not UTF-8
    // in general.
    ASSERT_TRUE(handWritten.Parse(L"NAME=日本"));
    EXPECT_EQ(handWritten.Pairs().at("NAME"), ToCodePage(L"日本", CP_THREAD_ACP));
    // Escaped UTF-8 from Render survives the trip back through Parse intact.
    CGavelinParams escaped;
    ASSERT_TRUE(escaped.Parse(params.Render().c_str()));
    EXPECT_EQ(escaped.GetParam(L"MESSAGE"), L"こんにちは é");
}

// Digits are read until the first non-digit, and one leading "+" is accepted. The full DWORD range
// fits, up to 4294967295.
TEST(GavelinParams, NumbersReadAsUnsignedDecimal)
{
    struct Case {
        const wchar_t* text;
        bool read;
        DWORD value;
    } cases[] = {
        {L"PORT=81", true, 81},   {L"PORT=81x", true, 81}, {L"PORT=x81", false, 0},
        {L"port=81", false, 0},   {L"PORT=", false, 0},    {L"", false, 0},
        {L"PORT=+80", true, 80},  {L"PORT=4294967295", true, 4294967295u},
    };
    for (const auto& c : cases) {
        CGavelinParams params;
        ASSERT_TRUE(params.Parse(c.text));
        // The value is preset to a marker so that a failed read can be shown to leave the default
        // untouched.
        DWORD value = 8147;
        EXPECT_EQ(params.GetNumber(L"PORT", value), c.read) << Bytes(c.text);
        EXPECT_EQ(value, c.read ? c.value : 8147u) << Bytes(c.text) << ": an unreadable number keeps the default";
    }

    CGavelinParams written;
    written.AddNumber(L"PORT", 4294967295u);
    EXPECT_EQ(written.Render(), L"PORT=4294967295");
}

// Parse keeps A, overwrites B with 2 and adds C.
TEST(GavelinParams, ParseAddsToTheMap)
{
    CGavelinParams params;
    params.AddParam(L"A", L"1");
    params.AddParam(L"B", L"1");
    ASSERT_TRUE(params.Parse(L"B=2&C=3"));
    EXPECT_EQ(PairsOf(params), (Pairs{{"A", "1"}, {"B", "2"}, {"C", "3"}}));
}

TEST(GavelinParams, RenderThenParseGivesBackAnyBytes)
{
    // A fixed seed makes any failure reproducible. Bytes run from 1 to 255 because %00 ends a
    // value on parsing.
    std::mt19937 random(20150401);
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 300; ++round) {
        CGavelinParams original;
        const int pairs = 1 + round % 6;
        for (int i = 0; i < pairs; ++i) {
            // Names are 1 to 25 bytes long and values 0 to 24. An empty value renders as a bare
            // name, which parses back to an empty value.
            std::string name(1 + length(random), '\0');
            std::string value(length(random), '\0');
            for (char& c : name) c = static_cast<char>(byte(random));
            for (char& c : value) c = static_cast<char>(byte(random));
            original.SetBytes(name, value);
        }
        const std::wstring text = original.Render();
        // Every byte outside the safe set is escaped, and a space becomes "+", so only characters
        // 0x21 to 0x7E appear.
        ASSERT_TRUE(std::all_of(text.begin(), text.end(), [](wchar_t c) { return c > 0x20 && c < 0x7F; }))
            << "rendered text is printable ASCII";
        CGavelinParams parsed;
        ASSERT_TRUE(parsed.Parse(text.c_str()));
        ASSERT_EQ(PairsOf(parsed), PairsOf(original)) << Bytes(text);
    }
}

} // namespace
