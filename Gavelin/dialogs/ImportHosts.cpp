#include "ImportHosts.h"

#include "HostSheetRules.h"

#include "base/ScopedSocket.h"
#include "net/NameResolution.h"

#include <algorithm>
#include <utility>

namespace {

constexpr DWORD kLimitedBroadcast = 0xFFFFFFFF;

const ImportNetworkTable kPlatformNetwork = {EnumerateNetworkComputers, ResolveHostAddress};
const ImportNetworkTable* g_network = &kPlatformNetwork;

// The computers of one enumeration appended to the list; a failed enumeration adds none of what it may have read.
void AppendComputers(const wchar_t* container, BOOL ownContext, NetworkComputerList& computers)
{
    NetworkComputerList found;
    if (FAILED(GetImportNetwork().Enumerate(container, found, ownContext))) return;
    computers.insert(computers.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

}  // namespace

const ImportNetworkTable& GetImportNetwork()
{
    return *g_network;
}

void SetImportNetworkForTest(const ImportNetworkTable* table)
{
    g_network = table ? table : &kPlatformNetwork;
}

DWORD ClassSubnetMask(DWORD address)
{
    const DWORD firstOctet = address >> 24;
    if (firstOctet < 128) return 0xFF000000;
    if (firstOctet < 192) return 0xFFFF0000;
    return 0xFFFFFF00;
}

std::wstring ImportedHostName(const std::wstring& remoteName)
{
    std::wstring name = remoteName;
    name.erase(std::remove(name.begin(), name.end(), L'\\'), name.end());
    return name;
}

void CImportHosts::Setup(ImportWizardData data)
{
    m_data = std::move(data);
    m_results.clear();
    // The run starts here, before the worker exists, so that a page that lets the run go before the worker gets to
    // post anything drops every event of it.
    m_run = m_events.BeginRun();
}

void CImportHosts::Cancel()
{
    ScopedLock lock(m_lock);
    m_cancelled = true;
}

bool CImportHosts::IsCancelled() const
{
    ScopedLock lock(m_lock);
    return m_cancelled;
}

bool CImportHosts::ShouldStop() const
{
    // A run the page has let go (it is closing) is not worth finishing either: nobody takes its events.
    return IsCancelled() || m_events.CurrentRun() != m_run;
}

void CImportHosts::Run()
{
    if (m_run == 0) m_run = m_events.BeginRun();
    // The application starts Winsock too; holding it here keeps the lookups working for any owner of the engine.
    WinsockInit winsock;

    m_results.clear();
    m_events.Post(m_run, {ImportProgress::Total, 0});

    NetworkComputerList computers;
    if (m_data.Mode == 0) {
        if (!ShouldStop()) AppendComputers(nullptr, TRUE, computers);
    } else {
        for (const auto& container : m_data.Containers) {
            if (ShouldStop()) break;
            if (container.first.empty()) continue;
            AppendComputers(container.first.c_str(), FALSE, computers);
        }
    }
    m_events.Post(m_run, {ImportProgress::Total, static_cast<DWORD>(computers.size())});

    DWORD processed = 0;
    for (const auto& [remoteName, comment] : computers) {
        if (ShouldStop()) break;
        if (!ImportComputer(ImportedHostName(remoteName), comment)) break;
        m_events.Post(m_run, {ImportProgress::ComputerDone, processed});
        ++processed;
    }
    m_events.Post(m_run, {ImportProgress::Finished, processed});
    if (m_data.DoneEvent) SetEvent(m_data.DoneEvent);
}

bool CImportHosts::ImportComputer(const std::wstring& name, const std::wstring& comment)
{
    CHost host;
    host.HostName = name;
    host.DisplayName = name;
    DWORD address = 0;
    if (GetImportNetwork().Resolve(name.c_str(), &address)) host.IPAddress = address;
    host.BroadcastAddress = kLimitedBroadcast;
    host.SubnetMask = ClassSubnetMask(host.IPAddress);

    // No address-based query without an address: a query of 0.0.0.0 may reach this very machine, whose answer would
    // give the unknown computer our own MAC address.
    BYTE mac[6] = {};
    const bool haveAddress = host.IPAddress != 0;
    const MacLookup lookup =
        FindHostMacUnless(GetMacQueries(), haveAddress, host.IPAddress, name, mac, [this] { return ShouldStop(); });
    // A cancel that came while a query blocked drops the computer too: the page adds nothing of a cancelled import.
    if (lookup == MacLookup::Stopped || ShouldStop()) return false;
    if (lookup == MacLookup::Found) std::copy(mac, mac + 6, host.MACAddress);

    host.Comment = comment;
    host.GroupFlag = m_data.GroupFlag;
    host.FolderId = m_data.FolderId;
    m_results.push_back(std::move(host));
    return true;
}
