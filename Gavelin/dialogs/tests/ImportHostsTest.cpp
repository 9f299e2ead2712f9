// The import engine on a worker of the test's own, over a fake network neighbourhood and fake MAC queries: the hosts
// it builds, the progress it reports, and how a cancel stops it.
#include "dialogs/ImportHosts.h"

#include "dialogs/HostSheetRules.h"

#include "base/ScopedHandle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <thread>

TEST(ImportHosts, ClassMaskFromTheFirstOctet)
{
    const struct {
        DWORD address, mask;
    } cases[] = {
        {0xAC100509, 0xFFFF0000},  // 172.16.5.9
        {0x0A010203, 0xFF000000},  // 10.1.2.3
        {0xC0A80007, 0xFFFFFF00},  // 192.168.0.7
        {0xE0000001, 0xFFFFFF00},  // 224.0.0.1
        {0x00000000, 0xFF000000},  // unresolved
        {0x7FFFFFFF, 0xFF000000},  // 127.255.255.255
        {0x80000000, 0xFFFF0000},  // 128.0.0.0
        {0xBFFFFFFF, 0xFFFF0000},  // 191.255.255.255
        {0xC0000000, 0xFFFFFF00},  // 192.0.0.0
        {0xFFFFFFFF, 0xFFFFFF00},
    };
    for (const auto& c : cases) EXPECT_EQ(c.mask, ClassSubnetMask(c.address)) << std::hex << c.address;
}

// Every backslash is removed, not only the leading pair, so "\\a\b\" becomes "ab" and "\\" alone
// becomes empty. Non-ASCII characters pass through unchanged.
TEST(ImportHosts, HostNameIsTheRemoteNameWithoutBackslashes)
{
    const struct {
        const wchar_t *remote, *name;
    } cases[] = {
        {L"\\\\PC01", L"PC01"},
        {L"PC01", L"PC01"},
        {L"\\\\a\\b\\", L"ab"},
        {L"\\\\", L""},
        {L"\\\\パソコン", L"パソコン"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.name, ImportedHostName(c.remote)) << c.remote;
}

namespace {

// The MACs differ only in their last byte, which names the query that answered: 01 ARP, 02 node
// status, 03 adapter.
const BYTE kArpMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x01};
const BYTE kNodeMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x02};
const BYTE kAdapterMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x03};
// An arbitrary folder id. The tests check that it is copied into each imported host.
const GUID kFolder = {0x1a2b3c4d, 0x5e6f, 0x4a1b, {0x8c, 0x9d, 0x0e, 0x1f, 0x2a, 0x3b, 0x4c, 0x5d}};

