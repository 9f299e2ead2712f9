// Host reads by parts: on the same store, every read of some parts gives what the full read gives for those parts; a
// part left out costs no registry call and cannot fail the read; a sink has each host as soon as it is read.
#include "StoreTestSupport.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>

using namespace storetest;

namespace {

const HRESULT kDenied = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);

struct PartsCase {
    const char* name;
    HostParts parts;
};

const PartsCase kPartsCases[] = {
    {"key", HostParts::Key},
    {"key and placements", HostParts::Key | HostParts::Placements},
    {"key and asset", HostParts::Key | HostParts::Asset},
    {"all", HostParts::All},
};

// One host read of the store, in its array form and in its sink form.
struct ReadCase {
    const char* name;
    std::function<HRESULT(CGavelinDB&, std::vector<CHost>&, HostParts)> get;
    std::function<HRESULT(CGavelinDB&, HostParts, const HostSink&)> read;
};

GUID StoredGuid(const CHost& host, const wchar_t* value)
{
    for (const auto& [name, raw] : Values(RecordPath(L"Hosts", host.HostId))) {
        if (name != value) continue;
        GUID id = GUID_NULL;
        EXPECT_EQ(S_OK, GuidFromString(reinterpret_cast<const wchar_t*>(raw.data.data()), &id));
        return id;
    }
    ADD_FAILURE() << "no value " << testing::PrintToString(std::wstring(value));
    return GUID_NULL;
}

// What a read of `parts` must give for a host, from the full read of the same host: the parts left out as a new
// record has them, and the asset ids as the key holds them (only the asset part clears an id whose record is gone).
CHost ExpectedFor(CHost full, HostParts parts)
{
    if (!HasPart(parts, HostParts::Placements)) full.ExternalProgramOrders.clear();
    if (!HasPart(parts, HostParts::Asset)) {
        full.AssetInfo = CAssetInfo();
        full.AssetId = StoredGuid(full, L"AssetId");
        full.RefedAssetId = StoredGuid(full, L"RefedAssetId");
    }
    return full;
}

HostSink AppendTo(std::vector<CHost>& hosts)
{
    return [&hosts](CHost& host) {
        hosts.push_back(host);
        return S_OK;
    };
}

class HostPartsTest : public StoreTest {
protected:
    // Five hosts in three folders, groups A to C, two subnets: with placements (one naming a program deleted since),
    // an asset record of their own, one showing another host's record, one whose shown record is gone and one whose
    // own record is gone.
    void SetUp() override
    {
        StoreTest::SetUp();
        m_office = AddFolder(L"Office");
        const GUID sub = AddFolder(L"Sub", m_office);
        CExternalProgram kept, gone;
        kept.Title = L"vnc";
        gone.Title = L"gone";
        ASSERT_EQ(m_store.AddExternalProgram(kept), S_OK);
        ASSERT_EQ(m_store.AddExternalProgram(gone), S_OK);
        auto placed = [](const CExternalProgram& program) {
            CExternalProgramOrder placement;
            static_cast<CExternalProgram&>(placement) = program;
            return placement;
        };
        CNetwork network;
        network.NetworkName = L"LAN";
        network.NetworkAddress = 0x0A000000;
        network.SubnetMask = 0xFFFFFF00;
        ASSERT_EQ(m_store.AddNetwork(network), S_OK);
        m_networkId = network.NetworkId;

        auto add = [&](const wchar_t* name, const GUID& folder, DWORD groups, DWORD address,
                       std::vector<CExternalProgramOrder> placements, const wchar_t* os) {
            CHost host = Host(name, folder);
            host.GroupFlag = groups;
            host.IPAddress = address;
            host.SubnetMask = 0xFFFFFF00;
            host.ModuleOption = L"key=value";
            host.ExternalProgramOrders = std::move(placements);
            if (os) host.AssetInfo.SetProperty(L"OSName", os);
            EXPECT_EQ(m_store.AddHost(host), S_OK);
            return host;
        };
        m_owner = add(L"P1", m_office, 0x1, 0x0A000005, {placed(kept), placed(gone)}, L"Windows 11");
        const CHost viewer = add(L"P2", m_office, 0x2, 0x0A000105, {placed(kept)}, L"Windows 10");
        const CHost lostShown = add(L"P3", GUID_NULL, 0x3, 0x0A000009, {}, L"Windows 7");
        const CHost lostOwn = add(L"P4", GUID_NULL, 0x4, 0x0A000109, {placed(kept)}, L"Linux");
        add(L"P5", sub, 0x1, 0x0A000011, {placed(kept)}, nullptr);
        SetRawText(RecordPath(L"Hosts", viewer.HostId), L"RefedAssetId", GuidToString(m_owner.AssetId));
        SetRawText(RecordPath(L"Hosts", lostShown.HostId), L"RefedAssetId", GuidToString(NewId()));
        DeleteRawKey(RecordPath(L"Assets", lostOwn.AssetId));
        DeleteRawKey(RecordPath(L"ExternalPrograms", gone.ExternalProgramId));
    }

