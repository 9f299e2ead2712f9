// The sender entries in the registry: one subkey per entry, renamed at every save; damaged entries and failing saves
// must not cost the user the entries that are fine.
#include "ConfigTestSupport.h"

using namespace configtest;

namespace {

// The HRESULT that every injected ERROR_ACCESS_DENIED fault must surface as from a save.
const HRESULT kDenied = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);

// Each test owns a ScratchRegistry member, and TearDown clears any injected registry fault. A
// failing assertion in the middle of a test therefore cannot leave a fault armed for the next
// test.
class MagicPacketSenderSettingTest : public testing::Test {
protected:
    void TearDown() override { RegistryFaultInjector::Clear(); }

    // Uses EXPECT rather than ASSERT on the result, so the list is still returned when the HRESULT
    // differs. Callers pass S_FALSE where damaged entries are expected to be skipped.
    std::vector<CMagicPacketSenderSetting> Load(HRESULT expected = S_OK)
    {
        std::vector<CMagicPacketSenderSetting> list;
        EXPECT_EQ(LoadMagicPacketSenderSettings(list, kSettings.c_str()), expected);
        return list;
    }

    ScratchRegistry m_scratch;
    // Three entries with distinct broadcast addresses, one of them 0 and one with a non-ASCII
    // name, so the round trip covers the zero address and wide-character names.
    const std::vector<CMagicPacketSenderSetting> m_three = {Sender(L"relay", 0xC0A801FF), Sender(L"web", 0x0A0000FF),
                                                            Sender(L"既定", 0)};
};

TEST_F(MagicPacketSenderSettingTest, KeyPathAndDefaultEntry)
{
    EXPECT_EQ(GetMagicPacketSendersKeyPath(L"A\\Settings"), L"A\\Settings\\MagicPacketSenders");
    // A freshly constructed list already holds one entry with the default sender id. The failed
    // load below must leave that entry in place.
    CMagicPacketSenderSettingList list;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(GuidEquals(list[0].SenderId, kDefaultMagicPacketSenderId));

    // A missing key fails the load and leaves the list.
    EXPECT_EQ(LoadMagicPacketSenderSettings(list, kSettings.c_str()), kNotFound);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(DeleteMagicPacketSenderSettings(kSettings.c_str()), kNotFound);
}

TEST_F(MagicPacketSenderSettingTest, SaveAndLoadRoundTripWithNewNamesEachTime)
{
    ASSERT_EQ(SaveMagicPacketSenderSettings(m_three, kSettings.c_str()), S_OK);
    // Subkey names from the first save. The second save must reuse none of them.
    const auto firstNames = SubKeys(kSenders);
    ASSERT_EQ(firstNames.size(), 3u);
    EXPECT_EQ(Describe(Load()), Describe(m_three));

    ASSERT_EQ(SaveMagicPacketSenderSettings(m_three, kSettings.c_str()), S_OK);
    const auto names = SubKeys(kSenders);
    ASSERT_EQ(names.size(), 3u);
    // A count of 0 for every new name means the second save renamed every subkey instead of
    // overwriting any in place.
    for (const auto& name : names) EXPECT_EQ(std::count(firstNames.begin(), firstNames.end(), name), 0);
    EXPECT_EQ(Describe(Load()), Describe(m_three));

    CMagicPacketSenderSetting one;
    GUID id;
    // The subkey name parses as a GUID, and loading by that id succeeds, so each subkey is named
    // by the id it is looked up by.
    ASSERT_EQ(GuidFromString(names[0].c_str(), &id), S_OK);
    ASSERT_EQ(LoadMagicPacketSenderSetting(kSettings.c_str(), id, one), S_OK);
    EXPECT_FALSE(IsNullGuid(one.SenderId));
}

TEST_F(MagicPacketSenderSettingTest, EmptyListAndEmptyKey)
{
    ASSERT_EQ(SaveMagicPacketSenderSettings(m_three, kSettings.c_str()), S_OK);
    // Saving an empty list removes every subkey but leaves the MagicPacketSenders key itself.
    ASSERT_EQ(SaveMagicPacketSenderSettings({}, kSettings.c_str()), S_OK);
    EXPECT_TRUE(KeyExists(kSenders));
    EXPECT_TRUE(SubKeys(kSenders).empty());
    EXPECT_TRUE(Load().empty());

    CAppConfig config;
    // When loaded through the whole application config, an existing but empty key must not fall
    // back to the constructor's default entry.
    ASSERT_EQ(config.LoadFromRegistry(kProductKey2015), S_OK);
    EXPECT_TRUE(config.MagicPacketSenders.empty()) << "an empty key is an empty list, not the default entry";
}

