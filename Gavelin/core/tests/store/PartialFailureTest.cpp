// Registry calls that fail part-way (Wine enforces no registry rights, so the key class's fault injector stands in):
// every failure is reported, list operations keep what they finished, and a new record is never left half-written.
#include "StoreTestSupport.h"

using namespace storetest;

namespace {

const LONG kDenied = ERROR_ACCESS_DENIED;
const HRESULT kDeniedResult = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);

class PartialFailureTest : public StoreTest {};

TEST_F(PartialFailureTest, FolderAndNetworkWritersReportTheFirstFailingWrite)
{
    for (unsigned n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const size_t before = SubKeys(ListPath(L"Folders")).size();
        CFolder folder = Folder(L"F");
        RegistryFaultInjector::FailNthCall(n, kDenied, RegistryFaultInjector::Write);
        EXPECT_EQ(m_store.AddFolder(folder), kDeniedResult);
        RegistryFaultInjector::Clear();
        EXPECT_TRUE(IsNullGuid(folder.FolderId));
        EXPECT_EQ(SubKeys(ListPath(L"Folders")).size(), before) << "no folder key without its values";
    }
    const GUID id = AddFolder(L"F");
    CFolder folder;
    ASSERT_EQ(m_store.GetFolder(id, folder), S_OK);
    folder.FolderName = L"G";
    RegistryFaultInjector::FailNthCall(3, kDenied, RegistryFaultInjector::Write);
    EXPECT_EQ(m_store.UpdateFolder(folder), kDeniedResult);
    const GUID parent = AddFolder(L"P");
    RegistryFaultInjector::FailNthCall(1, kDenied, RegistryFaultInjector::Write);
    EXPECT_EQ(m_store.MoveFolder(id, parent), kDeniedResult);
    RegistryFaultInjector::Clear();

    for (unsigned n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        CNetwork network;
        network.NetworkName = L"LAN";
        RegistryFaultInjector::FailNthCall(n, kDenied, RegistryFaultInjector::Write);
        EXPECT_EQ(m_store.AddNetwork(network), kDeniedResult);
        RegistryFaultInjector::Clear();
        EXPECT_TRUE(SubKeys(ListPath(L"Networks")).empty());
    }
    CNetwork network;
    network.NetworkName = L"LAN";
    ASSERT_EQ(m_store.AddNetwork(network), S_OK);
    RegistryFaultInjector::FailNthCall(4, kDenied, RegistryFaultInjector::Write);
    EXPECT_EQ(m_store.UpdateNetwork(network), kDeniedResult);
}

TEST_F(PartialFailureTest, AddHostFailingAnywhereLeavesNoHalfWrittenRecord)
{
    CExternalProgram program;
    program.Title = L"vnc";
    ASSERT_EQ(m_store.AddExternalProgram(program), S_OK);
    CHost host = Host(L"PC");
    host.AssetInfo.SetProperty(L"OSName", L"Windows");
    host.AssetInfo.SetProperty(L"Memory", L"4096");
    CExternalProgramOrder placement;
    static_cast<CExternalProgram&>(placement) = program;
    host.ExternalProgramOrders.push_back(placement);

    // Fail the first, second, ... create, open or write call until the add gets through.
    unsigned n = 1;
    for (; n < 200; ++n) {
        CHost attempt = host;
        RegistryFaultInjector::FailNthCall(n, kDenied, RegistryFaultInjector::Open | RegistryFaultInjector::Write);
        const HRESULT hr = m_store.AddHost(attempt);
        RegistryFaultInjector::Clear();
        if (hr == S_OK) break;
        EXPECT_EQ(hr, kDeniedResult) << n;
        EXPECT_TRUE(IsNullGuid(attempt.HostId)) << n;
        EXPECT_TRUE(IsNullGuid(attempt.AssetId)) << n;
        EXPECT_TRUE(SubKeys(ListPath(L"Hosts")).empty()) << n;
        EXPECT_TRUE(SubKeys(ListPath(L"Assets")).empty()) << n;
    }
    EXPECT_GT(n, 25u) << "every value write was a failure point";
    std::vector<CHost> hosts;
    ASSERT_EQ(m_store.GetHosts(hosts), S_OK);
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(hosts[0].ExternalProgramOrders.size(), 1u);
    EXPECT_EQ(hosts[0].AssetInfo.Properties.size(), 2u);
}