// The network as the fake tables answer it, and what they were asked, in order.
struct FakeNetwork {
    std::map<std::wstring, NetworkComputerList> containers;  // "" for the computers around this one
    std::map<std::wstring, HRESULT> failures;                // containers whose enumeration fails
    std::map<std::wstring, DWORD> addresses;                 // names that resolve
    std::map<DWORD, const BYTE*> arp, nodeStatus;            // addresses that answer each query
    std::map<std::wstring, const BYTE*> adapter;             // names that answer the adapter call
    bool vista = true;
    DWORD blockNodeStatusOf = 0;                             // its node status waits for release
    // Both events are manual-reset, so they stay set once signalled. entered tells the test the
    // worker has reached the blocking query, and release lets that query return.
    ScopedHandle entered{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    ScopedHandle release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::wstring calls;
};
// Pointed at the fixture's network in SetUp and cleared in TearDown, after any worker has been
// joined.
FakeNetwork* g_net = nullptr;

HRESULT FakeEnumerate(const wchar_t* container, NetworkComputerList& computers, BOOL ownContext)
{
    // With ownContext the container name is ignored and the "" entry answers. So in mode 0 the
    // chosen container never shows up in the calls; the log reads "enum()".
    const std::wstring key = ownContext ? L"" : container;
    g_net->calls += L"enum(" + key + L") ";
    const auto failure = g_net->failures.find(key);
    if (failure != g_net->failures.end()) {
        // A failing enumeration still hands back a partial list. The tests check that the engine
        // drops it, since HALF never appears among the hosts.
        computers = {{L"\\\\HALF", L"read before the failure"}};
        return failure->second;
    }
    // operator[] inserts an empty list for an unknown name, so an unlisted container enumerates as
    // empty rather than failing.
    computers = g_net->containers[key];
    return S_OK;
}
BOOL FakeResolve(const wchar_t* name, DWORD* address)
{
    g_net->calls += std::wstring(L"resolve(") + name + L") ";
    const auto found = g_net->addresses.find(name);
    if (found == g_net->addresses.end()) return FALSE;
    *address = found->second;
    return TRUE;
}
BOOL FakeArp(DWORD address, BYTE mac[6])
{
    g_net->calls += L"arp ";
    const auto found = g_net->arp.find(address);
    if (found == g_net->arp.end()) return FALSE;
    memcpy(mac, found->second, 6);
    return TRUE;
}
HRESULT FakeNodeStatus(DWORD address, BYTE mac[6])
{
    g_net->calls += L"node ";
    // Stands in for a silent host. The fake tells the test it has entered, then waits for release.
    // The ten-second limit keeps a broken test from hanging for good.
    if (address == g_net->blockNodeStatusOf) {
        SetEvent(g_net->entered.Get());
        WaitForSingleObject(g_net->release.Get(), 10000);
    }
    const auto found = g_net->nodeStatus.find(address);
    // An address with no entry answers with the time-out error a silent host gives.
    if (found == g_net->nodeStatus.end()) return HRESULT_FROM_WIN32(WSAETIMEDOUT);
    memcpy(mac, found->second, 6);
    return S_OK;
}
BOOL FakeAdapter(const wchar_t* name, BYTE mac[6])
{
    g_net->calls += L"adapter ";
    const auto found = g_net->adapter.find(name);
    if (found == g_net->adapter.end()) return FALSE;
    memcpy(mac, found->second, 6);
    return TRUE;
}
BOOL FakeVista()
{
    return g_net->vista;
}
const ImportNetworkTable kFakeNetwork = {FakeEnumerate, FakeResolve};
const MacQueryTable kFakeQueries = {FakeArp, FakeNodeStatus, FakeAdapter, FakeVista};

// The events as one line: T total, D computer done, F finished.
std::string Trace(const std::vector<ImportProgress>& events)
{
    std::string trace;
    for (const auto& e : events) {
        // Any kind other than Total and ComputerDone prints as F.
        const char kind = e.What == ImportProgress::Total ? 'T' : e.What == ImportProgress::ComputerDone ? 'D' : 'F';
        trace += kind + std::to_string(e.Value) + " ";
    }
    return trace;
}

// The host the engine must build: the record's defaults with the import's own fields.
CHost Expected(const wchar_t* name, DWORD address, DWORD mask, const BYTE* mac, const wchar_t* comment,
               DWORD groupFlag = 0, GUID folder = GUID_NULL)
{
    CHost host;
    host.HostName = name;
    host.DisplayName = name;
    host.IPAddress = address;
    // The broadcast address is all ones and the display name repeats the host name, so the engine
    // is expected to set them the same way.
    host.BroadcastAddress = 0xFFFFFFFF;
    host.SubnetMask = mask;
    if (mac) memcpy(host.MACAddress, mac, 6);
    host.Comment = comment;
    host.GroupFlag = groupFlag;
    host.FolderId = folder;
    return host;
}

std::string Describe(const CHost& h)
{
    // Used only to build failure messages. The host name is the only field of unbounded length
    // that goes in.
    char text[200];
    sprintf_s(text, "%ls/%ls %08lX %08lX %08lX %02X-%02X-%02X-%02X-%02X-%02X g%lX ", h.HostName.c_str(),
              h.DisplayName.c_str(), h.IPAddress, h.BroadcastAddress, h.SubnetMask, h.MACAddress[0], h.MACAddress[1],
              h.MACAddress[2], h.MACAddress[3], h.MACAddress[4], h.MACAddress[5], h.GroupFlag);
    return text;
}

class ImportHostsRun : public testing::Test {
protected:
    // The fakes must be installed before any Run, because the engine reads the test tables in
    // place of the real network.
    void SetUp() override
    {
        g_net = &m_net;
        SetImportNetworkForTest(&kFakeNetwork);
        SetMacQueriesForTest(&kFakeQueries);
    }
    void TearDown() override
    {
        // A test that fails before finishing its blocked run leaves the worker waiting on release.
        // Ending the run first keeps a joinable std::thread from being destroyed, which would
        // terminate the process. It also keeps the worker from using g_net after it is cleared.
        if (m_worker.joinable()) FinishBlockedRun();
        SetImportNetworkForTest(nullptr);
        SetMacQueriesForTest(nullptr);
        g_net = nullptr;
    }

