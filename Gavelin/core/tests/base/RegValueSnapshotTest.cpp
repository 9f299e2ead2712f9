/*
 * Checks that a snapshot of a registry key's values answers every typed query exactly as the live
 * key does. Raw values of many types are written straight into a scratch key, including
 * well-formed ones and ones of damaged sizes. They are then read into a snapshot in two ways: by
 * walking the whole key, or by fetching a list of names. Each typed read on the snapshot is
 * compared with the same read on the key. The registry call counter shows that reading costs one
 * call per value and that later queries cost none. An injected failure shows that a failed read
 * leaves the snapshot empty.
 */
#include "base/Guid.h"
#include "base/RegKeyEx.h"
#include "base/RegValueSnapshot.h"

#include "support/ScratchRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One stored form: a value of any type and size, as the store writes it or as damage leaves it.
struct StoredValue {
    // Label printed with a failed write, so the stored form that broke setup can be found.
    const char* What;
    const wchar_t* Name;
    // Written as given, so a type can be paired with data of any length, such as a three-byte
    // DWORD.
    DWORD Type;
    std::vector<BYTE> Data;
};

// Copies raw memory byte for byte, so a number is stored in its in-memory order.
std::vector<BYTE> Bytes(const void* data, size_t size)
{
    const BYTE* p = static_cast<const BYTE*>(data);
    return std::vector<BYTE>(p, p + size);
}

// Size is characters plus one optional terminator, times two bytes on Windows: L"abc" gives 8
// bytes terminated and 6 without.
std::vector<BYTE> Text(const std::wstring& text, bool terminated = true)
{
    return Bytes(text.c_str(), (text.size() + (terminated ? 1 : 0)) * sizeof(wchar_t));
}

class RegValueSnapshotTest : public testing::Test {
protected:
    // m_scratch is declared before m_key, so it is constructed before the key and destroyed after
    // it.
    void SetUp() override { ASSERT_EQ(m_key.Create(HKEY_CURRENT_USER, L"Values"), ERROR_SUCCESS); }
    // Clears any injected fault so that a test stopped by a failed assertion cannot pass its fault
    // to the next test.
    void TearDown() override { RegistryFaultInjector::Clear(); }

    // Every typed read of each name answers from the snapshot as it does from the key.
    void CompareWithKey(const CRegValueSnapshot& snapshot, const std::vector<const wchar_t*>& names)
    {
        // Every name is asked each of the six typed questions, so a form that only one query
        // handles differently still shows up.
        for (const wchar_t* name : names) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
            // Both outputs start from the same sentinel, so the test also catches a failing read
            // that writes its output on one side but not on the other.
            DWORD keyNumber = 7, snapNumber = 7;
            // Result codes are compared as well as values, so a snapshot must fail in the same way
            // the key does, for example on a 3-byte DWORD.
            EXPECT_EQ(m_key.QueryDWORD(name, keyNumber), snapshot.QueryDWORD(name, snapNumber));
            EXPECT_EQ(keyNumber, snapNumber);

            std::wstring keyText = L"untouched", snapText = L"untouched";
            EXPECT_EQ(m_key.QueryString(name, keyText), snapshot.QueryString(name, snapText));
            EXPECT_EQ(keyText, snapText);

            GUID keyGuid = GUID_NULL, snapGuid = GUID_NULL;
            // GUID_NULL stays in both outputs when neither read parses, so equal sentinels also
            // count as agreement.
            EXPECT_EQ(m_key.QueryGUID(name, keyGuid), snapshot.QueryGUID(name, snapGuid));
            EXPECT_TRUE(GuidEquals(keyGuid, snapGuid));

            std::vector<std::wstring> keyList{L"untouched"}, snapList{L"untouched"};
            EXPECT_EQ(m_key.QueryMultiString(name, keyList), snapshot.QueryMultiString(name, snapList));
            EXPECT_EQ(keyList, snapList);

            DWORD keyType = 99, snapType = 99;
            std::vector<BYTE> keyData, snapData;
            EXPECT_EQ(m_key.QueryValue(name, keyType, keyData), snapshot.QueryValue(name, snapType, snapData));
            EXPECT_EQ(keyType, snapType);
            EXPECT_EQ(keyData, snapData);

            // The six-byte buffer sits between the stored binary sizes: the 3, 4 and 6-byte values
            // fit, while the 7-byte value and longer texts do not.
            BYTE keyBytes[6] = {}, snapBytes[6] = {};
            ULONG keySize = sizeof(keyBytes), snapSize = sizeof(snapBytes);
            const LONG keyResult = m_key.QueryBinary(name, keyBytes, &keySize);
            EXPECT_EQ(keyResult, snapshot.QueryBinary(name, snapBytes, &snapSize));
            // After a failure only the result codes are compared, because the contents of the
            // buffer are then not part of the comparison.
            if (keyResult == ERROR_SUCCESS) {
                EXPECT_EQ(keySize, snapSize);
                EXPECT_EQ(0, memcmp(keyBytes, snapBytes, sizeof(keyBytes)));
            }
        }
    }

    ScratchRegistry m_scratch;
    CRegKeyEx m_key;
};