TEST_F(PartialFailureTest, ListOperationsKeepWhatTheyFinishedBeforeTheFailure)
{
    CHost a = AddHost(L"a");
    CHost b = AddHost(L"b");
    CHost c = AddHost(L"c");

    // Status writes are three values per host: the fifth write is the second host's.
    std::vector<CHost> status = {a, b, c};
    for (auto& host : status) host.PowerStatus = 0;
    RegistryFaultInjector::FailNthCall(5, kDenied, RegistryFaultInjector::Write);
    EXPECT_EQ(m_store.UpdateHostStatus(status), kDeniedResult);
    RegistryFaultInjector::Clear();
    EXPECT_EQ(ReadHost(a.HostId).PowerStatus, 0u);
    EXPECT_EQ(ReadHost(c.HostId).PowerStatus, 2u);

    // Deletion: the second host's key deletion fails; the first is gone, the third stays.
    RegistryFaultInjector::FailNthCall(3, kDenied, RegistryFaultInjector::Delete);
    EXPECT_EQ(m_store.DeleteHosts({a.HostId, b.HostId, c.HostId}), kDeniedResult);
    RegistryFaultInjector::Clear();
    EXPECT_FALSE(KeyExists(RecordPath(L"Hosts", a.HostId)));
    EXPECT_TRUE(KeyExists(RecordPath(L"Hosts", b.HostId)));
    EXPECT_TRUE(KeyExists(RecordPath(L"Hosts", c.HostId)));

    // A failing enumeration fails the listing.
    RegistryFaultInjector::FailNthCall(2, kDenied, RegistryFaultInjector::Enum);
    std::vector<CHost> hosts;
    EXPECT_EQ(m_store.GetHosts(hosts), kDeniedResult);
}

TEST_F(PartialFailureTest, UpdateHostsStopsAtTheFirstFailingHost)
{
    std::vector<CHost> hosts = {AddHost(L"a"), AddHost(L"b")};
    for (auto& host : hosts) host.Comment = L"new";
    // Open calls of UpdateHosts: the list and both hosts' names, the list again, then per host its key and its asset
    // record: the seventh is the second host's key.
    RegistryFaultInjector::FailNthCall(7, kDenied, RegistryFaultInjector::Open);
    EXPECT_EQ(m_store.UpdateHosts(hosts), kDeniedResult);
    RegistryFaultInjector::Clear();
    EXPECT_EQ(ReadHost(hosts[0].HostId).Comment, L"new");
    EXPECT_EQ(ReadHost(hosts[1].HostId).Comment, L"");
}

TEST_F(PartialFailureTest, FailuresOfTheWholeStoreOperationsAreReported)
{
    AddHost(L"PC");
    CGavelinData data;
    ASSERT_EQ(m_store.ExportAll(data), S_OK);
    RegistryFaultInjector::FailNthCall(10, kDenied, RegistryFaultInjector::Write);
    EXPECT_EQ(m_store.ImportAll(data), kDeniedResult);
    RegistryFaultInjector::Clear();
    ASSERT_EQ(m_store.ImportAll(data), S_OK);

    RegistryFaultInjector::FailNthCall(3, kDenied, RegistryFaultInjector::Read);
    CGavelinData exported;
    EXPECT_EQ(m_store.ExportAll(exported), kDeniedResult);
    RegistryFaultInjector::Clear();
}

TEST(PartialFailureFreshStoreTest, InitializeReportsAListKeyThatCannotBeCreated)
{
    ScratchRegistry scratch;
    CGavelinRegistryDB store(kStoreVersion2015, TestLoader());
    // Six existence probes, then the creations: the eighth call creates the second list.
    RegistryFaultInjector::FailNthCall(8, kDenied, RegistryFaultInjector::Open);
    EXPECT_EQ(store.Initialize(), kDeniedResult);
    RegistryFaultInjector::Clear();
    EXPECT_TRUE(KeyExists(ListPath(L"Folders")));
    EXPECT_FALSE(KeyExists(ListPath(L"ExternalPrograms")));
}

} // namespace
