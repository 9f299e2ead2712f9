#include "base/ScopedComInit.h"
#include "DataExpectations.h"
#include "store/GavelinRegistryDB.h"
#include "support/ScratchRegistry.h"
#include "xml/DefaultData.h"
#include "xml/GavelinDataXmlSerializer.h"
#include "XmlTestFiles.h"

#include "base/Text.h"
#include "model/RecordFields.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Whether some record of the list holds each field of its table away from the default.
template <typename R>
void ExpectEveryFieldSet(const char* list, const std::vector<R>& records)
{
    for (const RecordField<R>& field : FieldsOf<R>()) {
        const bool set = std::any_of(records.begin(), records.end(), [&](const R& r) { return !field.Equal(r, R()); });
        EXPECT_TRUE(set) << list << ": " << ToUtf8(field.FileName());
    }
}

// Every field of every record table through the store and the file: records that set each field somewhere come
// back from an import and export and from a save and load the same.
TEST_F(DataFileAndStore, EveryFieldOfEveryRecordComesBackThroughTheStoreAndTheFile)
{
    CGavelinDataXmlSerializer serializer;
    CGavelinData data;
    ASSERT_EQ(serializer.LoadFromFile(XmlFixture(L"data-v300.gvdata").c_str(), data), S_OK);
    // Flags go into the file as 1.
    data.Hosts[0].DHCPClient = 1;
    data.Hosts[0].SyncBroadcastAddress = 1;
    data.Hosts[1].UpdateAssetByModule = 1;
    ExpectEveryFieldSet("Hosts", data.Hosts);
    ExpectEveryFieldSet("Folders", data.Folders);
    ExpectEveryFieldSet("Groups", data.Groups);
    ExpectEveryFieldSet("Networks", data.Networks);
    ExpectEveryFieldSet("ExternalPrograms", data.ExternalPrograms);
    std::vector<CExternalProgramOrder> placements;
    for (const CHost& host : data.Hosts) {
        placements.insert(placements.end(), host.ExternalProgramOrders.begin(), host.ExternalProgramOrders.end());
    }
    ExpectEveryFieldSet("ExternalProgramOrders", placements);

    CGavelinRegistryDB store(kStoreVersion2015, LoadDefaultData);
    ASSERT_EQ(store.Initialize(), S_OK);
    ASSERT_EQ(store.ImportAll(data), S_OK);
    const CGavelinData exported = Export(store);
    for (const CHost& host : data.Hosts) {
        auto found = std::find_if(exported.Hosts.begin(), exported.Hosts.end(),
                                  [&](const CHost& h) { return IsEqualGUID(h.HostId, host.HostId); });
        ASSERT_NE(found, exported.Hosts.end());
        EXPECT_EQ(DescribeRecordDifferences(host, *found), std::vector<std::wstring>());
    }
    auto expectStored = [](const auto& imported, const auto& stored, auto id) {
        for (const auto& record : imported) {
            auto found = std::find_if(stored.begin(), stored.end(),
                                      [&](const auto& r) { return IsEqualGUID(r.*id, record.*id); });
            ASSERT_NE(found, stored.end());
            EXPECT_EQ(DescribeRecordDifferences(record, *found), std::vector<std::wstring>());
        }
    };
    expectStored(data.Folders, exported.Folders, &CFolder::FolderId);
    expectStored(data.Groups, exported.Groups, &CGroup::GroupId);
    expectStored(data.Networks, exported.Networks, &CNetwork::NetworkId);
    expectStored(data.ExternalPrograms, exported.ExternalPrograms, &CExternalProgram::ExternalProgramId);

    const std::wstring path = m_folder.Path(L"every-field.gvdata");
    ASSERT_EQ(serializer.SaveToFile(path.c_str(), exported), S_OK);
    CGavelinData loaded;
    ASSERT_EQ(serializer.LoadFromFile(path.c_str(), loaded), S_OK);
    ExpectSameData(exported, loaded);
}

} // namespace
