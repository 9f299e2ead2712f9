#include "base/ScopedComInit.h"
#include "DataExpectations.h"
#include "store/GavelinRegistryDB.h"
#include "support/ScratchRegistry.h"
#include "xml/DefaultData.h"
#include "xml/GavelinDataXmlSerializer.h"
#include "XmlTestFiles.h"

#include <gtest/gtest.h>

namespace {

// The data file between two stores, each reading its initial data from the shipped file beside the program.
class DataFileAndStore : public testing::Test {
protected:
    CGavelinData Export(CGavelinRegistryDB& store)
    {
        CGavelinData data;
        EXPECT_EQ(store.ExportAll(data), S_OK);
        // The store gives every placement a new id whenever it writes a host.
        for (auto& host : data.Hosts) {
            for (auto& order : host.ExternalProgramOrders) order.ExternalProgramOrderId = GUID_NULL;
        }
        return data;
    }

    ScopedComInit m_com;
    ScratchRegistry m_registry;
    ScratchFolder m_folder;
};

TEST_F(DataFileAndStore, ShippedInitialDataGivesANewStoreTheTwentySixGroups)
{
    CGavelinRegistryDB store(kStoreVersion2015, LoadDefaultData);
    ASSERT_EQ(store.Initialize(), S_OK);
    std::vector<CGroup> groups;
    ASSERT_EQ(store.GetGroups(groups), S_OK);
    ASSERT_EQ(groups.size(), 26u);
    CGavelinData shipped;
    ASSERT_EQ(LoadDefaultData(shipped), S_OK);
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].GroupFlag, 1u << i);
        EXPECT_EQ(GuidToString(groups[i].GroupId), GuidToString(shipped.Groups[i].GroupId));
        EXPECT_EQ(groups[i].GroupName, shipped.Groups[i].GroupName);
    }
    std::vector<CHost> hosts;
    ASSERT_EQ(store.GetHosts(hosts), S_OK);
    EXPECT_TRUE(hosts.empty());
}

TEST_F(DataFileAndStore, ExportSaveLoadImportGivesBackTheSameStore)
{
    CGavelinDataXmlSerializer serializer;
    CGavelinData fixture;
    ASSERT_EQ(serializer.LoadFromFile(XmlFixture(L"data-v300.gvdata").c_str(), fixture), S_OK);
    fixture.Hosts[0].DHCPClient = 1;  // the file writes flags as 1; the registry keeps the number

    CGavelinRegistryDB store(kStoreVersion2015, LoadDefaultData);
    ASSERT_EQ(store.Initialize(), S_OK);
    ASSERT_EQ(store.ImportAll(fixture), S_OK);
    const CGavelinData exported = Export(store);
    ASSERT_EQ(exported.Groups.size(), 26u);  // the fixture's two groups and the other 24 shipped ones

    const std::wstring path = m_folder.Path(L"backup.gvdata");
    ASSERT_EQ(serializer.SaveToFile(path.c_str(), exported), S_OK);

    // The store changes after the backup; importing the backup brings it back as it was.
    CFolder stray;
    stray.FolderName = L"消える";
    ASSERT_EQ(store.AddFolder(stray), S_OK);
    std::vector<GUID> doomed = {fixture.Hosts[1].HostId};
    ASSERT_EQ(store.DeleteHosts(doomed), S_OK);

    CGavelinRegistryDB other(kStoreVersion2015, LoadDefaultData);
    CGavelinData loaded;
    ASSERT_EQ(serializer.LoadFromFile(path.c_str(), loaded), S_OK);
    ASSERT_EQ(other.ImportAll(loaded), S_OK);
    ExpectSameData(exported, Export(other));
}

// Ids that are no braced GUIDs read as GUID_NULL; the store refuses such a container before it deletes anything.
TEST_F(DataFileAndStore, FileWithBadIdsIsRefusedByTheImport)
{
    CGavelinRegistryDB store(kStoreVersion2015, LoadDefaultData);
    ASSERT_EQ(store.Initialize(), S_OK);
    const CGavelinData before = Export(store);

    CGavelinDataXmlSerializer serializer;
    CGavelinData data;
    ASSERT_EQ(serializer.LoadFromFile(XmlFixture(L"data-bad-fields.gvdata").c_str(), data), S_OK);
    EXPECT_EQ(store.ImportAll(data), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    ExpectSameData(before, Export(store));
}

} // namespace