    std::vector<ReadCase> Reads()
    {
        const GUID office = m_office, network = m_networkId;
        std::vector<GUID> ids;
        std::vector<CHost> all;
        EXPECT_EQ(m_store.GetHosts(all), S_OK);
        for (auto it = all.rbegin(); it != all.rend(); ++it) ids.push_back(it->HostId);
        return {
            {"GetHosts", [](CGavelinDB& s, std::vector<CHost>& h, HostParts p) { return s.GetHosts(h, p); },
             [](CGavelinDB& s, HostParts p, const HostSink& k) { return s.ReadHosts(p, k); }},
            {"GetHostsByPath",
             [](CGavelinDB& s, std::vector<CHost>& h, HostParts p) { return s.GetHostsByPath(L"/office/p1", h, p); },
             [](CGavelinDB& s, HostParts p, const HostSink& k) { return s.ReadHostsByPath(L"/office/p1", p, k); }},
            {"GetHostsInFolder",
             [=](CGavelinDB& s, std::vector<CHost>& h, HostParts p) { return s.GetHostsInFolder(office, h, p); },
             [=](CGavelinDB& s, HostParts p, const HostSink& k) { return s.ReadHostsInFolder(office, p, k); }},
            {"GetHostsByGroupMask",
             [](CGavelinDB& s, std::vector<CHost>& h, HostParts p) { return s.GetHostsByGroupMask(0x1, h, p); },
             [](CGavelinDB& s, HostParts p, const HostSink& k) { return s.ReadHostsByGroupMask(0x1, p, k); }},
            {"GetHostsByIds", [=](CGavelinDB& s, std::vector<CHost>& h, HostParts p) { return s.GetHostsByIds(ids, h, p); },
             [=](CGavelinDB& s, HostParts p, const HostSink& k) {
                 return s.ReadHostsByIds(ids, p, k, MissingHosts::Fail);
             }},
            {"GetHostsInNetwork",
             [=](CGavelinDB& s, std::vector<CHost>& h, HostParts p) { return s.GetHostsInNetwork(network, h, p); },
             [=](CGavelinDB& s, HostParts p, const HostSink& k) { return s.ReadHostsInNetwork(network, p, k); }},
            {"GetHostsInGroup",
             [](CGavelinDB& s, std::vector<CHost>& h, HostParts p) { return s.GetHostsInGroup(GroupIdOf(1), h, p); },
             [](CGavelinDB& s, HostParts p, const HostSink& k) { return s.ReadHostsInGroup(GroupIdOf(1), p, k); }},
        };
    }

