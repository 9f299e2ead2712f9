/*
 * Tests the parser that turns the top-level members of one JSON object into text properties of a
 * CAssetInfo record, and the XML helpers it leans on. Numbers, strings and literals keep their
 * JSON text, while arrays and objects become the words "array" and "object". Input that is not one
 * whole object leaves the record as it was and returns E_ASSET_INFO_INVALID. Characters XML cannot
 * carry become U+FFFD. Names that are not valid XML element names, or are longer than 255
 * characters, are skipped, and the rest merge into the properties already there.
 */
#include "model/AssetInfoJsonParser.h"
#include "model/ResultCodes.h"
#include "model/XmlName.h"

#include <gtest/gtest.h>

namespace {

using Properties = std::map<std::wstring, std::wstring>;

TEST(AssetInfoJsonParser, ValuesBecomeText)
{
    // 1e300 comes back as 1.0000000000000001e+300, the seventeen-digit form of the nearest double,
    // while 9007199254740992 still prints as plain digits. Whitespace around the object is
    // accepted, and of two equal names the later value wins.
    struct Case {
        const wchar_t* json;
        Properties expected;
    } cases[] = {
        {LR"({"a":1,"b":"x","c":true,"d":null,"e":[1],"f":{}})",
         {{L"a", L"1"}, {L"b", L"x"}, {L"c", L"true"}, {L"d", L"null"}, {L"e", L"array"}, {L"f", L"object"}}},
        {LR"({"half":0.5,"big":1e300,"neg":-42,"false":false})",
         {{L"half", L"0.5"}, {L"big", L"1.0000000000000001e+300"}, {L"neg", L"-42"}, {L"false", L"false"}}},
        {LR"({"limit":9007199254740991,"beyond":9007199254740992})",
         {{L"limit", L"9007199254740991"}, {L"beyond", L"9007199254740992"}}},
        {LR"({"OSName":"Microsoft Windows 10 Pro","コメント":"日本語の値 😀"})",
         {{L"OSName", L"Microsoft Windows 10 Pro"}, {L"コメント", L"日本語の値 😀"}}},
        {LR"({"esc":"a\"b\\c\u00e9\ud83d\ude00"})", {{L"esc", L"a\"b\\cé😀"}}},
        {LR"(  {"dup":1,"dup":2}  )", {{L"dup", L"2"}}},
        {LR"({})", {}},
    };
    for (const auto& c : cases) {
        CAssetInfo info;
        // ASSERT stops the case before the comparison when the parse fails; PrintToString shows
        // the wide JSON escaped in the failure message.
        ASSERT_EQ(CAssetInfoJsonParser::Parse(c.json, info), S_OK) << testing::PrintToString(std::wstring(c.json));
        EXPECT_EQ(info.Properties, c.expected) << testing::PrintToString(std::wstring(c.json));
    }
}

TEST(AssetInfoJsonParser, BadInputLeavesTheRecordUnchanged)
{
    // Roots that are not objects (empty, array, string, number) fail as well as broken objects:
    // truncated, followed by more text, a number out of range, single quotes, a misspelled
    // literal.
    const wchar_t* cases[] = {
        L"",
        L"[1,2]",
        L"\"text\"",
        L"42",
        L"{\"a\":1",            // truncated
        L"{\"a\":1} trailing",  // more after the object
        L"{\"a\":1e999}",       // picojson throws on this one
        L"{'a':1}",
        L"{\"a\":tru}",
    };
    for (const wchar_t* json : cases) {
        CAssetInfo info;
        // The property set beforehand is what shows the record untouched: a parser that cleared
        // the record or filled part of it fails the check below.
        info.SetProperty(L"Kept", L"yes");
        EXPECT_EQ(CAssetInfoJsonParser::Parse(json, info), E_ASSET_INFO_INVALID)
            << testing::PrintToString(std::wstring(json));
        EXPECT_EQ(info.Properties, (Properties{{L"Kept", L"yes"}}));
    }
}