    void ExpectHosts(const std::vector<CHost>& expected)
    {
        const auto& results = m_engine.Results();
        // ASSERT, not EXPECT, so the loop never indexes past the results.
        ASSERT_EQ(expected.size(), results.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_TRUE(expected[i] == results[i]) << i << ": " << Describe(expected[i]) << "!= " << Describe(results[i]);
            EXPECT_EQ(expected[i].Comment, results[i].Comment) << i;
            EXPECT_TRUE(IsEqualGUID(expected[i].FolderId, results[i].FolderId)) << i;
        }
    }

    // Three computers on a worker of the fixture's; the second one's node-status query blocks. True once it blocks.
    bool StartBlockedRun()
    {
        // SILENT sits in the middle, so one computer is finished before the block and one is still
        // to come after it.
        m_net.containers[L""] = {{L"\\\\PC01", L""}, {L"\\\\SILENT", L""}, {L"\\\\PC03", L""}};
        m_net.addresses = {{L"PC01", 0xC0A80001}, {L"SILENT", 0xC0A80002}, {L"PC03", 0xC0A80003}};
        m_net.blockNodeStatusOf = 0xC0A80002;
        ImportWizardData data;
        data.DoneEvent = m_done.Get();
        m_engine.Setup(std::move(data));
        m_worker = std::thread([this] { m_engine.Run(); });
        // Returns false if the worker fails to reach the query within ten seconds, so the caller's
        // ASSERT fails instead of waiting forever.
        return WaitForSingleObject(m_net.entered.Get(), 10000) == WAIT_OBJECT_0;
    }
    // Releases the blocked query and waits for the worker's end, which sets the done event.
    void FinishBlockedRun()
    {
        // Release must come first: while its query blocks, the worker can never set the done
        // event.
        SetEvent(m_net.release.Get());
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_done.Get(), 10000));
        m_worker.join();
    }

    FakeNetwork m_net;
    CImportHosts m_engine;
    ScopedHandle m_done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::thread m_worker;
};

}  // namespace

TEST_F(ImportHostsRun, BuildsOneHostPerComputerAroundThisOne)
{
    m_net.containers[L""] = {
        {L"\\\\PC01", L"受付"}, {L"\\\\PC02", L""}, {L"\\\\PC03", L"lab"}, {L"\\\\GONE", L"off the net"}};
    m_net.addresses = {{L"PC01", 0xAC100509}, {L"PC02", 0x0A010203}, {L"PC03", 0xC0A80007}};
    // PC01 answers ARP, so its node status is never asked. PC02 answers only node status, and PC03
    // answers nothing. GONE does not resolve, so no query of any kind runs for it.
    m_net.arp[0xAC100509] = kArpMac;
    m_net.nodeStatus[0x0A010203] = kNodeMac;
    ScopedHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));

    ImportWizardData data;
    data.DoneEvent = done.Get();
    data.Mode = 0;
    // The group flag and folder in the wizard data are copied into every imported host.
    data.GroupFlag = 0x5;
    data.FolderId = kFolder;
    // Mode 0 lists the computers around this one, so the chosen container is never enumerated.
    data.Containers = {{L"IGNORED", L""}};
    m_engine.Setup(std::move(data));
    std::thread worker([this] { m_engine.Run(); });
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done.Get(), 10000));
    worker.join();

    // Four computers give a total of 4, one done event per index, and a finish with 4, unresolved
    // GONE included.
    EXPECT_EQ("T0 T4 D0 D1 D2 D3 F4 ", Trace(m_engine.Events().Take()));
    ExpectHosts({
        Expected(L"PC01", 0xAC100509, 0xFFFF0000, kArpMac, L"受付", 0x5, kFolder),
        Expected(L"PC02", 0x0A010203, 0xFF000000, kNodeMac, L"", 0x5, kFolder),
        Expected(L"PC03", 0xC0A80007, 0xFFFFFF00, nullptr, L"lab", 0x5, kFolder),
        // An unresolved name is imported with no address, a class A mask and no MAC, and no query of 0.0.0.0.
        Expected(L"GONE", 0, 0xFF000000, nullptr, L"off the net", 0x5, kFolder),
    });
    EXPECT_EQ(L"enum() resolve(PC01) arp resolve(PC02) arp node resolve(PC03) arp node resolve(GONE) ", m_net.calls);
    EXPECT_FALSE(m_engine.IsCancelled());
}

