/*
 * Holds the host property sheet's rules that need no window: which pages a sheet for one or
 * several hosts gets, how a host's MAC address is looked up, how per-host flags become tri-state
 * checks and back, and which list index a power method shows. Every MAC lookup goes through the
 * table g_queries points at, which is the platform's until a test swaps it in.
 */
#include "HostSheetRules.h"

#include "base/SystemInfo.h"
#include "net/ArpLookup.h"
#include "net/NetbiosAdapterStatus.h"
#include "net/NodeStatusQuery.h"


namespace {

const MacQueryTable kPlatformQueries = {QueryArpMac, QueryNodeStatusMac, QueryNetbiosAdapterMac, IsVistaOrLater};
// Starts at the platform table; SetMacQueriesForTest is its only writer, and null restores the
// platform table.
const MacQueryTable* g_queries = &kPlatformQueries;

}  // namespace

std::vector<HostPage> HostSheetPages(size_t hostCount)
{
    std::vector<HostPage> pages;
    pages.push_back(hostCount == 1 ? HostPage::General : HostPage::MultipleGeneral);
    pages.push_back(HostPage::Option);
    pages.push_back(HostPage::Group);
    if (hostCount == 1) pages.push_back(HostPage::ExternalProgram);
    pages.push_back(HostPage::Asset);
    return pages;
}

const MacQueryTable& GetMacQueries()
{
    return *g_queries;
}

void SetMacQueriesForTest(const MacQueryTable* table)
{
    g_queries = table ? table : &kPlatformQueries;
}

bool FindHostMac(const MacQueryTable& queries, bool haveAddress, DWORD address, const std::wstring& hostName,
                 BYTE mac[6])
{
    // A stop callback that never answers true means the lookup cannot end as Stopped, so only
    // Found maps to true.
    return FindHostMacUnless(queries, haveAddress, address, hostName, mac, [] { return false; }) == MacLookup::Found;
}

MacLookup FindHostMacUnless(const MacQueryTable& queries, bool haveAddress, DWORD address,
                            const std::wstring& hostName, BYTE mac[6], const std::function<bool()>& stop)
{
    if (haveAddress) {
        if (stop()) return MacLookup::Stopped;
        if (queries.Arp(address, mac)) return MacLookup::Found;
        if (stop()) return MacLookup::Stopped;
        if (SUCCEEDED(queries.NodeStatus(address, mac))) return MacLookup::Found;
    }
    // Also reached when both address queries failed; the NetBIOS call is skipped without a name or
    // on Windows 6 or later.
    if (hostName.empty() || queries.IsVistaOrLater()) return MacLookup::NotFound;
    if (stop()) return MacLookup::Stopped;
    return queries.NetbiosAdapter(hostName.c_str(), mac) ? MacLookup::Found : MacLookup::NotFound;
}

int CheckStateOf(size_t withFlag, size_t hosts)
{
    if (withFlag == 0) return 0;
    // With 3 hosts: 0 flagged gives 0, 3 gives 1, 1 gives 2; zero hosts always give 0.
    return withFlag == hosts ? 1 : 2;
}

DWORD ApplyCheckState(int check, DWORD current)
{
    if (check == 2) return current;
    // Any other nonzero check counts as checked and writes 1.
    return check ? 1 : 0;
}

DWORD ApplyGroupCheck(int check, DWORD bit, DWORD groupFlag)
{
    if (check == 2) return groupFlag;
    // With bit 0x4 and groupFlag 0x5: check 1 gives 0x5, check 0 gives 0x1, check 2 keeps 0x5.
    return check ? groupFlag | bit : groupFlag & ~bit;
}

int PowerCheckMethodIndex(DWORD method)
{
    return method <= 3 ? static_cast<int>(method) : 0;
}

int PowerOnMethodIndex(DWORD method)
{
    return method == 1 ? 1 : 0;
}
