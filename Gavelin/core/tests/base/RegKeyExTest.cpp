/*
 * Tests CRegKeyEx against a ScratchRegistry. Each typed read checks the stored type and shape,
 * answering ERROR_INVALID_DATA, ERROR_FILE_NOT_FOUND or ERROR_MORE_DATA when they do not fit. The
 * caller's variable is left alone on every failure. Values written raw with RegSetValueExW stand
 * for data that CRegKeyEx did not write itself. Every test starts with "Values" created under
 * HKEY_CURRENT_USER, and RegistryFaultInjector is cleared after each test so that an armed failure
 * cannot reach the next one.
 */
#include "base/Guid.h"
#include "base/RegKeyEx.h"

#include "support/ScratchRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class RegKeyExTest : public testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT here ends the test before any case runs on an unopened key.
        ASSERT_EQ(m_key.Create(HKEY_CURRENT_USER, L"Values"), ERROR_SUCCESS);
    }
    // TearDown runs even after a failed ASSERT, so an armed failure is cleared however the test
    // ends.
    void TearDown() override { RegistryFaultInjector::Clear(); }

    // Stores raw bytes of any type, as another program (or damage) could have left them.
    void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD bytes)
    {
        // Goes around CRegKeyEx, so the stored type and bytes are exactly those given, with no
        // terminator added.
        ASSERT_EQ(RegSetValueExW(m_key.Get(), name, 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
    }
    DWORD StoredSize(const wchar_t* name)
    {
        DWORD bytes = 0;
        // With no buffer, RegQueryValueExW reports only the stored size in bytes; for a missing
        // value, bytes stays 0.
        RegQueryValueExW(m_key.Get(), name, nullptr, nullptr, nullptr, &bytes);
        return bytes;
    }

    // Declared before m_key, so m_key is destroyed, and its key closed, before m_scratch is.
    ScratchRegistry m_scratch;
    CRegKeyEx m_key;
};

TEST_F(RegKeyExTest, DWordReadsOnlyRegDword)
{
    ASSERT_EQ(m_key.SetDWORD(L"Number", 0xA0042711), ERROR_SUCCESS);
    m_key.SetString(L"Text", L"1");
    const BYTE four[4] = {1, 0, 0, 0};
    SetRaw(L"Binary", REG_BINARY, four, 4);

    struct Case {
        const wchar_t* name;
        LONG error;
        DWORD value;
    } cases[] = {
        {L"Number", ERROR_SUCCESS, 0xA0042711},
        {L"Text", ERROR_INVALID_DATA, 7},      // REG_SZ "1" is no number
        {L"Binary", ERROR_INVALID_DATA, 7},    // four bytes, but not REG_DWORD
        {L"Missing", ERROR_FILE_NOT_FOUND, 7},
    };
    for (const auto& c : cases) {
        // Each case starts at 7 so that any change on failure shows up.
        DWORD value = 7;
        EXPECT_EQ(m_key.QueryDWORD(c.name, value), c.error) << testing::PrintToString(std::wstring(c.name));
        EXPECT_EQ(value, c.value) << "the caller's value changes only on success";
    }
}

TEST_F(RegKeyExTest, StringReads)
{
    m_key.SetString(L"Plain", L"ホスト 1");
    m_key.SetString(L"Empty", L"");
    m_key.SetString(L"Expand", L"%WINDIR%\\x", REG_EXPAND_SZ);
    m_key.SetDWORD(L"Number", 1);
    const wchar_t unterminated[] = {L'a', L'b', L'c'};
    // Six bytes with no terminating NUL.
    SetRaw(L"Unterminated", REG_SZ, unterminated, sizeof(unterminated));
    const BYTE odd[] = {'x', 0, 'y'};
    // Three bytes: one whole wide character 'x' and one byte left over.
    SetRaw(L"OddLength", REG_SZ, odd, sizeof(odd));
    const wchar_t embedded[] = L"ab\0cd";
    // sizeof counts both NULs of the literal, so the stored data runs on past the first NUL.
    SetRaw(L"EmbeddedNul", REG_SZ, embedded, sizeof(embedded));

    struct Case {
        const wchar_t* name;
        LONG error;
        const wchar_t* value;
    } cases[] = {
        {L"Plain", ERROR_SUCCESS, L"ホスト 1"},
        {L"Empty", ERROR_SUCCESS, L""},
        {L"Expand", ERROR_SUCCESS, L"%WINDIR%\\x"},        // returned without expansion
        {L"Unterminated", ERROR_SUCCESS, L"abc"},         // data without its NUL still ends
        {L"OddLength", ERROR_SUCCESS, L"x"},               // the dangling byte is dropped
        {L"EmbeddedNul", ERROR_SUCCESS, L"ab"},            // the text ends at its first NUL
        {L"Number", ERROR_INVALID_DATA, L"unchanged"},
        {L"Missing", ERROR_FILE_NOT_FOUND, L"unchanged"},
    };
    for (const auto& c : cases) {
        std::wstring value = L"unchanged";
        EXPECT_EQ(m_key.QueryString(c.name, value), c.error) << testing::PrintToString(std::wstring(c.name));
        EXPECT_EQ(value, c.value) << testing::PrintToString(std::wstring(c.name));
    }
    // "ホスト 1" is five characters; with its terminator that makes six wide characters, or 12 bytes.
    EXPECT_EQ(StoredSize(L"Plain"), (wcslen(L"ホスト 1") + 1) * 2) << "the terminator is counted";
}

TEST_F(RegKeyExTest, MultiStringWriteAndRead)
{
    ASSERT_EQ(m_key.SetMultiString(L"Two", {L"a", L"b"}), ERROR_SUCCESS);
    // "a", NUL, "b", NUL, NUL makes five wide characters, or 10 bytes.
    EXPECT_EQ(StoredSize(L"Two"), 10u);
    ASSERT_EQ(m_key.SetMultiString(L"None", {}), ERROR_SUCCESS);
    // An empty list is stored as a single wide character of 2 bytes.
    EXPECT_EQ(StoredSize(L"None"), 2u);
    // An empty entry would end the stored list early; it is left out so that what follows survives.
    ASSERT_EQ(m_key.SetMultiString(L"WithEmpty", {L"a", L"", L"c:\\b c.exe"}), ERROR_SUCCESS);

    // values starts as {"old"} to show that a read replaces the vector, where EnumValueNames below
    // appends to it.
    std::vector<std::wstring> values{L"old"};
    ASSERT_EQ(m_key.QueryMultiString(L"Two", values), ERROR_SUCCESS);
    EXPECT_EQ(values, (std::vector<std::wstring>{L"a", L"b"}));
    ASSERT_EQ(m_key.QueryMultiString(L"None", values), ERROR_SUCCESS);
    EXPECT_TRUE(values.empty());
    ASSERT_EQ(m_key.QueryMultiString(L"WithEmpty", values), ERROR_SUCCESS);
    EXPECT_EQ(values, (std::vector<std::wstring>{L"a", L"c:\\b c.exe"}));
}

TEST_F(RegKeyExTest, MultiStringRejectsMalformedData)
{
    // Two strings separated by an empty one; reading stops at the empty string.
    const wchar_t stopsAtEmpty[] = {L'a', 0, 0, L'b', 0, 0};
    SetRaw(L"StopsAtEmpty", REG_MULTI_SZ, stopsAtEmpty, sizeof(stopsAtEmpty));
    const wchar_t oneTerminator[] = {L'a', 0};
    // The list's second, closing NUL is missing.
    SetRaw(L"OneTerminator", REG_MULTI_SZ, oneTerminator, sizeof(oneTerminator));
    const wchar_t unterminated[] = {L'a', L'b'};
    SetRaw(L"Unterminated", REG_MULTI_SZ, unterminated, sizeof(unterminated));
    const BYTE odd[] = {'a', 0, 0, 0, 0};
    // Five bytes, which is not a whole number of wide characters.
    SetRaw(L"OddLength", REG_MULTI_SZ, odd, sizeof(odd));
    SetRaw(L"Nothing", REG_MULTI_SZ, nullptr, 0);
    m_key.SetString(L"Text", L"a");

    std::vector<std::wstring> values;
    ASSERT_EQ(m_key.QueryMultiString(L"StopsAtEmpty", values), ERROR_SUCCESS);
    EXPECT_EQ(values, (std::vector<std::wstring>{L"a"})) << "reading stops at the first empty string";

    const wchar_t* refused[] = {L"OneTerminator", L"Unterminated", L"OddLength", L"Nothing", L"Text"};
    for (const wchar_t* name : refused) {
        // Each refused read must leave the vector as {"kept"}.
        values = {L"kept"};
        EXPECT_EQ(m_key.QueryMultiString(name, values), ERROR_INVALID_DATA) << testing::PrintToString(std::wstring(name));
        EXPECT_EQ(values, (std::vector<std::wstring>{L"kept"}));
    }
    EXPECT_EQ(m_key.QueryMultiString(L"Missing", values), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegKeyExTest, GuidAndBinaryReads)
{
    const GUID id = {0x6765C615, 0x55F0, 0x4111, {0xB9, 0x87, 0xC3, 0x6E, 0x28, 0x36, 0xE8, 0xF4}};
    ASSERT_EQ(m_key.SetGUID(L"Id", id), ERROR_SUCCESS);
    // A GUID's text without braces is not in registry form.
    m_key.SetString(L"NoBrace", L"6765C615-55F0-4111-B987-C36E2836E8F4");
    m_key.SetString(L"ProgId", L"{Msxml2.DOMDocument}");
    // 72 characters in all, too long for a GUID's text, so the read fails for size with
    // ERROR_MORE_DATA rather than as malformed data.
    m_key.SetString(L"TooLong", L"{" + std::wstring(70, L'0') + L"}");
    m_key.SetDWORD(L"Number", 1);

    GUID value = GUID_NULL;
    ASSERT_EQ(m_key.QueryGUID(L"Id", value), ERROR_SUCCESS);
    EXPECT_TRUE(GuidEquals(value, id));
    struct Case {
        const wchar_t* name;
        LONG error;
    } cases[] = {
        {L"NoBrace", ERROR_INVALID_DATA},
        {L"ProgId", ERROR_INVALID_DATA},
        {L"TooLong", ERROR_MORE_DATA},
        {L"Number", ERROR_INVALID_DATA},
        {L"Missing", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        GUID kept = id;
        EXPECT_EQ(m_key.QueryGUID(c.name, kept), c.error) << testing::PrintToString(std::wstring(c.name));
        EXPECT_TRUE(GuidEquals(kept, id));
    }

    const BYTE mac[6] = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    ASSERT_EQ(m_key.SetBinary(L"Mac", mac, 6), ERROR_SUCCESS);
    BYTE read[6] = {};
    ULONG bytes = sizeof(read);
    ASSERT_EQ(m_key.QueryBinary(L"Mac", read, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, 6u);
    EXPECT_EQ(memcmp(read, mac, 6), 0);
    BYTE small[4];
    bytes = sizeof(small);
    // A 4-byte buffer is short of the 6 stored bytes: the read fails and bytes is set to the size
    // needed.
    EXPECT_EQ(m_key.QueryBinary(L"Mac", small, &bytes), ERROR_MORE_DATA);
    EXPECT_EQ(bytes, 6u) << "reports the size needed";
    bytes = sizeof(read);
    EXPECT_EQ(m_key.QueryBinary(L"Number", read, &bytes), ERROR_INVALID_DATA);

    DWORD type = 0;
    std::vector<BYTE> raw;
    // QueryValue gives back the stored type together with the raw bytes.
    ASSERT_EQ(m_key.QueryValue(L"Mac", type, raw), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(raw, std::vector<BYTE>(mac, mac + 6));
}

TEST_F(RegKeyExTest, EnumeratesStringValuesAndSubkeys)
{
    m_key.SetDWORD(L"Number", 1);
    m_key.SetString(L"First", L"1");
    m_key.SetString(L"Second", L"2");
    // Asset property names can be long; the registry allows value names of up to 16383 characters.
    const std::wstring longName(16383, L'n');
    // The name is written at the full 16383-character limit, and the enumeration below must return
    // it whole.
    ASSERT_EQ(m_key.SetString(longName.c_str(), L"long"), ERROR_SUCCESS);

    std::vector<std::wstring> names{L"kept"};
    ASSERT_EQ(m_key.EnumValueNames(names), ERROR_SUCCESS);
    // Enumeration order is not fixed, so only the appended names are sorted and "kept" stays
    // first.
    std::sort(names.begin() + 1, names.end());
    // The REG_DWORD "Number" is skipped: one kept entry plus three string names.
    ASSERT_EQ(names.size(), 4u) << "appends the REG_SZ names only";
    EXPECT_EQ(names[0], L"kept");
    EXPECT_EQ(names[1], L"First");
    EXPECT_EQ(names[2], L"Second");
    EXPECT_EQ(names[3], longName);

    std::vector<std::wstring> subkeys{L"kept"};
    ASSERT_EQ(m_key.EnumSubKeyNames(subkeys), ERROR_SUCCESS);
    // With no subkeys, the existing content is kept.
    EXPECT_EQ(subkeys, (std::vector<std::wstring>{L"kept"})) << "a key without subkeys leaves the array untouched";

    CRegKeyEx child;
    // 255 characters, the longest key name the registry allows.
    const std::wstring longKey(255, L'k');
    ASSERT_EQ(child.Create(m_key.Get(), longKey.c_str()), ERROR_SUCCESS);
    ASSERT_EQ(child.Create(m_key.Get(), L"Short"), ERROR_SUCCESS);
    subkeys.clear();
    ASSERT_EQ(m_key.EnumSubKeyNames(subkeys), ERROR_SUCCESS);
    std::sort(subkeys.begin(), subkeys.end());
    EXPECT_EQ(subkeys, (std::vector<std::wstring>{L"Short", longKey}));
}

TEST_F(RegKeyExTest, DeletingKeys)
{
    CRegKeyEx child;
    ASSERT_EQ(child.Create(m_key.Get(), L"Parent\\Child"), ERROR_SUCCESS);
    child.Close();
    EXPECT_NE(m_key.DeleteSubKey(L"Parent"), ERROR_SUCCESS) << "a key with subkeys is not deleted plainly";
    // DeleteSubKey refused Parent because it has a subkey; RecurseDeleteKey removes Parent and
    // Child together.
    ASSERT_EQ(m_key.RecurseDeleteKey(L"Parent"), ERROR_SUCCESS);
    EXPECT_EQ(child.Open(m_key.Get(), L"Parent"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(child.Create(m_key.Get(), L"Leaf"), ERROR_SUCCESS);
    child.Close();
    EXPECT_EQ(m_key.DeleteSubKey(L"Leaf"), ERROR_SUCCESS);

    m_key.SetDWORD(L"Gone", 1);
    EXPECT_EQ(m_key.DeleteValue(L"Gone"), ERROR_SUCCESS);
    DWORD value;
    EXPECT_EQ(m_key.QueryDWORD(L"Gone", value), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegKeyExTest, KeysMoveAndClose)
{
    CRegKeyEx other;
    // Opened with write access so that the object it is moved into can write through the same
    // handle.
    ASSERT_EQ(other.Open(HKEY_CURRENT_USER, L"Values", KEY_READ | KEY_WRITE), ERROR_SUCCESS);
    CRegKeyEx moved(std::move(other));
    EXPECT_FALSE(other.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_EQ(moved.SetDWORD(L"ThroughMoved", 3), ERROR_SUCCESS);
    EXPECT_EQ(moved.Close(), ERROR_SUCCESS);
    EXPECT_FALSE(moved.IsOpen());
    // A failed Open leaves the object closed.
    EXPECT_EQ(other.Open(HKEY_CURRENT_USER, L"DoesNotExist"), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(other.IsOpen());
}

TEST_F(RegKeyExTest, FaultInjectorFailsTheChosenCall)
{
    // Only write calls are counted: the SetDWORD of "A" is the first, that of "B" is the second
    // and fails, and that of "C" is the third.
    RegistryFaultInjector::FailNthCall(2, ERROR_ACCESS_DENIED, RegistryFaultInjector::Write);
    EXPECT_EQ(m_key.SetDWORD(L"A", 1), ERROR_SUCCESS);
    DWORD value = 0;
    EXPECT_EQ(m_key.QueryDWORD(L"A", value), ERROR_SUCCESS) << "reads are not counted when only writes are armed";
    EXPECT_EQ(m_key.SetDWORD(L"B", 2), ERROR_ACCESS_DENIED);
    EXPECT_EQ(m_key.SetDWORD(L"C", 3), ERROR_SUCCESS);
    EXPECT_EQ(m_key.QueryDWORD(L"B", value), ERROR_FILE_NOT_FOUND) << "the failed write never reached the registry";
    // Three write calls are counted; the QueryDWORD is not.
    EXPECT_EQ(RegistryFaultInjector::CallsSeen(), 3u);

    // With sticky set, the first open-type call (the Create) fails, and so does every later one
    // until Clear.
    RegistryFaultInjector::FailNthCall(1, ERROR_WRITE_FAULT, RegistryFaultInjector::Open, true);
    CRegKeyEx key;
    EXPECT_EQ(key.Create(HKEY_CURRENT_USER, L"X"), ERROR_WRITE_FAULT);
    EXPECT_EQ(key.Open(HKEY_CURRENT_USER, L"Values"), ERROR_WRITE_FAULT) << "sticky: every later call fails too";

    RegistryFaultInjector::Clear();
    EXPECT_EQ(key.Open(HKEY_CURRENT_USER, L"Values"), ERROR_SUCCESS);
    // TotalCalls counts every call whatever is armed, so one QueryDWORD adds exactly one.
    const unsigned long long before = RegistryFaultInjector::TotalCalls();
    key.QueryDWORD(L"A", value);
    EXPECT_EQ(RegistryFaultInjector::TotalCalls(), before + 1);
}

} // namespace