TEST_F(MagicPacketSenderSettingTest, ADamagedEntryIsSkippedNotTheEndOfTheList)
{
    ASSERT_EQ(SaveMagicPacketSenderSettings(m_three, kSettings.c_str()), S_OK);
    const auto names = SubKeys(kSenders);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (kSenders + L"\\" + names[0]).c_str(), 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    // Removing a value damages the first entry. The extra subkey's SenderId is a one-character
    // string that cannot parse as a GUID.
    RegDeleteValueW(key, L"BroadcastAddress");
    RegCloseKey(key);
    SetRaw(kSenders + L"\\not-a-guid", L"SenderId", REG_SZ, L"{", 4);

    // Two bad subkeys out of four: S_FALSE reports the skips, and the two intact entries still
    // come back.
    auto loaded = Load(S_FALSE);
    EXPECT_EQ(loaded.size(), 2u);
    // Loading the damaged entry by id fails with kNotFound. The preset address 7 shows that the
    // output entry was left untouched.
    CMagicPacketSenderSetting untouched = Sender(L"x", 7);
    GUID id;
    ASSERT_EQ(GuidFromString(names[0].c_str(), &id), S_OK);
    EXPECT_EQ(LoadMagicPacketSenderSetting(kSettings.c_str(), id, untouched), kNotFound);
    EXPECT_EQ(untouched.BroadcastAddress, 7u);

    CAppConfig config;
    ASSERT_EQ(config.LoadFromRegistry(kProductKey2015), S_OK);
    EXPECT_EQ(config.MagicPacketSenders.size(), 2u);
    // The next save keeps every readable entry.
    ASSERT_EQ(config.SaveToRegistry(), S_OK);
    EXPECT_EQ(Load().size(), 2u);
}

TEST_F(MagicPacketSenderSettingTest, EntryValuesOfTheWrongTypeFailTheirEntry)
{
    const std::wstring path = kSenders + L"\\" + GuidToString(NewId());
    // Each case starts from a complete valid entry, then overwrites one value. The first case has
    // the right type but a GUID string without braces; the rest have the wrong type. Every variant
    // must make the load skip the entry.
    struct Case {
        const wchar_t* value;
        DWORD type;
        const void* data;
        DWORD bytes;
    } cases[] = {
        {L"SenderId", REG_SZ, L"F42E9D52-2ABB-4940-9958-68B955423380", 74},
        {L"SenderId", REG_DWORD, "\0\0\0\0", 4},
        {L"DisplayName", REG_DWORD, "\0\0\0\0", 4},
        {L"BroadcastAddress", REG_SZ, L"0", 4},
        {L"BroadcastAddress", REG_BINARY, "\0\0\0\0", 4},
    };
    for (const auto& c : cases) {
        const std::wstring id = GuidToString(kDefaultMagicPacketSenderId);
        // 78 bytes is 39 wide characters, terminator included.
        SetRaw(path, L"SenderId", REG_SZ, id.c_str(), 78);
        SetRaw(path, L"DisplayName", REG_SZ, L"", 2);
        SetRaw(path, L"SenderOption", REG_SZ, L"", 2);
        const DWORD zero = 0;
        SetRaw(path, L"BroadcastAddress", REG_DWORD, &zero, 4);
        // Written last, so the bad value replaces its valid one. The same subkey path is reused
        // for every case.
        SetRaw(path, c.value, c.type, c.data, c.bytes);
        EXPECT_EQ(Load(S_FALSE).size(), 0u) << testing::PrintToString(std::wstring(c.value)) << " " << c.type;
    }
}

TEST_F(MagicPacketSenderSettingTest, AFailingSaveLeavesTheStoredEntriesAsTheyWere)
{
    ASSERT_EQ(SaveMagicPacketSenderSettings(m_three, kSettings.c_str()), S_OK);
    const auto before = SubKeys(kSenders);
    const std::vector<CMagicPacketSenderSetting> other = {Sender(L"a", 1), Sender(L"b", 2)};
    // Fail each write of the new entries in turn, and each creation of their keys.
    for (unsigned n = 1; n <= 8; ++n) {
        RegistryFaultInjector::FailNthCall(n, ERROR_ACCESS_DENIED, RegistryFaultInjector::Write);
        EXPECT_EQ(SaveMagicPacketSenderSettings(other, kSettings.c_str()), kDenied) << n;
        RegistryFaultInjector::Clear();
        EXPECT_EQ(SubKeys(kSenders), before) << n;
    }
    for (unsigned n = 2; n <= 3; ++n) {
        RegistryFaultInjector::FailNthCall(n, ERROR_ACCESS_DENIED, RegistryFaultInjector::Open);
        EXPECT_EQ(SaveMagicPacketSenderSettings(other, kSettings.c_str()), kDenied) << n;
        RegistryFaultInjector::Clear();
        EXPECT_EQ(SubKeys(kSenders), before) << n;
    }
    // After all ten failed saves, the three original entries still load unchanged.
    EXPECT_EQ(Describe(Load()), Describe(m_three));

    // When removing the old entries fails, the new ones are all there: nothing the user saved is lost.
    RegistryFaultInjector::FailNthCall(1, ERROR_ACCESS_DENIED, RegistryFaultInjector::Delete);
    EXPECT_EQ(SaveMagicPacketSenderSettings(other, kSettings.c_str()), kDenied);
    RegistryFaultInjector::Clear();
    // Five subkeys: the three old entries whose removal failed, plus the two new ones.
    EXPECT_EQ(SubKeys(kSenders).size(), 5u);
}

TEST_F(MagicPacketSenderSettingTest, DeleteRemovesEveryEntryButKeepsTheKey)
{
    ASSERT_EQ(SaveMagicPacketSenderSettings(m_three, kSettings.c_str()), S_OK);
    // A stray entry with its own nested subkey checks that the delete also removes entries that
    // have children.
    SetRaw(kSenders + L"\\" + GuidToString(NewId()) + L"\\deeper", L"x", REG_SZ, L"", 2);
    ASSERT_EQ(DeleteMagicPacketSenderSettings(kSettings.c_str()), S_OK);
    EXPECT_TRUE(KeyExists(kSenders));
    EXPECT_TRUE(SubKeys(kSenders).empty());
}

} // namespace
