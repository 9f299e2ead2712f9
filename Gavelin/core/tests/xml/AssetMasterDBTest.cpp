/*
 * Tests the asset master loader and checks the installed asset master file against the keys the
 * agent reports. LoadAssetMasterDB reads one language's section into three maps of a
 * CAssetMasterDB: Groups (id to text), Keys (id to CAssetKey) and DisplayOrders (group id to
 * ordered entries). The first test reads a fixture and checks how bad entries are skipped or read
 * as defaults. The second checks that any file without a usable section gives S_FALSE and leaves
 * all three maps empty. The third checks the installed file for both languages.
 */
#include "XmlTestFiles.h"
#include "base/ScopedComInit.h"
#include "xml/AssetMasterDBLoader.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class AssetMasterData : public testing::Test {
protected:
    // Built before each test body and destroyed after it, so COM stays initialized around every
    // LoadAssetMasterDB call in the fixture's tests.
    ScopedComInit m_com;
};

// Reduces a group's display orders to their key ids, in order, so one EXPECT_EQ checks the whole
// sequence and prints both vectors on a mismatch.
std::vector<std::wstring> KeyIds(const std::vector<CAssetDisplayOrder>& orders)
{
    std::vector<std::wstring> ids;
    for (const auto& order : orders) ids.push_back(order.AssetKeyId);
    return ids;
}

TEST_F(AssetMasterData, ReadsTheSectionOfTheLanguage)
{
    CAssetMasterDB master;
    // The language number picks the section whose lcid attribute matches. ASSERT ends the test on
    // failure, since every check below reads the maps.
    ASSERT_EQ(LoadAssetMasterDB(XmlFixture(L"assetmaster.xml").c_str(), 1041, master), S_OK);

    // A group without text or without id is skipped; an id that is no number is 0.
    std::map<DWORD, std::wstring> groups = {
        {0, L"番号でない id"}, {1, L"資産"}, {2, L"ハードウェア"}, {4, L"表示順のないグループ"}};
    // Map equality also fails on any extra group, so the skipped groups are proven absent, not
    // just the listed ones proven present.
    EXPECT_EQ(master.Groups, groups);

    struct Expected {
        const wchar_t* id;
        const wchar_t* name;
        AssetKeyType type;
        DWORD minLength;
        DWORD maxLength;
    } keys[] = {
        {L"k.plain", L"既定の型", AssetKeyType::String, 0, 255},
        {L"k.number", L"数値", AssetKeyType::UInt32, 1, 10},       // type names compare without case
        {L"k.multi", L"複数行", AssetKeyType::MultiString, 0, 0},  // empty minLength keeps 0, "abc" reads 0
        {L"k.odd", L"不明な型", AssetKeyType::Unknown, 0, 255},
        {L"k.empty-type", L"空の型", AssetKeyType::String, 0, 255},
    };
    // A size check together with a count of 1 for each expected id proves there are no other keys.
    ASSERT_EQ(master.Keys.size(), std::size(keys));  // keys without id or without name are skipped
    for (const auto& e : keys) {
        SCOPED_TRACE(testing::Message() << e.id);
        // Asserted before at(), so a missing key fails the test instead of throwing out_of_range.
        ASSERT_EQ(master.Keys.count(e.id), 1u);
        const CAssetKey& key = master.Keys.at(e.id);
        EXPECT_EQ(key.Id, e.id);
        EXPECT_EQ(key.Name, e.name);
        EXPECT_EQ(key.Type, e.type);
        EXPECT_EQ(key.MinLength, e.minLength);
        EXPECT_EQ(key.MaxLength, e.maxLength);
    }

    // Sorted by order as signed numbers, a missing order (-1) first; groups without entries have none; entries of
    // unknown groups are not read.
    ASSERT_EQ(master.DisplayOrders.size(), 2u);
    // With signed comparison, orders -1, 2, 5 give k.multi, k.plain, k.number. Compared as
    // unsigned, -1 would become the largest value and k.multi would sort last.
    EXPECT_EQ(KeyIds(master.DisplayOrders.at(1)), (std::vector<std::wstring>{L"k.multi", L"k.plain", L"k.number"}));
    EXPECT_EQ(master.DisplayOrders.at(1)[0].Order, -1);
    EXPECT_EQ(master.DisplayOrders.at(1)[1].Order, 2);
    EXPECT_EQ(master.DisplayOrders.at(1)[2].Order, 5);
    // Each entry also records its own group, matching the map key it is filed under.
    EXPECT_EQ(master.DisplayOrders.at(1)[2].AssetGroupId, 1u);
    // The size of 2 leaves no room for group 4: a group without entries gets no map slot, not an
    // empty vector.
    ASSERT_EQ(master.DisplayOrders.at(2).size(), 1u);
    EXPECT_EQ(master.DisplayOrders.at(2)[0].Order, 0);  // "x"
}