    // Fails the first, second, ... registry call of a read of all hosts until it gets through: every failure is
    // reported, and what the read handed on before it is the first hosts of the full read, each whole. `alsoAt` runs
    // after each failed read with the number of the failing call. Answers the number of the call that did not fail.
    unsigned SweepFailures(HostParts parts, const std::function<void(unsigned)>& alsoAt = {})
    {
        std::vector<CHost> expected;
        EXPECT_EQ(m_store.GetHosts(expected, parts), S_OK);
        unsigned n = 1;
        for (; n < 1000; ++n) {
            std::vector<CHost> hosts;
            RegistryFaultInjector::FailNthCall(n, ERROR_ACCESS_DENIED, RegistryFaultInjector::Any);
            const HRESULT hr = m_store.GetHosts(hosts, parts);
            RegistryFaultInjector::Clear();
            if (hr == S_OK) {
                EXPECT_EQ(hosts, expected);
                break;
            }
            EXPECT_EQ(hr, kDenied) << n;
            if (hosts.size() >= expected.size()) {
                ADD_FAILURE() << "a failed read handed on every host at " << n;
                break;
            }
            EXPECT_EQ(hosts, std::vector<CHost>(expected.begin(), expected.begin() + hosts.size())) << n;
            if (alsoAt) alsoAt(n);
        }
        return n;
    }

    GUID m_office = GUID_NULL;
    GUID m_networkId = GUID_NULL;
    CHost m_owner;
};

TEST_F(HostPartsTest, EveryReadOfSomePartsGivesWhatTheFullReadGivesForThem)
{
    for (const ReadCase& read : Reads()) {
        SCOPED_TRACE(read.name);
        std::vector<CHost> full;
        ASSERT_EQ(read.get(m_store, full, HostParts::All), S_OK);
        ASSERT_FALSE(full.empty());
        std::vector<CHost> defaulted;
        ASSERT_EQ(read.get(m_store, defaulted, HostParts::All), S_OK);
        EXPECT_EQ(defaulted, full);
        for (const PartsCase& c : kPartsCases) {
            SCOPED_TRACE(c.name);
            std::vector<CHost> expected;
            for (const CHost& host : full) expected.push_back(ExpectedFor(host, c.parts));
            std::vector<CHost> got;
            ASSERT_EQ(read.get(m_store, got, c.parts), S_OK);
            EXPECT_EQ(got, expected);
            std::vector<CHost> sunk;
            ASSERT_EQ(read.read(m_store, c.parts, AppendTo(sunk)), S_OK);
            EXPECT_EQ(sunk, expected) << "the sink has the same hosts in the same order";
        }
    }
}

TEST_F(HostPartsTest, TheFixtureShowsWhatThePartsDiffer)
{
    // The differences the first test compares: without them it would compare nothing but keys.
    std::vector<CHost> full, key;
    ASSERT_EQ(m_store.GetHosts(full), S_OK);
    ASSERT_EQ(m_store.GetHosts(key, HostParts::Key), S_OK);
    ASSERT_EQ(full.size(), 5u);
    ASSERT_EQ(key.size(), 5u);
    std::map<std::wstring, std::pair<CHost, CHost>> byName;
    for (size_t i = 0; i < full.size(); ++i) byName[full[i].DisplayName] = {full[i], key[i]};
    EXPECT_EQ(byName[L"P1"].first.ExternalProgramOrders.size(), 1u) << "the deleted program's placement is passed over";
    EXPECT_TRUE(byName[L"P1"].second.ExternalProgramOrders.empty());
    EXPECT_EQ(byName[L"P2"].first.AssetInfo.GetProperty(L"OSName"), L"Windows 11") << "shows P1's record";
    EXPECT_TRUE(byName[L"P2"].second.AssetInfo.Properties.empty());
    EXPECT_TRUE(IsNullGuid(byName[L"P3"].first.RefedAssetId)) << "the shown record is gone";
    EXPECT_FALSE(IsNullGuid(byName[L"P3"].second.RefedAssetId)) << "as the key holds it";
    EXPECT_TRUE(IsNullGuid(byName[L"P4"].first.AssetId)) << "its own record is gone";
    EXPECT_FALSE(IsNullGuid(byName[L"P4"].second.AssetId));
}