TEST_F(ImportHostsRun, ChosenContainersInTurnSkippingEmptyNamesAndFailures)
{
    m_net.containers[L"WORKGROUP"] = {{L"\\\\W1", L""}, {L"\\\\W2", L""}};
    m_net.containers[L"CORP"] = {{L"\\\\C1", L"corp"}};
    m_net.containers[L""] = {{L"\\\\NOT-ASKED", L""}};
    m_net.failures[L"BROKEN"] = HRESULT_FROM_WIN32(ERROR_BAD_NETPATH);
    m_net.addresses = {{L"W1", 0xC0A80101}, {L"W2", 0xC0A80102}, {L"C1", 0x0A000001}};

    ImportWizardData data;
    data.Mode = 1;
    // Mode 1 enumerates the chosen containers in order. The empty name is skipped without a call,
    // the failed BROKEN adds nothing, and the "" neighbourhood is never asked.
    data.Containers = {{L"WORKGROUP", L""}, {L"", L""}, {L"BROKEN", L""}, {L"CORP", L""}};
    m_engine.Setup(std::move(data));
    m_engine.Run();

    EXPECT_EQ("T0 T3 D0 D1 D2 F3 ", Trace(m_engine.Events().Take()));
    ExpectHosts({
        Expected(L"W1", 0xC0A80101, 0xFFFFFF00, nullptr, L""),
        Expected(L"W2", 0xC0A80102, 0xFFFFFF00, nullptr, L""),
        Expected(L"C1", 0x0A000001, 0xFF000000, nullptr, L"corp"),
    });
    // find returns 0 only when the log starts with this text. That proves every enumeration runs,
    // in order, before the first name is resolved.
    EXPECT_EQ(0u, m_net.calls.find(L"enum(WORKGROUP) enum(BROKEN) enum(CORP) resolve(W1)")) << m_net.calls;
}

TEST_F(ImportHostsRun, NoChosenContainerImportsNothing)
{
    // Mode 1 with no containers still reports both totals (0, 0) and a finish with 0, yet makes no
    // network call.
    ImportWizardData data;
    data.Mode = 1;
    m_engine.Setup(std::move(data));
    m_engine.Run();
    EXPECT_EQ("T0 T0 F0 ", Trace(m_engine.Events().Take()));
    EXPECT_TRUE(m_engine.Results().empty());
    EXPECT_EQ(L"", m_net.calls);
}

TEST_F(ImportHostsRun, AdapterQueryOnlyBeforeWindows6)
{
    const struct {
        const char* name;
        bool vista;
        bool resolves;
        const wchar_t* calls;
        const BYTE* mac;
    } cases[] = {
        {"before 6: the adapter answers", false, true, L"resolve(OLD) arp node adapter ", kAdapterMac},
        {"from 6 on: no adapter call", true, true, L"resolve(OLD) arp node ", nullptr},
        {"before 6, unresolved: the adapter by name", false, false, L"resolve(OLD) adapter ", kAdapterMac},
        {"from 6 on, unresolved: nothing", true, false, L"resolve(OLD) ", nullptr},
    };
    // vista false stands for a system before Windows 6. An unresolved name skips ARP and node
    // status, reaches the adapter by name only before 6, and gets the class A mask of address 0.
    for (const auto& c : cases) {
        m_net.calls.clear();
        m_net.vista = c.vista;
        m_net.containers[L""] = {{L"\\\\OLD", L""}};
        m_net.addresses.clear();
        if (c.resolves) m_net.addresses[L"OLD"] = 0xC0A80005;
        m_net.adapter[L"OLD"] = kAdapterMac;
        // One engine serves all cases. Each Setup and Run must start from empty results, since
        // every case expects exactly one host.
        m_engine.Setup({});
        m_engine.Run();
        // The log is cut at the first resolve, so the enumeration call does not enter the
        // comparison.
        EXPECT_EQ(c.calls, m_net.calls.substr(m_net.calls.find(L"resolve"))) << c.name;
        ASSERT_EQ(1u, m_engine.Results().size()) << c.name;
        const CHost& host = m_engine.Results()[0];
        EXPECT_EQ(0, memcmp(c.mac ? c.mac : std::vector<BYTE>(6).data(), host.MACAddress, 6)) << c.name;
        EXPECT_EQ(c.resolves ? 0xFFFFFF00 : 0xFF000000, host.SubnetMask) << c.name;
    }
}