// Every case must give S_FALSE, not an error code: a file holding another language only, a
// language the file lacks, a wrong root, a missing file, and XML that does not parse.
TEST_F(AssetMasterData, FileWithoutUsableSectionGivesSFalseAndEmptyMaps)
{
    ScratchFolder folder;
    // Opening tags with no closing tags, so the parse fails even though the root and lcid match.
    ASSERT_TRUE(WriteBytes(folder.Path(L"broken.xml"), "<AssetMasterDBRoot><AssetMasterDB lcid=\"1041\">"));
    struct Case {
        std::wstring path;
        LANGID language;
    } cases[] = {
        {XmlFixture(L"assetmaster-1033-only.xml"), 1041},
        {XmlFixture(L"assetmaster.xml"), 1031},
        {XmlFixture(L"assetmaster-wrong-root.xml"), 1041},
        {folder.Path(L"missing.xml"), 1041},
        {folder.Path(L"broken.xml"), 1041},
    };
    for (const auto& c : cases) {
        // A fresh master for each case, so the emptiness check below shows that no path leaves
        // partial entries behind.
        CAssetMasterDB master;
        EXPECT_EQ(LoadAssetMasterDB(c.path.c_str(), c.language, master), S_FALSE) << c.path;
        EXPECT_TRUE(master.Groups.empty() && master.Keys.empty() && master.DisplayOrders.empty());
    }
}

// The keys the agent reports in its asset information.
const wchar_t* const kAgentKeys[] = {
    L"tanwick.gavelin.v3.OsName",
    L"tanwick.gavelin.v3.OsVersion",
    L"tanwick.gavelin.v3.SystemArchitecture",
    L"tanwick.gavelin.v3.OsCSDVersion",
    L"tanwick.gavelin.v3.Memory",
    L"tanwick.gavelin.v3.Processor",
    L"tanwick.gavelin.v3.baseboard.Manufacturer",
    L"tanwick.gavelin.v3.baseboard.Model",
    L"tanwick.gavelin.v3.baseboard.Name",
    L"tanwick.gavelin.v3.baseboard.SerialNumber",
    L"tanwick.gavelin.v3.baseboard.Product",
    L"tanwick.gavelin.v3.AssetId",
    L"tanwick.gavelin.v3.AssetName",
    L"tanwick.gavelin.v3.gvagent.CurrentVersion",
};

// The file installed beside the programs: Japanese and English, every key the agent reports and nothing else, each
// shown exactly once in a named group.
TEST_F(AssetMasterData, ShippedFileListsEveryAgentKeyInBothLanguages)
{
    // The same installed file must satisfy every check in both languages.
    for (LANGID language : {LANGID(1041), LANGID(1033)}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        CAssetMasterDB master;
        ASSERT_EQ(LoadAssetMasterDB(BinPath(kAssetMasterDBFileName).c_str(), language, master), S_OK);

        std::set<std::wstring> expected(std::begin(kAgentKeys), std::end(kAgentKeys));
        std::set<std::wstring> keys;
        // Collecting the ids while checking each key's name and type lets one set comparison below
        // catch both missing and extra keys.
        for (const auto& [id, key] : master.Keys) {
            keys.insert(id);
            EXPECT_FALSE(key.Name.empty()) << id;
            EXPECT_EQ(key.Type, AssetKeyType::String) << id;
        }
        EXPECT_EQ(keys, expected);

        // A multiset counts each appearance, so a key shown twice, in one group or in two, breaks
        // the equality with the expected set, where each key appears once.
        std::multiset<std::wstring> shown;
        for (const auto& [groupId, orders] : master.DisplayOrders) {
            // Every group that shows keys must have a non-empty name.
            EXPECT_FALSE(master.Groups.at(groupId).empty());
            for (const auto& order : orders) shown.insert(order.AssetKeyId);
        }
        EXPECT_EQ(shown, std::multiset<std::wstring>(expected.begin(), expected.end()));
        // Together with the loop above, this makes the named groups and the groups with display
        // orders the same set.
        for (const auto& [groupId, name] : master.Groups) EXPECT_EQ(master.DisplayOrders.count(groupId), 1u) << name;
    }
}

} // namespace