TEST_F(HostPartsTest, APartLeftOutCannotFailTheRead)
{
    // A damaged placement fails exactly the reads that read placements.
    const std::wstring orders = RecordPath(L"Hosts", m_owner.HostId) + L"\\ExternalProgramOrders";
    const std::wstring placement = orders + L"\\" + SubKeys(orders)[0];
    SetRawText(placement, L"DisplayOrder", L"0");
    for (const PartsCase& c : kPartsCases) {
        SCOPED_TRACE(c.name);
        std::vector<CHost> hosts;
        EXPECT_EQ(m_store.GetHosts(hosts, c.parts), HasPart(c.parts, HostParts::Placements) ? kInvalidData : S_OK);
    }
    SetRawDword(placement, L"DisplayOrder", 0);

    // Every open after the host keys fails (the placements' keys, the programs, the asset records): only the key
    // read gets through.
    std::vector<GUID> ids = {m_owner.HostId};
    for (const PartsCase& c : kPartsCases) {
        SCOPED_TRACE(c.name);
        std::vector<CHost> hosts;
        RegistryFaultInjector::FailNthCall(3, ERROR_ACCESS_DENIED, RegistryFaultInjector::Open, true);
        EXPECT_EQ(m_store.GetHostsByIds(ids, hosts, c.parts), c.parts == HostParts::Key ? S_OK : kDenied);
        RegistryFaultInjector::Clear();
    }

    // A damaged value of the key fails every read.
    SetRawText(RecordPath(L"Hosts", m_owner.HostId), L"GroupFlag", L"1");
    for (const PartsCase& c : kPartsCases) {
        SCOPED_TRACE(c.name);
        std::vector<CHost> hosts;
        EXPECT_EQ(m_store.GetHosts(hosts, c.parts), kInvalidData);
    }
}

TEST_F(HostPartsTest, EachPartCostsItsOwnRegistryCallsAndNothingElse)
{
    auto callsOf = [&](HostParts parts) {
        std::vector<CHost> hosts;
        const unsigned long long before = RegistryFaultInjector::TotalCalls();
        EXPECT_EQ(m_store.GetHosts(hosts, parts), S_OK);
        return RegistryFaultInjector::TotalCalls() - before;
    };
    const auto key = callsOf(HostParts::Key);
    const auto placements = callsOf(HostParts::Key | HostParts::Placements) - key;
    const auto asset = callsOf(HostParts::Key | HostParts::Asset) - key;
    EXPECT_GT(placements, 0u);
    EXPECT_GT(asset, 0u);
    EXPECT_EQ(callsOf(HostParts::All), key + placements + asset);
    // The list (its open and an enumeration step per host and one for its end), then per host its key's open and an
    // enumeration step per value and one for the end: 21 values at this version.
    EXPECT_EQ(key, 1u + 6u + 5u * (1u + 22u));
}

TEST_F(HostPartsTest, AReadWithoutTheKeyIsRefused)
{
    for (const ReadCase& read : Reads()) {
        SCOPED_TRACE(read.name);
        for (HostParts parts : {HostParts::Placements, HostParts::Asset, HostParts::Placements | HostParts::Asset}) {
            std::vector<CHost> hosts;
            EXPECT_EQ(read.get(m_store, hosts, parts), E_INVALIDARG);
            EXPECT_TRUE(hosts.empty());
        }
    }
}

TEST_F(HostPartsTest, ASinkHasEachHostBeforeTheNextIsRead)
{
    std::vector<CHost> order;
    ASSERT_EQ(m_store.GetHosts(order, HostParts::Key), S_OK);
    ASSERT_EQ(order.size(), 5u);
    // Damaging the last host while the first is in the sink fails the read: the last had not been read yet.
    int calls = 0;
    const HRESULT hr = m_store.ReadHosts(HostParts::Key, [&](CHost& host) {
        if (++calls == 1) DeleteRawValue(RecordPath(L"Hosts", order.back().HostId), L"SyncBroadcastAddress");
        EXPECT_FALSE(GuidEquals(host.HostId, order.back().HostId));
        return S_OK;
    });
    EXPECT_EQ(hr, kNotFound);
    EXPECT_EQ(calls, 4);

    // A failure of the sink ends the read with that failure.
    calls = 0;
    EXPECT_EQ(m_store.ReadHostsByGroupMask(0x7, HostParts::All, [&](CHost&) { return ++calls == 2 ? E_ABORT : S_OK; }),
              E_ABORT);
    EXPECT_EQ(calls, 2);
}