TEST(AssetInfoJsonParser, CharactersXmlCannotCarryBecomeReplacementCharacters)
{
    // One U+FFFD, the character every unusable unit turns into.
    const std::wstring R(1, wchar_t(0xFFFD));
    struct Case {
        const char* what;
        std::wstring json;
        std::wstring value;
    };
    const Case cases[] = {
        {"escaped control character", LR"({"v":"a\u0001b"})", L"a" + R + L"b"},
        {"escaped NUL, which the registry would cut at", LR"({"v":"a\u0000b"})", L"a" + R + L"b"},
        {"escaped unit separator", LR"({"v":"\u001f"})", R},
        {"escaped U+FFFE and U+FFFF", LR"({"v":"\ufffe\uffff"})", R + R},
        {"raw unpaired high surrogate", L"{\"v\":\"x" + std::wstring(1, wchar_t(0xD800)) + L"y\"}", L"x" + R + L"y"},
        {"raw unpaired low surrogate", L"{\"v\":\"" + std::wstring(1, wchar_t(0xDC00)) + L"\"}", R},
        // The twins that must stay as they are.
        {"tab, line feed and carriage return", LR"({"v":"a\tb\nc\rd"})", L"a\tb\nc\rd"},
        {"a surrogate pair", LR"({"v":"\ud83d\ude00"})", L"\U0001F600"},
        {"private use and U+FFFD itself", LR"({"v":"\ue000\ufffd"})", std::wstring(1, wchar_t(0xE000)) + R},
        {"Japanese text", LR"({"v":"日本語"})", L"日本語"},
    };
    for (const Case& c : cases) {
        CAssetInfo info;
        ASSERT_EQ(CAssetInfoJsonParser::Parse(c.json, info), S_OK) << c.what;
        EXPECT_EQ(info.GetProperty(L"v"), c.value) << c.what;
    }
}

TEST(XmlCharacters, ReplacementKeepsPairsAndTheThreeWhiteSpaceControls)
{
    std::wstring text = L"ok\t\n\r";
    text.push_back(wchar_t(0x7));
    // With nothing after it this surrogate has no partner, so it is replaced just like the 0x7
    // before it, while tab, line feed and carriage return stay.
    text.push_back(wchar_t(0xDBFF));  // high surrogate at the very end
    EXPECT_EQ(ReplaceNonXmlCharacters(text), L"ok\t\n\r\uFFFD\uFFFD");
    EXPECT_EQ(ReplaceNonXmlCharacters(L""), L"");
}

TEST(AssetInfoJsonParser, MergesAndSkipsUnusableNames)
{
    CAssetInfo info;
    info.SetProperty(L"Old", L"stays");
    info.SetProperty(L"Memory", L"1");
    // 256 characters is one past the longest name kept, and 255 is exactly the longest; together
    // they pin the limit.
    const std::wstring longName(256, L'n');
    const std::wstring maxName(255, L'm');
    std::wstring json = L"{\"Memory\":2,\"\":\"empty\",\"a b\":1,\"1x\":1,\"x:y\":1,\"<t>\":1,\"" + longName +
                        L"\":1,\"" + maxName + L"\":\"ok\",\"_ok.name-2\":\"fine\"}";
    // The unusable names are dropped without failing the parse: empty, a space, a leading digit, a
    // colon, angle brackets, too long. Memory goes from 1 to 2, and Old stays because the parse
    // merges rather than replaces.
    ASSERT_EQ(CAssetInfoJsonParser::Parse(json, info), S_OK);
    EXPECT_EQ(info.Properties,
              (Properties{{L"Old", L"stays"}, {L"Memory", L"2"}, {maxName, L"ok"}, {L"_ok.name-2", L"fine"}}));
}

TEST(XmlName, ElementNames)
{
    struct Case {
        std::wstring name;
        bool valid;
    } cases[] = {
        {L"OSName", true},   {L"_x", true},   {L"a-b.c9", true}, {L"資産", true},  {L"", false},
        {L"1x", false},      {L"a b", false}, {L"x:y", false},   {L"-a", false},   {L"a&b", false},
        {std::wstring(L"a") + wchar_t(0xD800), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidXmlElementName(c.name), c.valid) << testing::PrintToString(c.name);
}

} // namespace
