/*
 * Checks the pure rules behind the host property sheet: which pages it shows for one host or for
 * several, how a check box sums up a flag over several hosts and what each box state writes back,
 * the list indexes of the power methods, and the order of the MAC queries. The MAC tests run the
 * rules over a table of fake query functions that share one global case record, in which each fake
 * appends its name to a call log.
 */
#include "dialogs/HostSheetRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(HostSheetRules, PagesForOneHostAndForSeveral)
{
    using P = HostPage;
    // One host gets the single-host general page and the external program page. Any count from two
    // up gets the multiple-host general page and no external program page, as the case of 10000
    // shows.
    EXPECT_EQ((std::vector<P>{P::General, P::Option, P::Group, P::ExternalProgram, P::Asset}), HostSheetPages(1));
    EXPECT_EQ((std::vector<P>{P::MultipleGeneral, P::Option, P::Group, P::Asset}), HostSheetPages(2));
    EXPECT_EQ((std::vector<P>{P::MultipleGeneral, P::Option, P::Group, P::Asset}), HostSheetPages(10000));
}

TEST(HostSheetRules, ChecksOfSeveralHostsAndWhatTheyWrite)
{
    const struct {
        size_t with, hosts;
        int check;
    } states[] = {{0, 1, 0}, {1, 1, 1}, {0, 3, 0}, {3, 3, 1}, {1, 3, 2}, {2, 3, 2}, {0, 0, 0}};
    for (const auto& c : states) EXPECT_EQ(c.check, CheckStateOf(c.with, c.hosts)) << c.with << "/" << c.hosts;

    // A box state of 0 or 1 overwrites the stored value. State 2, indeterminate, returns the
    // current value unchanged.
    EXPECT_EQ(0u, ApplyCheckState(0, 1));
    EXPECT_EQ(1u, ApplyCheckState(1, 0));
    EXPECT_EQ(0u, ApplyCheckState(2, 0));  // indeterminate: kept
    EXPECT_EQ(1u, ApplyCheckState(2, 1));

    const DWORD a = 1, b = 2;
    // The bit is set on 1, cleared on 0 and left as it was on 2; the other bits pass through.
    // Clearing the only set bit yields 0.
    EXPECT_EQ(a | b, ApplyGroupCheck(1, b, a));
    EXPECT_EQ(a, ApplyGroupCheck(0, b, a | b));
    EXPECT_EQ(a | b, ApplyGroupCheck(2, b, a | b));
    EXPECT_EQ(a, ApplyGroupCheck(2, b, a));
    EXPECT_EQ(0u, ApplyGroupCheck(0, a, a));
}

TEST(HostSheetRules, ListIndexesOfThePowerMethods)
{
    const struct {
        DWORD method;
        int check, on;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 0}, {3, 3, 0}, {4, 0, 0}, {7, 0, 0}, {0xFFFFFFFF, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.check, PowerCheckMethodIndex(c.method)) << c.method;
        EXPECT_EQ(c.on, PowerOnMethodIndex(c.method)) << c.method;
    }
}

namespace {

// The outcome each query gives, and the calls it received.
struct FakeQueries {
    bool arp = false;
    bool nodeStatus = false;
    bool adapter = false;
    // The booleans say whether each query succeeds. vista defaults to true, so a case must clear
    // it to allow the adapter query.
    bool vista = true;
    std::string calls;
};
// The fakes are plain function pointers in a table, so they reach the current case only through
// this global. Each test sets it per case and clears it at the end.
FakeQueries* g_fake = nullptr;
// Each query fills a distinct MAC, so the bytes in the result show which query supplied it.
const BYTE kArpMac[6] = {1, 1, 1, 1, 1, 1};
const BYTE kNodeMac[6] = {2, 2, 2, 2, 2, 2};
const BYTE kAdapterMac[6] = {3, 3, 3, 3, 3, 3};

BOOL FakeArp(DWORD, BYTE mac[6])
{
    g_fake->calls += "arp ";
    // The fake copies only on success, so a failed query leaves the caller's buffer untouched.
    if (g_fake->arp) memcpy(mac, kArpMac, 6);
    return g_fake->arp;
}
HRESULT FakeNodeStatus(DWORD, BYTE mac[6])
{
    g_fake->calls += "node ";
    if (g_fake->nodeStatus) memcpy(mac, kNodeMac, 6);
    return g_fake->nodeStatus ? S_OK : E_FAIL;
}
BOOL FakeAdapter(const wchar_t*, BYTE mac[6])
{
    g_fake->calls += "adapter ";
    if (g_fake->adapter) memcpy(mac, kAdapterMac, 6);
    return g_fake->adapter;
}
BOOL FakeVista()
{
    return g_fake->vista;
}
const MacQueryTable kFakeTable = {FakeArp, FakeNodeStatus, FakeAdapter, FakeVista};

}  // namespace

