// Hosts: name checks, the selections, updates and deletion, and how host writes treat asset records.
#include "StoreTestSupport.h"

#include <algorithm>
#include <map>

using namespace storetest;

namespace {

class HostOperationsTest : public StoreTest {
protected:
    std::vector<std::wstring> SortedNames(std::vector<CHost> hosts)
    {
        std::vector<std::wstring> names = Names(hosts);
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(HostOperationsTest, AddChecksTheNameWithinTheFolder)
{
    const GUID office = AddFolder(L"Office");
    AddHost(L"PC1");
    struct Case {
        const wchar_t* name;
        GUID folder;
        HRESULT expected;
    } cases[] = {
        {L"PC1", GUID_NULL, E_HOST_NAME_EXISTS},
        {L"pc1", GUID_NULL, E_HOST_NAME_EXISTS},
        {L"ＰＣ１", GUID_NULL, S_OK},
        {L"PC1", office, S_OK},
        {L"pc1", office, E_HOST_NAME_EXISTS},
    };
    for (const auto& c : cases) {
        CHost host = Host(c.name, c.folder);
        EXPECT_EQ(m_store.AddHost(host), c.expected) << testing::PrintToString(std::wstring(c.name));
        EXPECT_EQ(IsNullGuid(host.HostId), c.expected != S_OK);
        EXPECT_EQ(IsNullGuid(host.AssetId), c.expected != S_OK) << "the caller's record changes only on success";
    }
}

TEST_F(HostOperationsTest, AddingSeveralGivesWhatAddingThemOneByOneGivesWithOneReadOfTheNames)
{
    const GUID office = AddFolder(L"Office");
    AddHost(L"PC1");
    // The batch's own hosts count in the checks of those after them.
    std::vector<CHost> hosts = {Host(L"PC1"),         Host(L"ＰＣ１"), Host(L"PC1", office),
                                Host(L"pc1", office), Host(L"PC2"),   Host(L"pc2")};
    const std::vector<HRESULT> expected = {E_HOST_NAME_EXISTS, S_OK, S_OK, E_HOST_NAME_EXISTS, S_OK, E_HOST_NAME_EXISTS};
    std::vector<HRESULT> results;
    ASSERT_EQ(S_OK, m_store.AddHosts(hosts, results));
    EXPECT_EQ(expected, results);
    for (size_t i = 0; i < hosts.size(); ++i) {
        EXPECT_EQ(IsNullGuid(hosts[i].HostId), expected[i] != S_OK) << i;
    }
    std::vector<CHost> stored;
    ASSERT_EQ(S_OK, m_store.GetHosts(stored));
    EXPECT_EQ((std::vector<std::wstring>{L"PC1", L"PC1", L"PC2", L"ＰＣ１"}), SortedNames(stored));

    // The names are read once for the batch: two new hosts cost less than two adds, each of which reads them all.
    for (int i = 0; i < 40; ++i) AddHost((L"other-" + std::to_wstring(i)).c_str(), office);
    auto calls = [](auto add) {
        const unsigned long long before = RegistryFaultInjector::TotalCalls();
        add();
        return RegistryFaultInjector::TotalCalls() - before;
    };
    const unsigned long long single = calls([&] { AddHost(L"single-1"); });
    std::vector<CHost> two = {Host(L"batch-1"), Host(L"batch-2")};
    const unsigned long long batch = calls([&] { EXPECT_EQ(S_OK, m_store.AddHosts(two, results)); });
    EXPECT_EQ((std::vector<HRESULT>{S_OK, S_OK}), results);
    EXPECT_LT(batch, single * 3 / 2) << "one add " << single << " calls, two in a batch " << batch;
}

TEST_F(HostOperationsTest, ByPath)
{
    const GUID office = AddFolder(L"Office");
    const GUID sub = AddFolder(L"Sub", office);
    const GUID slashed = AddFolder(L"a/b");
    AddHost(L"pc1");
    AddHost(L"PC1", office);
    AddHost(L"PC2", sub);
    AddHost(L"", office);
    AddHost(L"PC3", slashed);

    struct Case {
        const wchar_t* path;
        std::vector<std::wstring> names;
        std::vector<GUID> folders;
    } cases[] = {
        {L"/PC1", {L"pc1"}, {GUID_NULL}},
        {L"PC1", {L"pc1"}, {GUID_NULL}},
        {L"/office/pc1", {L"PC1"}, {office}},
        {L"/Office/Sub/PC2", {L"PC2"}, {sub}},
        {L"/Office/", {L""}, {office}},
        {L"/Office/PC2", {}, {}},
        {L"/Nowhere/PC1", {}, {}},
        {L"/a/b/PC3", {L"PC3"}, {slashed}},  // the folder's own name holds the "/"
        {L"", {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<CHost> hosts;
        ASSERT_EQ(m_store.GetHostsByPath(c.path, hosts), S_OK);
        EXPECT_EQ(Names(hosts), c.names) << testing::PrintToString(std::wstring(c.path));
        for (size_t i = 0; i < hosts.size() && i < c.folders.size(); ++i) {
            EXPECT_TRUE(GuidEquals(hosts[i].FolderId, c.folders[i]));
        }
    }
    std::vector<CHost> hosts;
    EXPECT_EQ(m_store.GetHostsByPath(nullptr, hosts), E_POINTER);
}

TEST_F(HostOperationsTest, ByPathFindsEveryDuplicateAndSkipsHostsWithoutAPath)
{
    const GUID office = AddFolder(L"Office");
    AddHost(L"PC", office);
    CHost orphan = AddHost(L"PC", NewId());  // its folder is no record: no path can name it
    CGavelinData data;
    ASSERT_EQ(m_store.ExportAll(data), S_OK);
    CHost twin = GuidEquals(data.Hosts[0].FolderId, office) ? data.Hosts[0] : data.Hosts[1];
    twin.HostId = NewId();
    data.Hosts.push_back(twin);
    ASSERT_EQ(m_store.ImportAll(data), S_OK);

    std::vector<CHost> hosts;
    ASSERT_EQ(m_store.GetHostsByPath(L"/Office/pc", hosts), S_OK);
    EXPECT_EQ(hosts.size(), 2u);
    (void)orphan;
}

TEST_F(HostOperationsTest, SelectionsByFolderGroupNetworkAndId)
{
    const GUID office = AddFolder(L"Office");
    auto add = [&](const wchar_t* name, const GUID& folder, DWORD groups, DWORD ip, DWORD mask) {
        CHost host = Host(name, folder);
        host.GroupFlag = groups;
        host.IPAddress = ip;
        host.SubnetMask = mask;
        EXPECT_EQ(m_store.AddHost(host), S_OK);
        return host.HostId;
    };
    const GUID a = add(L"a", GUID_NULL, 0x1, 0xC0A80105, 0xFFFFFF00);
    const GUID b = add(L"b", office, 0x2, 0xC0A80106, 0xFFFF0000);
    add(L"c", office, 0x4, 0x0A000001, 0xFF000000);
    add(L"ab", GUID_NULL, 0x3, 0xC0A80207, 0xFFFFFF00);

    struct MaskCase {
        DWORD mask;
        std::vector<std::wstring> names;
    } masks[] = {
        {0, {}}, {0x1, {L"a", L"ab"}}, {0x3, {L"a", L"ab", L"b"}}, {0x4, {L"c"}}, {0xFC000000, {}},
    };
    for (const auto& m : masks) {
        std::vector<CHost> hosts;
        ASSERT_EQ(m_store.GetHostsByGroupMask(m.mask, hosts), S_OK);
        EXPECT_EQ(SortedNames(hosts), m.names) << m.mask;
    }

    std::vector<CHost> hosts;
    ASSERT_EQ(m_store.GetHostsInFolder(office, hosts), S_OK);
    EXPECT_EQ(SortedNames(hosts), (std::vector<std::wstring>{L"b", L"c"}));
    hosts.clear();
    ASSERT_EQ(m_store.GetHostsInFolder(GUID_NULL, hosts), S_OK);
    EXPECT_EQ(SortedNames(hosts), (std::vector<std::wstring>{L"a", L"ab"})) << "the top level only";

    hosts.clear();
    ASSERT_EQ(m_store.GetHostsInGroup(GroupIdOf(1), hosts), S_OK);
    EXPECT_EQ(SortedNames(hosts), (std::vector<std::wstring>{L"ab", L"b"}));
    EXPECT_EQ(m_store.GetHostsInGroup(NewId(), hosts), kNotFound);

    // 192.168.1.0/24 holds a; b's own mask /16 puts it in 192.168.0.0, not in this network.
    CNetwork network;
    network.NetworkName = L"LAN";
    network.NetworkAddress = 0xC0A80100;
    network.SubnetMask = 0xFFFFFF00;
    ASSERT_EQ(m_store.AddNetwork(network), S_OK);
    hosts.clear();
    ASSERT_EQ(m_store.GetHostsInNetwork(network.NetworkId, hosts), S_OK);
    EXPECT_EQ(SortedNames(hosts), std::vector<std::wstring>{L"a"});
    EXPECT_EQ(m_store.GetHostsInNetwork(NewId(), hosts), kNotFound);

    // By ids: in the given order; the first missing id ends it with the hosts before it kept.
    hosts.clear();
    ASSERT_EQ(m_store.GetHostsByIds({b, a}, hosts), S_OK);
    EXPECT_EQ(Names(hosts), (std::vector<std::wstring>{L"b", L"a"}));
    hosts.clear();
    EXPECT_EQ(m_store.GetHostsByIds({a, NewId(), b}, hosts), kNotFound);
    EXPECT_EQ(Names(hosts), std::vector<std::wstring>{L"a"});

    // Listings append to what the caller's array holds.
    std::vector<CHost> appended(2);
    ASSERT_EQ(m_store.GetHosts(appended), S_OK);
    EXPECT_EQ(appended.size(), 6u);
    EXPECT_EQ(appended[0].DisplayName, L"");
}

TEST_F(HostOperationsTest, UpdateChecksNamesAgainstTheHostsWrittenBeforeIt)
{
    CHost a = AddHost(L"A");
    CHost b = AddHost(L"B");
    CHost c = AddHost(L"C");

    // Keeping one's own name (in another case) is no clash.
    a.DisplayName = L"a";
    std::vector<CHost> hosts = {a};
    EXPECT_EQ(m_store.UpdateHosts(hosts), S_OK);

    // Swapping through a free name in one call: each host is checked as the hosts before it left the store.
    hosts = {b, c};
    hosts[0].DisplayName = L"X";
    hosts[1].DisplayName = L"B";
    EXPECT_EQ(m_store.UpdateHosts(hosts), S_OK);
    EXPECT_EQ(ReadHost(b.HostId).DisplayName, L"X");
    EXPECT_EQ(ReadHost(c.HostId).DisplayName, L"B");

    // Two hosts of one call taking the same name: the first is written, the second refused.
    CHost d = AddHost(L"D");
    hosts = {ReadHost(a.HostId), d};
    hosts[0].DisplayName = L"New";
    hosts[1].DisplayName = L"NEW";
    EXPECT_EQ(m_store.UpdateHosts(hosts), E_HOST_NAME_EXISTS);
    EXPECT_EQ(ReadHost(a.HostId).DisplayName, L"New");
    EXPECT_EQ(ReadHost(d.HostId).DisplayName, L"D");

    // Moving a host into a folder where its name is taken.
    const GUID office = AddFolder(L"Office");
    AddHost(L"New", office);
    hosts = {ReadHost(a.HostId)};
    hosts[0].FolderId = office;
    EXPECT_EQ(m_store.UpdateHosts(hosts), E_HOST_NAME_EXISTS);

    CHost gone = Host(L"gone");
    gone.HostId = NewId();
    hosts = {gone};
    EXPECT_EQ(m_store.UpdateHosts(hosts), kNotFound);
}

TEST_F(HostOperationsTest, UpdateRewritesEveryFieldAndPlacementsButStatusWritesOnlyStatus)
{
    CExternalProgram p1, p2;
    p1.Title = L"p1";
    p2.Title = L"p2";
    ASSERT_EQ(m_store.AddExternalProgram(p1), S_OK);
    ASSERT_EQ(m_store.AddExternalProgram(p2), S_OK);
    CHost host = Host(L"PC");
    for (int i = 0; i < 5; ++i) {
        CExternalProgramOrder placement;
        static_cast<CExternalProgram&>(placement) = i % 2 ? p2 : p1;
        host.ExternalProgramOrders.push_back(placement);
    }
    ASSERT_EQ(m_store.AddHost(host), S_OK);
    const std::wstring orders = RecordPath(L"Hosts", host.HostId) + L"\\ExternalProgramOrders";
    const auto firstNames = SubKeys(orders);
    ASSERT_EQ(firstNames.size(), 5u);

    CHost read = ReadHost(host.HostId);
    read.ExternalProgramOrders.resize(3);
    read.Comment = L"更新";
    read.GroupFlag = 0x10;
    std::vector<CHost> hosts = {read};
    ASSERT_EQ(m_store.UpdateHosts(hosts), S_OK);
    const auto names = SubKeys(orders);
    ASSERT_EQ(names.size(), 3u);
    for (const auto& name : names) {
        EXPECT_EQ(std::count(firstNames.begin(), firstNames.end(), name), 0) << "every write renews placement ids";
    }
    read = ReadHost(host.HostId);
    EXPECT_EQ(read.Comment, L"更新");
    EXPECT_EQ(read.GroupFlag, 0x10u);
    ASSERT_EQ(read.ExternalProgramOrders.size(), 3u);
    for (DWORD i = 0; i < 3; ++i) EXPECT_EQ(read.ExternalProgramOrders[i].DisplayOrder, i);

    CHost status = read;
    status.IPAddress = 0x7F000001;
    status.BroadcastAddress = 0x7F0000FF;
    status.PowerStatus = 0;
    status.Comment = L"not written";
    ASSERT_EQ(m_store.UpdateHostStatus({status}), S_OK);
    read = ReadHost(host.HostId);
    EXPECT_EQ(read.IPAddress, 0x7F000001u);
    EXPECT_EQ(read.BroadcastAddress, 0x7F0000FFu);
    EXPECT_EQ(read.PowerStatus, 0u);
    EXPECT_EQ(read.Comment, L"更新");
    CHost gone = Host(L"gone");
    gone.HostId = NewId();
    EXPECT_EQ(m_store.UpdateHostStatus({gone}), kNotFound);
}

// Ids taken a moment before a read by ids may name a host deleted since: passed over when the caller says so, a
// failure otherwise. Only a host whose key is gone counts as deleted: one that lost a value, or whose read failed for
// another reason, fails the read either way.
TEST_F(HostOperationsTest, AReadByIdsPassesOverAHostDeletedSinceOnlyWhenAsked)
{
    const CHost a = AddHost(L"a");
    const CHost b = AddHost(L"b");
    const CHost c = AddHost(L"c");
    const std::vector<GUID> ids = {a.HostId, b.HostId, c.HostId};
    ASSERT_EQ(m_store.DeleteHosts({b.HostId}), S_OK);
    for (const HostParts parts : {HostParts::StatusCheckValues, HostParts::All}) {
        SCOPED_TRACE(static_cast<DWORD>(parts));
        std::vector<CHost> hosts;
        EXPECT_EQ(m_store.GetHostsByIds(ids, hosts, parts, MissingHosts::Skip), S_OK);
        EXPECT_EQ(Names(hosts), (std::vector<std::wstring>{L"a", L"c"}));
        hosts.clear();
        EXPECT_EQ(m_store.GetHostsByIds(ids, hosts, parts, MissingHosts::Fail), kNotFound);
        EXPECT_EQ(Names(hosts), (std::vector<std::wstring>{L"a"}));
    }

    // The host list's open is the first call, host a's key the second: a key that is there but does not open is no
    // deleted host.
    std::vector<CHost> hosts;
    RegistryFaultInjector::FailNthCall(2, ERROR_FILE_NOT_FOUND, RegistryFaultInjector::Open);
    EXPECT_EQ(m_store.GetHostsByIds(ids, hosts, HostParts::StatusCheckValues, MissingHosts::Skip), kNotFound);
    RegistryFaultInjector::Clear();
    EXPECT_TRUE(hosts.empty());

    DeleteRawValue(RecordPath(L"Hosts", c.HostId), L"DHCPClient");
    EXPECT_EQ(m_store.GetHostsByIds(ids, hosts, HostParts::StatusCheckValues, MissingHosts::Skip), kNotFound);
    EXPECT_EQ(Names(hosts), (std::vector<std::wstring>{L"a"}));
}

// The background run's write: each result's values alone (what the user changed meanwhile stays), a deleted host
// passed over, asset properties merged into the host's own record.
TEST_F(HostOperationsTest, CheckResultsWriteTheValuesTheyNameAlone)
{
    CHost host = Host(L"PC");
    host.IPAddress = 0x0A000001;
    host.BroadcastAddress = 0x0A0000FF;
    host.PowerStatus = PowerStatusOn;
    ASSERT_EQ(m_store.AddHost(host), S_OK);
    // As the user left it while the run went on.
    CHost edited = ReadHost(host.HostId);
    edited.IPAddress = 0x0A000002;
    edited.BroadcastAddress = 0x0A0000FE;
    edited.Comment = L"編集";

    const struct {
        const char* name;
        bool power, address, broadcast;
        DWORD expectedIp, expectedBroadcast, expectedPower;
    } cases[] = {
        {"the power status alone", true, false, false, 0x0A000002, 0x0A0000FE, PowerStatusOff},
        {"an address resolved", true, true, false, 0x0A000009, 0x0A0000FE, PowerStatusOff},
        {"with the broadcast address that follows it", true, true, true, 0x0A000009, 0x0A000009, PowerStatusOff},
        {"nothing", false, false, false, 0x0A000002, 0x0A0000FE, PowerStatusOn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CHost> reset = {edited};
        ASSERT_EQ(m_store.UpdateHosts(reset), S_OK);
        HostCheckResult result;
        result.HostId = host.HostId;
        result.WritesPowerStatus = c.power;
        result.PowerStatus = PowerStatusOff;
        result.WritesIPAddress = c.address;
        result.IPAddress = 0x0A000009;
        result.WritesBroadcastAddress = c.broadcast;
        result.BroadcastAddress = 0x0A000009;
        ASSERT_EQ(m_store.WriteCheckResults({result}), S_OK);
        const CHost read = ReadHost(host.HostId);
        EXPECT_EQ(read.IPAddress, c.expectedIp);
        EXPECT_EQ(read.BroadcastAddress, c.expectedBroadcast);
        EXPECT_EQ(read.PowerStatus, c.expectedPower);
        EXPECT_EQ(read.Comment, L"編集");
    }

    // A power status costs its host's key and one value, beside the host list's key once.
    const CHost other = AddHost(L"other");
    HostCheckResult off;
    off.WritesPowerStatus = true;
    off.PowerStatus = PowerStatusOff;
    std::vector<HostCheckResult> results(2, off);
    results[0].HostId = host.HostId;
    results[1].HostId = other.HostId;
    const unsigned long long before = RegistryFaultInjector::TotalCalls();
    ASSERT_EQ(m_store.WriteCheckResults(results), S_OK);
    EXPECT_EQ(RegistryFaultInjector::TotalCalls() - before, 1u + 2u * 2u);

    // A host deleted meanwhile is passed over; the hosts after it are written.
    for (HostCheckResult& result : results) result.PowerStatus = PowerStatusUnknown;
    HostCheckResult deleted = results[0];
    deleted.HostId = NewId();
    results.insert(results.begin(), deleted);
    ASSERT_EQ(m_store.WriteCheckResults(results), S_OK);
    EXPECT_FALSE(KeyExists(RecordPath(L"Hosts", deleted.HostId)));
    EXPECT_EQ(ReadHost(host.HostId).PowerStatus, static_cast<DWORD>(PowerStatusUnknown));
    EXPECT_EQ(ReadHost(other.HostId).PowerStatus, static_cast<DWORD>(PowerStatusUnknown));
}

TEST_F(HostOperationsTest, CheckResultsMergeTheModulesAnswerIntoTheHostsOwnAssetRecord)
{
    CHost owner = Host(L"owner");
    owner.AssetInfo.SetProperty(L"OSName", L"old");
    owner.AssetInfo.SetProperty(L"Memory", L"4096");
    ASSERT_EQ(m_store.AddHost(owner), S_OK);
    CHost viewer = AddHost(L"viewer");
    CHost linked = ReadHost(viewer.HostId);
    linked.RefedAssetId = owner.AssetId;
    std::vector<CHost> hosts = {linked};
    ASSERT_EQ(m_store.UpdateHosts(hosts), S_OK);
    CHost noRecord = AddHost(L"no record");
    DeleteRawKey(RecordPath(L"Assets", noRecord.AssetId));
    CHost noId = AddHost(L"no id");
    DeleteRawKey(RecordPath(L"Assets", noId.AssetId));
    DeleteRawValue(RecordPath(L"Hosts", noId.HostId), L"AssetId");

    auto answer = [](const GUID& hostId, const wchar_t* os) {
        HostCheckResult result;
        result.HostId = hostId;
        result.AssetProperties = {{L"OSName", os}, {L"CPU", L"x86"}};
        return result;
    };
    // The list, the host's key and its two asset ids, the record and its two values.
    const unsigned long long before = RegistryFaultInjector::TotalCalls();
    ASSERT_EQ(m_store.WriteCheckResults({answer(owner.HostId, L"new")}), S_OK);
    EXPECT_EQ(RegistryFaultInjector::TotalCalls() - before, 7u);
    EXPECT_EQ(ReadHost(owner.HostId).AssetInfo.Properties,
              (std::map<std::wstring, std::wstring>{{L"CPU", L"x86"}, {L"Memory", L"4096"}, {L"OSName", L"new"}}));
    EXPECT_EQ(ReadHost(owner.HostId).PowerStatus, static_cast<DWORD>(PowerStatusUnknown)) << "no status written";

    // A host that shows the owner's record leaves both records alone.
    const CHost viewerBefore = ReadHost(viewer.HostId);
    ASSERT_EQ(m_store.WriteCheckResults({answer(viewer.HostId, L"viewer's")}), S_OK);
    EXPECT_EQ(ReadHost(owner.HostId).AssetInfo.GetProperty(L"OSName"), L"new");
    EXPECT_EQ(ReadHost(viewer.HostId), viewerBefore);
    EXPECT_TRUE(SubKeys(RecordPath(L"Assets", viewer.AssetId)).empty());
    EXPECT_TRUE(Values(RecordPath(L"Assets", viewer.AssetId)).empty());

    // A host without a record of its own (gone, or never named) gets one.
    for (const CHost& bare : {noRecord, noId}) {
        SCOPED_TRACE(testing::PrintToString(bare.DisplayName));
        ASSERT_EQ(m_store.WriteCheckResults({answer(bare.HostId, L"fresh")}), S_OK);
        const CHost read = ReadHost(bare.HostId);
        EXPECT_FALSE(IsNullGuid(read.AssetId));
        EXPECT_FALSE(GuidEquals(read.AssetId, bare.AssetId));
        EXPECT_EQ(read.AssetInfo.Properties,
                  (std::map<std::wstring, std::wstring>{{L"CPU", L"x86"}, {L"OSName", L"fresh"}}));
    }

    // A damaged asset id fails the write where it stands; the results before it are written.
    SetRawText(RecordPath(L"Hosts", noId.HostId), L"AssetId", L"none");
    EXPECT_EQ(m_store.WriteCheckResults({answer(owner.HostId, L"newer"), answer(noId.HostId, L"x")}), kInvalidData);
    EXPECT_EQ(ReadHost(owner.HostId).AssetInfo.GetProperty(L"OSName"), L"newer");

    // Every registry call failing in turn: each failure is the write's.
    const HostCheckResult both = [&] {
        HostCheckResult result = answer(noRecord.HostId, L"sweep");
        result.WritesPowerStatus = true;
        result.PowerStatus = PowerStatusOn;
        return result;
    }();
    unsigned n = 1;
    for (; n < 100; ++n) {
        RegistryFaultInjector::FailNthCall(n, ERROR_ACCESS_DENIED, RegistryFaultInjector::Any);
        const HRESULT hr = m_store.WriteCheckResults({both});
        RegistryFaultInjector::Clear();
        if (hr == S_OK) break;
        EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)) << n;
    }
    EXPECT_GT(n, 6u) << "every call was a failure point";
    EXPECT_EQ(ReadHost(noRecord.HostId).AssetInfo.GetProperty(L"OSName"), L"sweep");
}

TEST_F(HostOperationsTest, AddGivesEveryHostAnAssetRecordOfItsOwn)
{
    CHost owner = Host(L"owner");
    owner.AssetInfo.SetProperty(L"OSName", L"owner's");
    ASSERT_EQ(m_store.AddHost(owner), S_OK);

    // A copy of a host that shows the owner's record: stored with a record of its own holding those properties.
    CHost copy = ReadHost(owner.HostId);
    copy.DisplayName = L"copy";
    copy.RefedAssetId = owner.AssetId;
    ASSERT_EQ(m_store.AddHost(copy), S_OK);
    EXPECT_TRUE(IsNullGuid(copy.RefedAssetId));
    EXPECT_FALSE(GuidEquals(copy.AssetId, owner.AssetId));
    CHost read = ReadHost(copy.HostId);
    EXPECT_TRUE(IsNullGuid(read.RefedAssetId));
    EXPECT_EQ(read.AssetInfo.GetProperty(L"OSName"), L"owner's");
    EXPECT_TRUE(GuidEquals(read.AssetInfo.AssetId, copy.AssetId));
}

TEST_F(HostOperationsTest, UpdateWritesTheAssetRecordNamedByTheHostsOwnId)
{
    CHost owner = Host(L"owner");
    owner.AssetInfo.SetProperty(L"OSName", L"owner's");
    ASSERT_EQ(m_store.AddHost(owner), S_OK);
    CHost viewer = Host(L"viewer");
    viewer.AssetInfo.SetProperty(L"OSName", L"viewer's");
    ASSERT_EQ(m_store.AddHost(viewer), S_OK);

    // Link the viewer to the owner's record: while linked, no asset record is written.
    CHost linked = ReadHost(viewer.HostId);
    linked.RefedAssetId = owner.AssetId;
    linked.AssetInfo.SetProperty(L"OSName", L"changed while linked");
    std::vector<CHost> hosts = {linked};
    ASSERT_EQ(m_store.UpdateHosts(hosts), S_OK);
    linked = ReadHost(viewer.HostId);
    EXPECT_EQ(linked.AssetInfo.GetProperty(L"OSName"), L"owner's");
    EXPECT_TRUE(GuidEquals(linked.AssetInfo.AssetId, owner.AssetId));

    // Unlink: AssetInfo still carries the owner's record id; the write must go to the viewer's own record.
    CHost unlinked = linked;
    unlinked.RefedAssetId = GUID_NULL;
    unlinked.AssetInfo.SetProperty(L"OSName", L"viewer's again");
    hosts = {unlinked};
    ASSERT_EQ(m_store.UpdateHosts(hosts), S_OK);
    EXPECT_TRUE(GuidEquals(hosts[0].AssetInfo.AssetId, viewer.AssetId));
    EXPECT_EQ(ReadHost(owner.HostId).AssetInfo.GetProperty(L"OSName"), L"owner's");
    EXPECT_EQ(ReadHost(viewer.HostId).AssetInfo.GetProperty(L"OSName"), L"viewer's again");
}

TEST_F(HostOperationsTest, UpdateRemovesAssetPropertiesThatAreGone)
{
    CHost host = Host(L"PC");
    host.AssetInfo.SetProperty(L"OSName", L"Windows");
    host.AssetInfo.SetProperty(L"Memory", L"4096");
    ASSERT_EQ(m_store.AddHost(host), S_OK);

    CHost read = ReadHost(host.HostId);
    read.AssetInfo.Properties.erase(L"Memory");
    read.AssetInfo.SetProperty(L"Processor", L"x86");
    std::vector<CHost> hosts = {read};
    ASSERT_EQ(m_store.UpdateHosts(hosts), S_OK);
    EXPECT_EQ(ReadHost(host.HostId).AssetInfo.Properties,
              (std::map<std::wstring, std::wstring>{{L"OSName", L"Windows"}, {L"Processor", L"x86"}}));

    read = ReadHost(host.HostId);
    read.AssetInfo.Properties.clear();
    hosts = {read};
    ASSERT_EQ(m_store.UpdateHosts(hosts), S_OK);
    EXPECT_TRUE(ReadHost(host.HostId).AssetInfo.Properties.empty());
    EXPECT_TRUE(Values(RecordPath(L"Assets", host.AssetId)).empty());
}

TEST_F(HostOperationsTest, UpdateCreatesAMissingAssetRecordOnlyAfterTheNameCheck)
{
    CHost host = AddHost(L"PC");
    AddHost(L"Other");
    DeleteRawKey(RecordPath(L"Assets", host.AssetId));
    CHost read = ReadHost(host.HostId);  // reads with AssetId cleared
    ASSERT_TRUE(IsNullGuid(read.AssetId));
    read.AssetInfo.SetProperty(L"OSName", L"new");

    const size_t before = SubKeys(ListPath(L"Assets")).size();
    read.DisplayName = L"other";
    std::vector<CHost> hosts = {read};
    EXPECT_EQ(m_store.UpdateHosts(hosts), E_HOST_NAME_EXISTS);
    EXPECT_TRUE(IsNullGuid(hosts[0].AssetId));
    EXPECT_EQ(SubKeys(ListPath(L"Assets")).size(), before) << "a refused host leaves no asset record behind";

    hosts[0].DisplayName = L"PC";
    ASSERT_EQ(m_store.UpdateHosts(hosts), S_OK);
    EXPECT_FALSE(IsNullGuid(hosts[0].AssetId));
    EXPECT_TRUE(GuidEquals(hosts[0].AssetInfo.AssetId, hosts[0].AssetId));
    EXPECT_EQ(ReadHost(host.HostId).AssetInfo.GetProperty(L"OSName"), L"new");

    // A host naming an asset record that is gone cannot be written.
    DeleteRawKey(RecordPath(L"Assets", hosts[0].AssetId));
    EXPECT_EQ(m_store.UpdateHosts(hosts), kNotFound);
}

TEST_F(HostOperationsTest, DeleteRemovesHostsAndTheirAssetRecords)
{
    CHost owner = AddHost(L"owner");
    CHost viewer = AddHost(L"viewer");
    CHost linked = ReadHost(viewer.HostId);
    linked.RefedAssetId = owner.AssetId;
    std::vector<CHost> hosts = {linked};
    ASSERT_EQ(m_store.UpdateHosts(hosts), S_OK);

    ASSERT_EQ(m_store.DeleteHosts({owner.HostId}), S_OK);
    EXPECT_FALSE(KeyExists(RecordPath(L"Hosts", owner.HostId)));
    EXPECT_FALSE(KeyExists(RecordPath(L"Assets", owner.AssetId)));
    EXPECT_TRUE(IsNullGuid(ReadHost(viewer.HostId).RefedAssetId));

    // A missing id ends the operation; the ids before it are deleted.
    CHost third = AddHost(L"third");
    EXPECT_EQ(m_store.DeleteHosts({third.HostId, NewId(), viewer.HostId}), kNotFound);
    EXPECT_FALSE(KeyExists(RecordPath(L"Hosts", third.HostId)));
    EXPECT_TRUE(KeyExists(RecordPath(L"Hosts", viewer.HostId)));

    // A host whose asset record is gone already deletes all the same.
    DeleteRawKey(RecordPath(L"Assets", viewer.AssetId));
    EXPECT_EQ(m_store.DeleteHosts({viewer.HostId}), S_OK);
}

TEST_F(HostOperationsTest, DamagedHostIsDeletedWithItsAssetRecordWhenTheIdReads)
{
    CHost host = Host(L"PC");
    host.AssetInfo.SetProperty(L"OSName", L"x");
    ASSERT_EQ(m_store.AddHost(host), S_OK);
    const std::wstring path = RecordPath(L"Hosts", host.HostId);
    for (const wchar_t* name : {L"HostName", L"FolderId", L"MACAddress", L"PowerStatus"}) DeleteRawValue(path, name);
    std::vector<CHost> hosts;
    ASSERT_EQ(m_store.GetHosts(hosts), kNotFound);

    ASSERT_EQ(m_store.DeleteHosts({host.HostId}), S_OK);
    EXPECT_FALSE(KeyExists(path));
    EXPECT_FALSE(KeyExists(RecordPath(L"Assets", host.AssetId)));
    EXPECT_EQ(m_store.GetHosts(hosts), S_OK);
}

} // namespace