TEST_F(RegValueSnapshotTest, EveryTypedReadAnswersAsTheKeyDoesOnEveryStoredForm)
{
    const DWORD number = 0xA0042711;
    const BYTE three[3] = {1, 2, 3};
    const BYTE six[6] = {0, 0x11, 0x22, 0x33, 0x44, 0x55};
    const BYTE seven[7] = {1, 2, 3, 4, 5, 6, 7};
    const std::wstring guid = L"{8B6F3B0E-5C1D-4E0B-9A57-2C3D4E5F6071}";
    // 3000 characters plus a terminator make 6002 bytes, far larger than any of the other stored
    // values.
    const std::wstring big(3000, L'x');
    const StoredValue stored[] = {
        {"dword", L"Dword", REG_DWORD, Bytes(&number, 4)},
        {"dword of 3 bytes", L"Dword3", REG_DWORD, Bytes(three, 3)},
        {"dword of 0 bytes", L"Dword0", REG_DWORD, {}},
        {"binary of 4 bytes", L"Binary4", REG_BINARY, Bytes(&number, 4)},
        {"binary of 6 bytes", L"Binary6", REG_BINARY, Bytes(six, 6)},
        {"binary of 7 bytes", L"Binary7", REG_BINARY, Bytes(seven, 7)},
        {"binary of 3 bytes", L"Binary3", REG_BINARY, Bytes(three, 3)},
        {"text", L"Text", REG_SZ, Text(L"ホスト1")},
        {"text without terminator", L"Unterminated", REG_SZ, Text(L"abc", false)},
        {"text with an odd byte", L"Odd", REG_SZ, {'a', 0, 'b', 0, 'c'}},
        {"text with an inner NUL", L"Inner", REG_SZ, Text(std::wstring(L"ab\0cd", 5))},
        {"empty text", L"Empty", REG_SZ, Text(L"")},
        {"zero-byte text", L"ZeroText", REG_SZ, {}},
        {"expand text", L"Expand", REG_EXPAND_SZ, Text(L"%TEMP%\\x")},
        {"multi text", L"Multi", REG_MULTI_SZ, Text(std::wstring(L"a\0b\0", 4))},
        {"empty multi text", L"MultiEmpty", REG_MULTI_SZ, Text(L"")},
        {"multi text with one terminator", L"MultiShort", REG_MULTI_SZ, Text(L"a")},
        {"multi text with an odd byte", L"MultiOdd", REG_MULTI_SZ, {'a', 0, 0, 0, 0}},
        {"short number text", L"One", REG_SZ, Text(L"1")},
        {"guid text", L"Guid", REG_SZ, Text(guid)},
        {"guid text unterminated", L"GuidRaw", REG_SZ, Text(guid, false)},
        {"guid without braces", L"GuidBare", REG_SZ, Text(guid.substr(1, 36))},
        {"guid as expand text", L"GuidExpand", REG_EXPAND_SZ, Text(guid)},
        {"63 characters", L"Long63", REG_SZ, Text(std::wstring(63, L'{'))},
        {"64 characters", L"Long64", REG_SZ, Text(std::wstring(64, L'{'))},
        {"a value larger than the first buffer", L"Big", REG_SZ, Text(big)},
        {"a value after the large one", L"After", REG_DWORD, Bytes(&number, 4)},
    };
    // Values are stored with RegSetValueExW rather than typed setters, so that malformed forms
    // such as odd-length text reach the key.
    for (const StoredValue& value : stored) {
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(m_key.Get(), value.Name, 0, value.Type, value.Data.data(),
                                                static_cast<DWORD>(value.Data.size())))
            << value.What;
    }
    // "Missing" is never stored, so both sides must report the same error for an absent name.
    std::vector<const wchar_t*> names{L"Missing", L"dword", L"TEXT"};  // the registry ignores case in names
    for (const StoredValue& value : stored) names.push_back(value.Name);
    // The whole key in one walk, and the named values alone.
    CRegValueSnapshot whole, named;
    // Read with no names enumerates the key; the other overload reads only the listed names.
    ASSERT_EQ(ERROR_SUCCESS, whole.Read(m_key));
    ASSERT_EQ(ERROR_SUCCESS, named.Read(m_key, names));

    // The same comparisons run against both snapshots, so the two read paths must agree with the
    // key and with each other.
    for (const CRegValueSnapshot* read : {&whole, &named}) {
        SCOPED_TRACE(read == &whole ? "whole key" : "named values");
        CompareWithKey(*read, names);
    }

    std::vector<std::wstring> keyNames;
    ASSERT_EQ(ERROR_SUCCESS, m_key.EnumValueNames(keyNames));
    // The snapshot keeps names in the key's enumeration order and spelling.
    EXPECT_EQ(keyNames, whole.StringValueNames());
}