TEST_F(HostPartsTest, AReadThatFailsPartWayKeepsWholeHostsOnly)
{
    for (const PartsCase& c : kPartsCases) {
        SCOPED_TRACE(c.name);
        const unsigned n = SweepFailures(c.parts, [&](unsigned n) {
            // A path read also walks folders, where a failure only means that no path can name the host.
            std::vector<CHost> found;
            RegistryFaultInjector::FailNthCall(n, ERROR_ACCESS_DENIED, RegistryFaultInjector::Any);
            const HRESULT pathResult = m_store.GetHostsByPath(L"/Office/P1", found, c.parts);
            RegistryFaultInjector::Clear();
            if (FAILED(pathResult)) {
                EXPECT_EQ(pathResult, kDenied) << n;
                EXPECT_TRUE(found.empty()) << "a path read that fails appends nothing";
            }
        });
        EXPECT_GT(n, 5u * 22u) << "every value read was a failure point";
    }
}

// The values of a status check alone: what the full read gives for those values (the others as a new record has
// them), at about two thirds of the registry calls of the whole key; a value left out cannot fail the read, one read
// fails it as the full read fails; selections that filter on other values refuse it.
TEST_F(HostPartsTest, TheValuesOfAStatusCheckAloneAreThoseOfTheFullRead)
{
    const HostParts check = HostParts::StatusCheckValues;
    auto expectedFor = [](const CHost& full, bool placements) {
        CHost host;
        host.HostId = full.HostId;
        host.HostName = full.HostName;
        host.DisplayName = full.DisplayName;
        host.IPAddress = full.IPAddress;
        host.BroadcastAddress = full.BroadcastAddress;
        memcpy(host.MACAddress, full.MACAddress, sizeof(host.MACAddress));
        host.DHCPClient = full.DHCPClient;
        host.SyncBroadcastAddress = full.SyncBroadcastAddress;
        host.PowerCheckMethod = full.PowerCheckMethod;
        host.PowerStatus = full.PowerStatus;
        host.ModuleId = full.ModuleId;
        host.ModuleOption = full.ModuleOption;
        host.VirtualMachineControllerId = full.VirtualMachineControllerId;
        host.VirtualMachineControllerOption = full.VirtualMachineControllerOption;
        host.UpdateAssetByModule = full.UpdateAssetByModule;
        if (placements) host.ExternalProgramOrders = full.ExternalProgramOrders;
        return host;
    };
    // Values that differ from a new record's in every one of them, and in those left out.
    std::vector<CHost> stored;
    ASSERT_EQ(m_store.GetHosts(stored), S_OK);
    for (CHost& host : stored) {
        host.BroadcastAddress = host.IPAddress | 0xFF;
        host.MACAddress[5] = 0x42;
        host.DHCPClient = 1;
        host.SyncBroadcastAddress = 1;
        host.PowerCheckMethod = PowerCheckModule;
        host.ModuleId = NewId();
        host.VirtualMachineControllerId = NewId();
        host.VirtualMachineControllerOption = L"vm=" + host.DisplayName;
        host.UpdateAssetByModule = 1;
        host.PowerOnMethod = 1;
        host.PowerStatus = PowerStatusOn;
        host.Comment = L"comment";
    }
    ASSERT_EQ(m_store.UpdateHosts(stored), S_OK);

    std::vector<GUID> ids;
    for (auto it = stored.rbegin(); it != stored.rend(); ++it) ids.push_back(it->HostId);
    for (const bool placements : {false, true}) {
        SCOPED_TRACE(placements);
        const HostParts parts = placements ? check | HostParts::Placements : check;
        std::vector<CHost> full, byIds;
        ASSERT_EQ(m_store.GetHosts(full), S_OK);
        ASSERT_EQ(m_store.GetHostsByIds(ids, byIds), S_OK);
        std::vector<CHost> expected, expectedByIds;
        for (const CHost& host : full) expected.push_back(expectedFor(host, placements));
        for (const CHost& host : byIds) expectedByIds.push_back(expectedFor(host, placements));
        std::vector<CHost> got, gotByIds, sunk;
        ASSERT_EQ(m_store.GetHosts(got, parts), S_OK);
        EXPECT_EQ(got, expected);
        ASSERT_EQ(m_store.GetHostsByIds(ids, gotByIds, parts), S_OK);
        EXPECT_EQ(gotByIds, expectedByIds);
        ASSERT_EQ(m_store.ReadHosts(parts, AppendTo(sunk)), S_OK);
        EXPECT_EQ(sunk, expected);
    }
    EXPECT_NE(expectedFor(stored[0], false), stored[0]) << "the fixture leaves values out";

    // The list's open and enumeration (five hosts and the end), then per host its key's open and one call per value.
    std::vector<CHost> hosts;
    const unsigned long long before = RegistryFaultInjector::TotalCalls();
    ASSERT_EQ(m_store.GetHosts(hosts, check), S_OK);
    EXPECT_EQ(RegistryFaultInjector::TotalCalls() - before, 1u + 6u + 5u * (1u + 14u));

    // Refused where the read filters on values it leaves out, and with the asset part.
    for (const ReadCase& read : Reads()) {
        SCOPED_TRACE(read.name);
        const bool taken = std::string(read.name) == "GetHosts" || std::string(read.name) == "GetHostsByIds";
        std::vector<CHost> some;
        EXPECT_EQ(read.get(m_store, some, check), taken ? S_OK : E_INVALIDARG);
        EXPECT_EQ(some.empty(), !taken);
        some.clear();
        EXPECT_EQ(read.get(m_store, some, check | HostParts::Asset), E_INVALIDARG);
        EXPECT_TRUE(some.empty());
    }

    // Damaged or missing values: those read fail it as they fail the full read; those left out fail only the full read.
    const std::wstring key = RecordPath(L"Hosts", m_owner.HostId);
    struct Damage {
        const char* name;
        std::function<void()> apply;
        std::function<void()> repair;
        HRESULT fullResult;
        HRESULT checkResult;
    };
    const CHost owner = *std::find_if(stored.begin(), stored.end(),
                                      [&](const CHost& host) { return GuidEquals(host.HostId, m_owner.HostId); });
    const Damage damages[] = {
        {"a number read as text", [&] { SetRawText(key, L"PowerCheckMethod", L"2"); },
         [&] { SetRawDword(key, L"PowerCheckMethod", owner.PowerCheckMethod); }, kInvalidData, kInvalidData},
        {"an id read that is no id", [&] { SetRawText(key, L"ModuleId", L"none"); },
         [&] { SetRawText(key, L"ModuleId", GuidToString(owner.ModuleId)); }, kInvalidData, kInvalidData},
        {"a value read missing", [&] { DeleteRawValue(key, L"SyncBroadcastAddress"); },
         [&] { SetRawDword(key, L"SyncBroadcastAddress", owner.SyncBroadcastAddress); }, kNotFound, kNotFound},
        {"a number left out as text", [&] { SetRawText(key, L"GroupFlag", L"1"); },
         [&] { SetRawDword(key, L"GroupFlag", owner.GroupFlag); }, kInvalidData, S_OK},
        {"a value left out missing", [&] { DeleteRawValue(key, L"SubnetMask"); },
         [&] { SetRawDword(key, L"SubnetMask", owner.SubnetMask); }, kNotFound, S_OK},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        damage.apply();
        std::vector<CHost> full, checked;
        EXPECT_EQ(m_store.GetHosts(full), damage.fullResult);
        EXPECT_EQ(m_store.GetHosts(checked, check), damage.checkResult);
        damage.repair();
        full.clear();
        EXPECT_EQ(m_store.GetHosts(full), S_OK);
    }

    // Every registry call failing in turn.
    const unsigned n = SweepFailures(check);
    EXPECT_EQ(n, 1u + 6u + 5u * (1u + 14u) + 1u) << "every call was a failure point";
}

} // namespace
