// First-run initialization, the existence test, whole-store export and import, and the group, network and external
// program operations.
#include "StoreTestSupport.h"

#include "base/ScopedHandle.h"

#include <algorithm>
#include <thread>

using namespace storetest;

namespace {

// No store is built or initialized here, so each test sees the registry as before any first run.
class FreshStoreTest : public testing::Test {
protected:
    ScratchRegistry m_scratch;
};

TEST_F(FreshStoreTest, FirstInitializeCreatesTheListsAndImportsTheInitialData)
{
    int loads = 0;
    // CountingLoader increments loads each time the initial data is requested.
    CGavelinRegistryDB store(kStoreVersion2015, CountingLoader{&loads});
    // Starting at TRUE makes the check prove that Exists wrote FALSE, not that the variable kept
    // its value.
    BOOL exists = TRUE;
    ASSERT_EQ(store.Exists(&exists), S_OK);
    EXPECT_FALSE(exists);

    ASSERT_EQ(store.Initialize(), S_OK);
    ASSERT_EQ(store.Exists(&exists), S_OK);
    EXPECT_TRUE(exists);
    std::vector<CGroup> groups;
    ASSERT_EQ(store.GetGroups(groups), S_OK);
    ASSERT_EQ(groups.size(), 26u);
    // At least one load is required; the test does not fix how many times a first run asks for the
    // data.
    EXPECT_GE(loads, 1);

    // A later start finds the store and reads no initial data.
    const int before = loads;
    // The same object initialized again finds every list, so the loader count must not grow.
    ASSERT_EQ(store.Initialize(), S_OK);
    EXPECT_EQ(loads, before);
}

TEST_F(FreshStoreTest, WithoutInitialDataTheFirstRunLeavesEmptyListsForGood)
{
    CGavelinRegistryDB store(kStoreVersion2015);
    // With no loader the first Initialize reports kNotFound but still creates the lists. Exists
    // turns true and a second Initialize succeeds with no groups, so the groups never arrive
    // later.
    EXPECT_EQ(store.Initialize(), kNotFound);
    BOOL exists = FALSE;
    ASSERT_EQ(store.Exists(&exists), S_OK);
    EXPECT_TRUE(exists);
    EXPECT_EQ(store.Initialize(), S_OK);
    std::vector<CGroup> groups;
    ASSERT_EQ(store.GetGroups(groups), S_OK);
    EXPECT_TRUE(groups.empty());

    CGavelinData data;
    // ImportAll also needs the loader, because it merges the initial groups into the imported
    // data.
    EXPECT_EQ(store.ImportAll(data), kNotFound) << "an import needs the initial data for its groups";

    const HRESULT unreadable = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    CGavelinRegistryDB failing(kStoreVersion2015, [&](CGavelinData&) { return unreadable; });
    // The loader's own error code is passed back by ImportAll unchanged.
    EXPECT_EQ(failing.ImportAll(data), unreadable);
}

TEST_F(FreshStoreTest, ListingsOfAStoreWithoutListsFail)
{
    CGavelinRegistryDB store(kStoreVersion2015, TestLoader());
    std::vector<CHost> hosts;
    // The store was never initialized, so its lists are absent and listings report kNotFound.
    EXPECT_EQ(store.GetHosts(hosts), kNotFound);
    std::vector<CFolder> folders;
    EXPECT_EQ(store.GetFolders(GUID_NULL, folders), kNotFound);
    // A null output pointer is refused with E_POINTER before any registry access.
    EXPECT_EQ(store.Exists(nullptr), E_POINTER);
}

class WholeStoreTest : public StoreTest {};

TEST_F(WholeStoreTest, AStoreThatLostOneListKeepsItsData)
{
    CHost host = AddHost(L"PC");
    // Each pass removes one list. A new store object on the same registry must recreate it without
    // loading initial data, because the other lists still hold the user's records.
    for (const wchar_t* list : {L"Assets", L"Networks"}) {
        DeleteRawKey(ListPath(list));
        BOOL exists = TRUE;
        ASSERT_EQ(m_store.Exists(&exists), S_OK);
        EXPECT_FALSE(exists);
        int loads = 0;
        CGavelinRegistryDB again(kStoreVersion2015, CountingLoader{&loads});
        ASSERT_EQ(again.Initialize(), S_OK);
        EXPECT_EQ(loads, 0) << "no initial data over the user's own";
        EXPECT_TRUE(KeyExists(ListPath(list)));
        std::vector<CHost> hosts;
        ASSERT_EQ(again.GetHosts(hosts), S_OK);
        EXPECT_EQ(Names(hosts), std::vector<std::wstring>{L"PC"});
    }
}

TEST_F(WholeStoreTest, ExistsNeedsEveryListOfItsVersion)
{
    DeleteRawKey(ListPath(L"Assets"));
    BOOL exists = TRUE;
    ASSERT_EQ(m_store.Exists(&exists), S_OK);
    EXPECT_FALSE(exists);

    // The 2010 store never creates an Assets list, yet Exists reports true for it.
    CGavelinRegistryDB old(kStoreVersion2010, TestLoader());
    ASSERT_EQ(old.Initialize(), S_OK);
    EXPECT_FALSE(KeyExists(ListPath(L"Assets", kStoreVersion2010)));
    ASSERT_EQ(old.Exists(&exists), S_OK);
    EXPECT_TRUE(exists);
}

TEST_F(WholeStoreTest, ExistsDoesNotWaitForTheStoresLock)
{
    struct BlockingLoader {
        HANDLE entered;
        HANDLE release;
        // The loader signals that ImportAll has reached it, then blocks up to 10 seconds.
        // ImportAll is thus held in the middle of its work for as long as the test needs.
        HRESULT operator()(CGavelinData& data) const
        {
            SetEvent(entered);
            WaitForSingleObject(release, 10000);
            data = InitialData();
            return S_OK;
        }
    };
    ScopedHandle entered(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ScopedHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    CGavelinRegistryDB store(kStoreVersion2015, BlockingLoader{entered.Get(), release.Get()});
    CGavelinData data;
    std::thread importer([&] { store.ImportAll(data); });
    // The main thread waits for the importer to reach the loader. On a timeout it releases the
    // loader at once, so join further down does not hang.
    const DWORD wait = WaitForSingleObject(entered.Get(), 10000);
    if (wait != WAIT_OBJECT_0) SetEvent(release.Get());
    EXPECT_EQ(wait, DWORD(WAIT_OBJECT_0));
    // The importer holds the store's lock now.
    BOOL exists = FALSE;
    // Exists must answer while ImportAll is blocked, so it does not wait on the lock ImportAll
    // holds. The lists exist from the fixture's SetUp.
    EXPECT_EQ(store.Exists(&exists), S_OK);
    EXPECT_TRUE(exists);
    // Releasing before join lets the importer finish; otherwise join would wait out the loader's
    // full timeout.
    SetEvent(release.Get());
    importer.join();
}

TEST_F(WholeStoreTest, ExportThenImportGivesBackTheSameRecordsAndIds)
{
    const GUID office = AddFolder(L"Office");
    AddFolder(L"Sub", office);
    CExternalProgram program;
    program.Title = L"vnc";
    ASSERT_EQ(m_store.AddExternalProgram(program), S_OK);
    CHost host = Host(L"PC", office);
    host.AssetInfo.SetProperty(L"OSName", L"Windows");
    CExternalProgramOrder placement;
    static_cast<CExternalProgram&>(placement) = program;
    host.ExternalProgramOrders.push_back(placement);
    ASSERT_EQ(m_store.AddHost(host), S_OK);
    CNetwork network;
    network.NetworkName = L"LAN";
    ASSERT_EQ(m_store.AddNetwork(network), S_OK);

    CGavelinData exported;
    ASSERT_EQ(m_store.ExportAll(exported), S_OK);
    EXPECT_EQ(exported.Hosts.size(), 1u);
    // The 26 groups imported at first run are part of every export.
    EXPECT_EQ(exported.Groups.size(), 26u);
    EXPECT_EQ(exported.Folders.size(), 2u);
    EXPECT_EQ(exported.Networks.size(), 1u);
    EXPECT_EQ(exported.ExternalPrograms.size(), 1u);
    // The host's AssetInfo was written as its own asset record, exported under the host's AssetId.
    ASSERT_EQ(exported.Assets.size(), 1u);
    EXPECT_TRUE(GuidEquals(exported.Assets[0].AssetId, host.AssetId));

    // Change the store, then import what was exported: the exported state comes back whole.
    AddHost(L"extra");
    ASSERT_EQ(m_store.DeleteFolder(office, TRUE), S_OK);
    CGavelinData copy = exported;
    // ImportAll replaces the whole store: the extra host is gone and the deleted folders and their
    // ids come back.
    ASSERT_EQ(m_store.ImportAll(copy), S_OK);
    CGavelinData again;
    ASSERT_EQ(m_store.ExportAll(again), S_OK);
    ASSERT_EQ(again.Hosts.size(), 1u);
    EXPECT_TRUE(GuidEquals(again.Hosts[0].HostId, host.HostId));
    EXPECT_TRUE(GuidEquals(again.Hosts[0].AssetId, host.AssetId));
    EXPECT_EQ(again.Hosts[0].AssetInfo.GetProperty(L"OSName"), L"Windows");
    ASSERT_EQ(again.Hosts[0].ExternalProgramOrders.size(), 1u);
    // Placement ids are not kept across an import, because writing the host gives its placements
    // new ids.
    EXPECT_FALSE(GuidEquals(again.Hosts[0].ExternalProgramOrders[0].ExternalProgramOrderId,
                            exported.Hosts[0].ExternalProgramOrders[0].ExternalProgramOrderId))
        << "placement ids are renewed by every host write";
    EXPECT_EQ(again.Folders.size(), 2u);
    EXPECT_EQ(again.Assets.size(), 1u);
    std::wstring path;
    ASSERT_EQ(m_store.GetFolderPath(again.Hosts[0].FolderId, path), S_OK);
    EXPECT_EQ(path, L"/Office");

    // Export appends to what the container holds.
    ASSERT_EQ(m_store.ExportAll(again), S_OK);
    EXPECT_EQ(again.Hosts.size(), 2u);
}

TEST_F(WholeStoreTest, ImportMergesTheInitialGroups)
{
    CGavelinData none;
    ASSERT_EQ(m_store.ImportAll(none), S_OK);
    // ImportAll writes the merged groups back into the caller's container, so the empty input ends
    // with 26.
    EXPECT_EQ(none.Groups.size(), 26u) << "the caller's container receives the merged groups";
    std::vector<CGroup> groups;
    ASSERT_EQ(m_store.GetGroups(groups), S_OK);
    EXPECT_EQ(groups.size(), 26u);

    CGavelinData renamed;
    // Two groups with new ids and flags 1 and 2 replace the initial groups of those bits. The
    // other 24 keep their initial ids, as group C shows.
    for (int i = 0; i < 2; ++i) {
        CGroup group;
        group.GroupId = NewId();
        group.GroupName = i ? L"営業" : L"経理";
        group.GroupFlag = 1u << i;
        renamed.Groups.push_back(group);
    }
    ASSERT_EQ(m_store.ImportAll(renamed), S_OK);
    groups.clear();
    ASSERT_EQ(m_store.GetGroups(groups), S_OK);
    ASSERT_EQ(groups.size(), 26u);
    EXPECT_EQ(groups[0].GroupName, L"経理");
    EXPECT_TRUE(GuidEquals(groups[0].GroupId, renamed.Groups[0].GroupId));
    EXPECT_EQ(groups[1].GroupName, L"営業");
    EXPECT_TRUE(GuidEquals(groups[2].GroupId, GroupIdOf(2)));
    // Groups come back sorted by flag bit, so index i holds flag 1 << i whatever the names.
    for (size_t i = 0; i < groups.size(); ++i) EXPECT_EQ(groups[i].GroupFlag, 1u << i) << "ordered by bit";
}

TEST_F(WholeStoreTest, ImportStoresDuplicateNamesThatLaterUpdatesRefuse)
{
    CGavelinData data;
    for (int i = 0; i < 2; ++i) {
        CHost host = Host(L"PC");
        host.HostId = NewId();
        data.Hosts.push_back(host);
    }
    // Import accepts two hosts with the same display name. A later UpdateHosts of either is
    // refused, because another host holds the name.
    ASSERT_EQ(m_store.ImportAll(data), S_OK);
    std::vector<CHost> hosts;
    ASSERT_EQ(m_store.GetHosts(hosts), S_OK);
    ASSERT_EQ(hosts.size(), 2u);
    std::vector<CHost> one = {hosts[0]};
    EXPECT_EQ(m_store.UpdateHosts(one), E_HOST_NAME_EXISTS);
}

TEST_F(WholeStoreTest, ImportRefusesInvalidRecordsWithNothingChanged)
{
    CHost kept = AddHost(L"kept");
    // valid() builds new data for each case, because spoil changes the data in place.
    auto valid = [] {
        CGavelinData data;
        CHost host = Host(L"new");
        host.HostId = NewId();
        data.Hosts.push_back(host);
        CFolder folder = Folder(L"F");
        folder.FolderId = NewId();
        data.Folders.push_back(folder);
        return data;
    };
    struct Case {
        const char* what;
        std::function<void(CGavelinData&)> spoil;
    } cases[] = {
        {"host id GUID_NULL", [](CGavelinData& d) { d.Hosts[0].HostId = GUID_NULL; }},
        {"folder id GUID_NULL", [](CGavelinData& d) { d.Folders[0].FolderId = GUID_NULL; }},
        {"folder that is its own parent", [](CGavelinData& d) { d.Folders[0].ParentFolderId = d.Folders[0].FolderId; }},
        {"group id GUID_NULL", [](CGavelinData& d) { CGroup g; g.GroupFlag = 1; d.Groups.push_back(g); }},
        {"network id GUID_NULL", [](CGavelinData& d) { d.Networks.push_back(CNetwork()); }},
        {"program id GUID_NULL", [](CGavelinData& d) { d.ExternalPrograms.push_back(CExternalProgram()); }},
        {"asset id GUID_NULL", [](CGavelinData& d) { d.Assets.push_back(CAssetInfo()); }},
    };
    for (const auto& c : cases) {
        CGavelinData data = valid();
        c.spoil(data);
        const size_t groupsBefore = data.Groups.size();
        EXPECT_EQ(m_store.ImportAll(data), kInvalidData) << c.what;
        // A refused import must leave the caller's groups unmerged, as well as the registry
        // untouched.
        EXPECT_EQ(data.Groups.size(), groupsBefore) << c.what;
        EXPECT_TRUE(KeyExists(RecordPath(L"Hosts", kept.HostId))) << c.what;
    }
    CGavelinData data = valid();
    // The same data unspoiled imports, and since import replaces the whole store the host added
    // before is gone.
    EXPECT_EQ(m_store.ImportAll(data), S_OK);
    EXPECT_FALSE(KeyExists(RecordPath(L"Hosts", kept.HostId)));
}

TEST_F(WholeStoreTest, ImportIntoAStoreThatLostAListChangesNothing)
{
    CHost kept = AddHost(L"kept");
    DeleteRawKey(ListPath(L"Folders"));
    CGavelinData data;
    // With the Folders list missing the import fails with kNotFound before writing. The existing
    // host stays and no initial groups are merged into data.
    EXPECT_EQ(m_store.ImportAll(data), kNotFound);
    EXPECT_TRUE(KeyExists(RecordPath(L"Hosts", kept.HostId)));
    EXPECT_TRUE(data.Groups.empty());
}

TEST_F(WholeStoreTest, GroupsAreOrderedByTheirBitAndOnlyUpdated)
{
    CGroup z;
    ASSERT_EQ(m_store.GetGroup(GroupIdOf(25), z), S_OK);
    z.GroupName = L"AAA 先頭にはならない";
    z.Comment = L"コメント";
    ASSERT_EQ(m_store.UpdateGroup(z), S_OK);
    // GetGroups appends to the vector and sorts the whole of it. The default entry given here has
    // flag 0 and comes first; the renamed group Z stays last.
    std::vector<CGroup> groups(1);
    ASSERT_EQ(m_store.GetGroups(groups), S_OK);
    ASSERT_EQ(groups.size(), 27u);
    EXPECT_EQ(groups[0].GroupFlag, 0u) << "the caller's entry takes part in the sort";
    EXPECT_EQ(groups[26].GroupName, L"AAA 先頭にはならない");
    EXPECT_EQ(groups[26].Comment, L"コメント");
    CGroup gone;
    gone.GroupId = NewId();
    // UpdateGroup only changes existing groups; an unknown id gives kNotFound instead of a new
    // group.
    EXPECT_EQ(m_store.UpdateGroup(gone), kNotFound);
}

TEST_F(WholeStoreTest, NetworkNamesAreCheckedOnAddOnly)
{
    CNetwork lan, wan;
    lan.NetworkName = L"LAN";
    wan.NetworkName = L"wan";
    ASSERT_EQ(m_store.AddNetwork(lan), S_OK);
    ASSERT_EQ(m_store.AddNetwork(wan), S_OK);
    CNetwork dup;
    dup.NetworkName = L"lan";
    // The name check ignores case, so "lan" clashes with "LAN". The refused network keeps a null
    // id.
    EXPECT_EQ(m_store.AddNetwork(dup), E_NETWORK_NAME_EXISTS);
    EXPECT_TRUE(IsNullGuid(dup.NetworkId));
    wan.NetworkName = L"LAN";
    // Renaming through UpdateNetwork is not checked, so two networks named LAN can exist.
    EXPECT_EQ(m_store.UpdateNetwork(wan), S_OK);

    CNetwork b;
    b.NetworkName = L"B";
    ASSERT_EQ(m_store.AddNetwork(b), S_OK);
    std::vector<CNetwork> networks;
    ASSERT_EQ(m_store.GetNetworks(networks), S_OK);
    ASSERT_EQ(networks.size(), 3u);
    // B sorts ahead of both LAN entries.
    EXPECT_EQ(networks[0].NetworkName, L"B");

    ASSERT_EQ(m_store.DeleteNetwork(lan.NetworkId), S_OK);
    // A deleted network gives kNotFound to delete, get and update alike.
    EXPECT_EQ(m_store.DeleteNetwork(lan.NetworkId), kNotFound);
    CNetwork read;
    EXPECT_EQ(m_store.GetNetwork(lan.NetworkId, read), kNotFound);
    EXPECT_EQ(m_store.UpdateNetwork(lan), kNotFound);
}

TEST_F(WholeStoreTest, DeletingAProgramTakesItOffEveryHostAndRenewsAllPlacements)
{
    CExternalProgram keep, gone, unused;
    keep.Title = L"keep";
    gone.Title = L"gone";
    unused.Title = L"unused";
    for (auto* program : {&keep, &gone, &unused}) ASSERT_EQ(m_store.AddExternalProgram(*program), S_OK);
    CHost host = Host(L"PC");
    // The program to be deleted is placed twice, around the one that stays.
    for (const auto& program : {gone, keep, gone}) {
        CExternalProgramOrder placement;
        static_cast<CExternalProgram&>(placement) = program;
        host.ExternalProgramOrders.push_back(placement);
    }
    ASSERT_EQ(m_store.AddHost(host), S_OK);
    CHost plain = AddHost(L"plain");
    const std::wstring orders = RecordPath(L"Hosts", host.HostId) + L"\\ExternalProgramOrders";

    const auto before = SubKeys(orders);
    // Deleting a program no host uses still rewrites this host's placements. All three subkeys get
    // new names.
    ASSERT_EQ(m_store.DeleteExternalProgram(unused.ExternalProgramId), S_OK);
    const auto renewed = SubKeys(orders);
    ASSERT_EQ(renewed.size(), 3u);
    for (const auto& name : renewed) EXPECT_EQ(std::count(before.begin(), before.end(), name), 0);

    // Both placements of the deleted program go, and the one left is renumbered to DisplayOrder 0.
    ASSERT_EQ(m_store.DeleteExternalProgram(gone.ExternalProgramId), S_OK);
    CHost read = ReadHost(host.HostId);
    ASSERT_EQ(read.ExternalProgramOrders.size(), 1u);
    EXPECT_EQ(read.ExternalProgramOrders[0].Title, L"keep");
    EXPECT_EQ(read.ExternalProgramOrders[0].DisplayOrder, 0u);
    EXPECT_EQ(SubKeys(orders).size(), 1u);
    // Deleting the same program again finds no record and reports kNotFound.
    EXPECT_EQ(m_store.DeleteExternalProgram(gone.ExternalProgramId), kNotFound);

    std::vector<CExternalProgram> programs;
    ASSERT_EQ(m_store.GetExternalPrograms(programs), S_OK);
    EXPECT_EQ(programs.size(), 1u);
    keep.Description = L"説明";
    ASSERT_EQ(m_store.UpdateExternalProgram(keep), S_OK);
    CExternalProgram readProgram;
    ASSERT_EQ(m_store.GetExternalProgram(keep.ExternalProgramId, readProgram), S_OK);
    EXPECT_EQ(readProgram.Description, L"説明");
    // Updating a deleted program reports kNotFound rather than re-adding it.
    EXPECT_EQ(m_store.UpdateExternalProgram(gone), kNotFound);
    (void)plain;
}

} // namespace
