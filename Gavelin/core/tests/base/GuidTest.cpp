/*
 * Tests conversion between GUIDs and their braced registry text. Formatting must match
 * StringFromGUID2 exactly, and parsing accepts hex digits in either case. Any text not of that
 * exact shape must fail and leave the output at GUID_NULL, never at its old value or at a partly
 * parsed one.
 */
#include "base/Guid.h"

#include <gtest/gtest.h>

#include <objbase.h>

namespace {

const GUID kSample = {0x34908F30, 0x5C15, 0x4079, {0x9E, 0xB5, 0xB3, 0x51, 0x80, 0xF3, 0x2D, 0x8C}};

TEST(GuidText, RegistryFormRoundTrips)
{
    // Digits come out in upper case, and GUID_NULL formats like any other value instead of as an
    // empty string.
    EXPECT_EQ(GuidToString(kSample), L"{34908F30-5C15-4079-9EB5-B35180F32D8C}");
    EXPECT_EQ(GuidToString(GUID_NULL), L"{00000000-0000-0000-0000-000000000000}");

    GUID parsed;
    ASSERT_EQ(GuidFromString(L"{34908F30-5C15-4079-9EB5-B35180F32D8C}", &parsed), S_OK);
    EXPECT_TRUE(GuidEquals(parsed, kSample));
    ASSERT_EQ(GuidFromString(L"{34908f30-5c15-4079-9eb5-b35180f32d8c}", &parsed), S_OK) << "lower-case digits";
    EXPECT_TRUE(GuidEquals(parsed, kSample));

    // Twenty fresh GUIDs are each checked against the system's own formatting, so a difference in
    // any field would show up even where kSample happens to match.
    for (int i = 0; i < 20; ++i) {
        GUID id;
        ASSERT_EQ(CreateGuid(id), S_OK);
        wchar_t system[64] = {};
        ASSERT_GT(StringFromGUID2(id, system, 64), 0);
        EXPECT_EQ(GuidToString(id), system) << "the system's own form";
        ASSERT_EQ(GuidFromString(GuidToString(id).c_str(), &parsed), S_OK);
        EXPECT_TRUE(GuidEquals(parsed, id));
        // A created GUID must never be the null one.
        EXPECT_FALSE(IsNullGuid(id));
    }
    EXPECT_TRUE(IsNullGuid(GUID_NULL));
}

TEST(GuidText, MalformedTextFailsAndLeavesNull)
{
    const wchar_t* cases[] = {
        L"",                                          // empty
        L"Msxml2.DOMDocument",                        // a ProgID, which CLSIDFromString would accept
        L"34908F30-5C15-4079-9EB5-B35180F32D8C",      // no braces
        L"{34908F30-5C15-4079-9EB5-B35180F32D8C",     // no closing brace
        L"{34908F30-5C15-4079-9EB5-B35180F32D8C}x",   // trailing text
        L" {34908F30-5C15-4079-9EB5-B35180F32D8C}",   // leading blank
        L"{34908F30-5C15-4079-9EB5-B35180F32D8G}",    // not a hex digit, at the end
        L"{X4908F30-5C15-4079-9EB5-B35180F32D8C}",    // not a hex digit, at the start
        L"{34908F30+5C15-4079-9EB5-B35180F32D8C}",    // wrong separator
        L"{34908F3-05C15-4079-9EB5-B35180F32D8C}",    // separator misplaced
        L"{34908F30-5C15-4079-9EB5B35180F32D8C0}",    // last hyphen missing
        L"(34908F30-5C15-4079-9EB5-B35180F32D8C)",    // parentheses
    };
    for (const wchar_t* text : cases) {
        // id starts as kSample rather than null, so IsNullGuid below proves that the failed parse
        // cleared it.
        GUID id = kSample;
        EXPECT_TRUE(FAILED(GuidFromString(text, &id))) << "accepted: " << testing::PrintToString(std::wstring(text));
        EXPECT_TRUE(IsNullGuid(id)) << "left a partial id for: " << testing::PrintToString(std::wstring(text));
    }
    GUID id = kSample;
    // A null text must fail the same way and also leave GUID_NULL.
    EXPECT_TRUE(FAILED(GuidFromString(nullptr, &id)));
    EXPECT_TRUE(IsNullGuid(id));
}

} // namespace