TEST_F(ImportHostsRun, CancelBeforeTheRunImportsNothing)
{
    m_net.containers[L""] = {{L"\\\\PC01", L""}};
    m_net.containers[L"WORKGROUP"] = {{L"\\\\PC01", L""}};
    for (DWORD mode : {0u, 1u}) {
        m_net.calls.clear();
        ScopedHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        CImportHosts engine;
        // A cancel made before Setup still holds through Run, in both modes. There are no network
        // calls and only the empty T0 T0 F0 events, and the done event is already set when Run
        // returns, as the zero-timeout wait shows.
        engine.Cancel();
        ImportWizardData data;
        data.Mode = mode;
        data.Containers = {{L"WORKGROUP", L""}};
        data.DoneEvent = done.Get();
        engine.Setup(std::move(data));
        engine.Run();
        EXPECT_EQ("T0 T0 F0 ", Trace(engine.Events().Take())) << mode;
        EXPECT_TRUE(engine.Results().empty()) << mode;
        EXPECT_EQ(L"", m_net.calls) << mode;
        EXPECT_TRUE(engine.IsCancelled());
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done.Get(), 0)) << mode;
    }
}

// A cancel while a node-status query blocks (a silent host: five seconds on the real network) drops that computer and
// processes no later one; the engine stops at its next look at the flag, when the query returns.
TEST_F(ImportHostsRun, CancelDuringABlockedLookupDropsTheComputerAndStops)
{
    // PC01 answers ARP, so it is built before the block. SILENT misses ARP and blocks in node
    // status.
    m_net.arp[0xC0A80001] = kArpMac;
    m_net.nodeStatus[0xC0A80002] = kNodeMac;  // even an answer after the cancel does not keep it
    // With vista false the adapter query would be allowed. Its absence from the log shows that the
    // cancel, not the Windows version, stopped the lookup.
    m_net.vista = false;
    ASSERT_TRUE(StartBlockedRun());
    m_engine.Cancel();
    EXPECT_TRUE(m_engine.IsCancelled());
    FinishBlockedRun();

    // Only PC01 is reported done. The finish carries 1, the number built, against the total of 3.
    EXPECT_EQ("T0 T3 D0 F1 ", Trace(m_engine.Events().Take()));
    ExpectHosts({Expected(L"PC01", 0xC0A80001, 0xFFFFFF00, kArpMac, L"")});
    EXPECT_EQ(std::wstring::npos, m_net.calls.find(L"PC03")) << m_net.calls;
    EXPECT_EQ(std::wstring::npos, m_net.calls.find(L"adapter")) << m_net.calls;
}

// A page that lets its run go while the worker still runs (it is closing) gets no further event, and the worker stops
// as it would on a cancel.
TEST_F(ImportHostsRun, RunLetGoDropsLaterEventsAndStops)
{
    ASSERT_TRUE(StartBlockedRun());
    // Take drains the events so far: PC01 finished before the block.
    EXPECT_EQ("T0 T3 D0 ", Trace(m_engine.Events().Take()));
    // Once the run is let go, later events are dropped, so Take returns nothing. The worker skips
    // PC03, yet the engine does not count this as cancelled.
    m_engine.Events().EndRun();
    FinishBlockedRun();

    EXPECT_EQ("", Trace(m_engine.Events().Take()));
    EXPECT_EQ(std::wstring::npos, m_net.calls.find(L"PC03")) << m_net.calls;
    EXPECT_FALSE(m_engine.IsCancelled());
}

// The notices reach a window under the run's serial number, one per burst, and the events come through Take.
TEST_F(ImportHostsRun, NoticesReachTheBoundWindow)
{
    // HWND_MESSAGE makes a message-only window that is never shown but still has a queue for
    // posted notices.
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    // No name resolves here, so both computers are imported without any MAC query.
    m_net.containers[L""] = {{L"\\\\PC01", L""}, {L"\\\\PC02", L""}};
    m_engine.Events().Bind(window, WM_IMPORT_PROGRESS);
    m_engine.Setup({});
    std::thread worker([this] { m_engine.Run(); });
    worker.join();

    MSG notice;
    // The worker has ended before the queue is read, and exactly one notice is found for all five
    // events. wParam carries the run's serial number.
    ASSERT_TRUE(PeekMessageW(&notice, window, WM_IMPORT_PROGRESS, WM_IMPORT_PROGRESS, PM_REMOVE));
    EXPECT_EQ(m_engine.Events().CurrentRun(), notice.wParam);
    EXPECT_FALSE(PeekMessageW(&notice, window, WM_IMPORT_PROGRESS, WM_IMPORT_PROGRESS, PM_REMOVE));
    EXPECT_EQ("T0 T2 D0 D1 F2 ", Trace(m_engine.Events().Take()));
    DestroyWindow(window);
}