TEST(HostSheetRules, MacQueriesInTheirOrder)
{
    // The expected call strings fix the order: ARP, then node status, then the adapter by host
    // name. The adapter is tried only before Windows 6 and only with a non-empty name. Without an
    // address, only the adapter is tried.
    const struct {
        const char* name;
        FakeQueries fake;
        bool address;
        const wchar_t* hostName;
        const char* calls;
        const BYTE* found;  // null: not found
    } cases[] = {
        {"ARP answers", {true, true, true, false}, true, L"pc", "arp ", kArpMac},
        {"node status after ARP", {false, true, true, false}, true, L"pc", "arp node ", kNodeMac},
        {"adapter before Windows 6", {false, false, true, false}, true, L"pc", "arp node adapter ", kAdapterMac},
        {"no adapter from Windows 6 on", {false, false, true, true}, true, L"pc", "arp node ", nullptr},
        {"no adapter without a host name", {false, false, true, false}, true, L"", "arp node ", nullptr},
        {"no address: only the adapter", {true, true, true, false}, false, L"pc", "adapter ", kAdapterMac},
        {"no address from Windows 6 on: nothing", {true, true, true, true}, false, L"pc", "", nullptr},
    };
    for (const auto& c : cases) {
        FakeQueries fake = c.fake;
        g_fake = &fake;
        // The 9s mark an unwritten buffer: on a miss mac[0] must still be 9, which proves no
        // failed query wrote into it.
        BYTE mac[6] = {9, 9, 9, 9, 9, 9};
        const bool found = FindHostMac(kFakeTable, c.address, 0x7F000005, c.hostName, mac);
        EXPECT_EQ(c.found != nullptr, found) << c.name;
        EXPECT_EQ(c.calls, fake.calls) << c.name;
        if (c.found) {
            EXPECT_EQ(0, memcmp(c.found, mac, 6)) << c.name;
        } else {
            EXPECT_EQ(9, mac[0]) << c.name;
        }
    }
    g_fake = nullptr;
}

TEST(HostSheetRules, StoppedLookupQueriesNoFurther)
{
    // stopAt: the look at which stop first answers true (1: before ARP); 0: never.
    const struct {
        const char* name;
        FakeQueries fake;
        bool address;
        int stopAt;
        const char* calls;
        MacLookup result;
    } cases[] = {
        {"stopped before ARP", {true, true, true, false}, true, 1, "", MacLookup::Stopped},
        {"stopped before the node status", {false, true, true, false}, true, 2, "arp ", MacLookup::Stopped},
        {"stopped before the adapter", {false, false, true, false}, true, 3, "arp node ", MacLookup::Stopped},
        {"no address: stopped before the adapter", {false, false, true, false}, false, 1, "", MacLookup::Stopped},
        {"from Windows 6 on no third look", {false, false, true, true}, true, 3, "arp node ", MacLookup::NotFound},
        {"never stopped", {false, false, true, false}, true, 0, "arp node adapter ", MacLookup::Found},
    };
    for (const auto& c : cases) {
        FakeQueries fake = c.fake;
        g_fake = &fake;
        int looks = 0;
        BYTE mac[6] = {};
        // The callback is asked before each query and counts its looks. If it answers true at look
        // stopAt, the result is Stopped and no later query runs. From Windows 6 on, the third look
        // never comes, so a stopAt of 3 gives NotFound.
        const MacLookup result = FindHostMacUnless(kFakeTable, c.address, 0x7F000005, L"pc", mac,
                                                   [&] { return ++looks == c.stopAt; });
        EXPECT_EQ(static_cast<int>(c.result), static_cast<int>(result)) << c.name;
        EXPECT_EQ(c.calls, fake.calls) << c.name;
    }
    g_fake = nullptr;
}