TEST_F(RegValueSnapshotTest, ReadsAKeyInOneCallPerValue)
{
    // The values are written before the counter is sampled, so these writes are not counted.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(ERROR_SUCCESS, m_key.SetDWORD(std::to_wstring(i).c_str(), i));
    const unsigned long long before = RegistryFaultInjector::TotalCalls();
    CRegValueSnapshot snapshot;
    ASSERT_EQ(ERROR_SUCCESS, snapshot.Read(m_key));
    // Ten values plus one more call give the 11 counted here.
    EXPECT_EQ(11u, RegistryFaultInjector::TotalCalls() - before) << "ten values and the end of the walk";
    DWORD value = 0;
    EXPECT_EQ(ERROR_SUCCESS, snapshot.QueryDWORD(L"9", value));
    EXPECT_EQ(9u, value);
    EXPECT_EQ(11u, RegistryFaultInjector::TotalCalls() - before) << "reads from the snapshot cost no call";

    // Named values alone: one call each, a missing one included.
    const wchar_t* const names[] = {L"3", L"missing", L"7"};
    CRegValueSnapshot some;
    // Three names cost three calls, taking the total from 11 to 14; the missing name is counted
    // too.
    ASSERT_EQ(ERROR_SUCCESS, some.Read(m_key, names));
    EXPECT_EQ(14u, RegistryFaultInjector::TotalCalls() - before);
    EXPECT_EQ(ERROR_SUCCESS, some.QueryDWORD(L"7", value));
    EXPECT_EQ(7u, value);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, some.QueryDWORD(L"missing", value));
    // A name that was stored in the key but not requested is treated as absent.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, some.QueryDWORD(L"5", value)) << "not asked for";
}

TEST_F(RegValueSnapshotTest, AFailedReadLeavesTheSnapshotEmpty)
{
    ASSERT_EQ(ERROR_SUCCESS, m_key.SetDWORD(L"A", 1));
    ASSERT_EQ(ERROR_SUCCESS, m_key.SetDWORD(L"B", 2));
    CRegValueSnapshot snapshot;
    ASSERT_EQ(ERROR_SUCCESS, snapshot.Read(m_key));
    // The second read call fails, which during the walk is the read of the second value.
    RegistryFaultInjector::FailNthCall(2, ERROR_ACCESS_DENIED, RegistryFaultInjector::Read);
    EXPECT_EQ(ERROR_ACCESS_DENIED, snapshot.Read(m_key));
    RegistryFaultInjector::Clear();
    DWORD value = 0;
    // "A" was read successfully before the failure and was also present from the earlier good
    // read, yet it is gone: a failed read discards everything the snapshot held.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, snapshot.QueryDWORD(L"A", value));
    EXPECT_TRUE(snapshot.StringValueNames().empty());

    const wchar_t* const names[] = {L"A", L"B"};
    ASSERT_EQ(ERROR_SUCCESS, snapshot.Read(m_key, names));
    RegistryFaultInjector::FailNthCall(2, ERROR_ACCESS_DENIED, RegistryFaultInjector::Read);
    // The named overload behaves the same way when its second lookup fails.
    EXPECT_EQ(ERROR_ACCESS_DENIED, snapshot.Read(m_key, names));
    RegistryFaultInjector::Clear();
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, snapshot.QueryDWORD(L"A", value));
}

} // namespace
