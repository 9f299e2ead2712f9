// The host list's remote commands (message, run program, refresh host information, update asset information) and the
// external programs of its row menu.
#include "GavelinView.h"

#include "ActionDlg.h"
#include "RemoteCommandRules.h"
#include "res/Resource.h"

#include "dialogs/CreateProcessDlg.h"
#include "dialogs/ErrorMessageBox.h"
#include "dialogs/SendMessageDlg.h"

#include "ui/GuiApp.h"

#include "engine/ActionManager.h"
#include "plugin/PluginManagerSet.h"
#include "store/GavelinDB.h"
#include "model/ResultCodes.h"

#include "base/CommandLine.h"
#include "base/GavelinParams.h"
#include "base/Guid.h"
#include "base/ResourceString.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <utility>

namespace {

constexpr UINT kLaunchFailedMessage = 13013;
constexpr UINT kHostUpdateFailedMessage = 13034;
constexpr UINT kAssetUpdateFailedMessage = 13041;
// How often a running refresh of host information is looked at until it has ended.
constexpr DWORD kHostInfoPollMs = 20;

// The controller's value of a name in the host's controller options; null without a loaded controller.
VmcValueLookup ControllerValueLookup(CPluginManagerSet& plugins, const CHost& host)
{
    if (IsNullGuid(host.VirtualMachineControllerId)) return {};
    const CVirtualMachineController* controller = plugins.ControllerManager.Lookup(host.VirtualMachineControllerId);
    if (!controller || !controller->GetOptionValue) return {};
    VMCGetOptionValueProc getValue = controller->GetOptionValue;
    std::wstring options = host.VirtualMachineControllerOption;
    return [getValue, options](const std::wstring& name) {
        // Its result is not looked at: a failing call leaves the zero-filled buffer, an empty value.
        wchar_t buffer[512] = {};
        getValue(options.c_str(), name.c_str(), buffer, 512, 0);
        // A controller that fills the whole buffer leaves no terminator of its own.
        buffer[511] = L'\0';
        return std::wstring(buffer);
    };
}

// What UpdateHostStatus wrote of each host: its addresses and its power status.
std::vector<HostCheckResult> StatusWrittenOf(const std::vector<CHost>& hosts)
{
    std::vector<HostCheckResult> written;
    written.reserve(hosts.size());
    for (const CHost& host : hosts) {
        HostCheckResult status;
        status.HostId = host.HostId;
        status.WritesPowerStatus = status.WritesIPAddress = status.WritesBroadcastAddress = true;
        status.PowerStatus = host.PowerStatus;
        status.IPAddress = host.IPAddress;
        status.BroadcastAddress = host.BroadcastAddress;
        written.push_back(std::move(status));
    }
    return written;
}

std::wstring CurrentUserName()
{
    wchar_t buffer[257] = {};
    DWORD size = 256;
    return GetUserNameW(buffer, &size) ? std::wstring(buffer) : std::wstring();
}

std::wstring CurrentLocalTime(UINT formatId)
{
    time_t now = time(nullptr);
    struct tm local = {};
    if (localtime_s(&local, &now) != 0) return std::wstring();
    wchar_t buffer[128] = {};
    size_t length = wcsftime(buffer, 128, LoadResourceString(formatId).c_str(), &local);
    return std::wstring(buffer, length);
}

}  // namespace

HRESULT CGavelinView::ReadSelectedHosts(std::vector<CHost>& hosts, HostParts parts)
{
    HostRowMap rows;
    GetSelectedItems(rows);
    std::vector<GUID> ids;
    GetItemHostIds(rows, ids);
    CGavelinDB* store = m_site.GetStore();
    HRESULT hr = store ? store->GetHostsByIds(ids, hosts, parts) : E_DATABASE_NOT_AVAILABLE;
    if (FAILED(hr)) ReportReadFailure(hr);
    return hr;
}

void CGavelinView::ShowContextMenu(HMENU popup)
{
    // A single host's programs are offered; only then is a host read for them.
    std::vector<CHost> hosts;
    const CHost* single = nullptr;
    if (List().GetSelectedCount() == 1 && SUCCEEDED(ReadSelectedHosts(hosts, HostParts::Key | HostParts::Placements)) &&
        hosts.size() == 1) {
        single = &hosts[0];
    }
    PrepareHostContextMenu(popup, single);
}

HostRowMap CGavelinView::RowsOfHosts(const std::vector<CHost>& hosts) const
{
    std::set<GUID, GuidLess> wanted;
    for (const CHost& host : hosts) wanted.insert(host.HostId);
    HostRowMap rows;
    for (int row = 0, count = List().GetRowCount(); row < count; ++row) {
        const Row* data = RowData(row);
        if (data && wanted.count(data->HostId)) rows[data->HostId] = row;
    }
    return rows;
}

void CGavelinView::OnSendMessage(UINT)
{
    CSendMessageDlg dialog;
    if (dialog.DoModal() != IDOK) return;
    std::vector<CHost> hosts;
    if (FAILED(ReadSelectedHosts(hosts, HostParts::Key))) return;
    const std::wstring caption = BuildMessageCaption(LoadResourceString(IDS_MESSAGE_CAPTION), CurrentUserName(),
                                                     CurrentLocalTime(IDS_MESSAGE_TIME_FORMAT));
    CGavelinParams params;
    if (!params.AddParam(L"MESSAGE", dialog.m_message.c_str()) || !params.AddParam(L"CAPTION", caption.c_str())) {
        return;
    }
    RunModal(ActionTypeSendMessage, hosts, params.Render().c_str());
}

void CGavelinView::OnRunProgram(UINT)
{
    CCreateProcessDlg dialog(m_site.GetConfig(), m_hWnd);
    if (dialog.DoModal() != IDOK) return;
    std::vector<CHost> hosts;
    if (FAILED(ReadSelectedHosts(hosts, HostParts::Key))) return;
    CGavelinParams params;
    if (!params.AddParam(L"CMDLINE", dialog.GetResultText().c_str())) return;
    RunModal(ActionTypeCreateProcess, hosts, params.Render().c_str());
}

void CGavelinView::OnExternalProgram(UINT id)
{
    std::vector<CHost> hosts;
    if (FAILED(ReadSelectedHosts(hosts, HostParts::Key | HostParts::Placements)) || hosts.size() != 1) return;
    const CHost& host = hosts[0];
    const size_t index = id - ID_EXTERNAL_PROGRAM_FIRST;
    if (index >= host.ExternalProgramOrders.size()) return;
    const CExternalProgramOrder& program = host.ExternalProgramOrders[index];

    const VmcValueLookup vmcValue = ControllerValueLookup(m_site.GetPlugins(), host);
    std::wstring commandLine, folder;
    HRESULT hr = ExpandHostTokens(program.ProgramPath, host, vmcValue, commandLine);
    if (SUCCEEDED(hr)) hr = ExpandHostTokens(program.WorkingDirectory, host, vmcValue, folder);
    if (SUCCEEDED(hr)) hr = LaunchProgram(commandLine.c_str(), folder.empty() ? nullptr : folder.c_str(), m_hWnd);
    if (FAILED(hr)) ShowErrorMessage(m_hWnd, kLaunchFailedMessage, hr);
}

// ---- Refresh host information

bool CGavelinView::IsHostInfoRefreshEnabled(UINT id) const
{
    return !IsRefreshingHostInfo() && IsEnabledByRule(id);
}

void CGavelinView::OnRefreshHostInfo(UINT)
{
    if (IsRefreshingHostInfo()) return;
    std::vector<CHost> hosts;
    if (FAILED(ReadSelectedHosts(hosts, HostParts::Key))) return;
    std::unique_ptr<CActionManager> manager = m_site.CreateActionManager();
    if (!manager) return;
    for (const CHost& host : hosts) {
        const std::vector<CHost> one = {host};
        manager->AddAction(ActionTypeStatusCheck, one, nullptr);
        if (host.UpdateAssetByModule) manager->AddAction(ActionTypeGetProperty, one, nullptr);
    }
    if (FAILED(manager->Start())) return;
    // The window goes on answering while the hosts are asked; the results are written once the run has ended.
    m_hostInfoRun = std::move(manager);
    After(kHostInfoPollMs, [this] { PollHostInfoRefresh(); });
}

// Each host's status and asset items, taken out of an ended run, and how far their writes have come.
struct CGavelinView::HostInfoWrites {
    struct Results {
        CActionItem Status;
        CActionItem Asset;
        bool HasStatus = false;
        bool HasAsset = false;
    };
    std::map<GUID, Results, GuidLess> ByHost;
    std::vector<GUID> Order;
    size_t Next = 0;
};

void CGavelinView::PollHostInfoRefresh()
{
    if (!m_hostInfoRun) return;
    if (m_hostInfoRun->IsRunning()) {
        After(kHostInfoPollMs, [this] { PollHostInfoRefresh(); });
        return;
    }
    std::unique_ptr<CActionManager> run = std::move(m_hostInfoRun);
    auto writes = std::make_shared<HostInfoWrites>();
    for (UINT i = 0, count = run->GetItemCount(); i < count; ++i) {
        CActionItem item;
        if (FAILED(run->GetActionItem(i, item))) continue;
        auto [entry, added] = writes->ByHost.try_emplace(item.Host.HostId);
        if (added) writes->Order.push_back(item.Host.HostId);
        if (item.Type == ActionTypeGetProperty) {
            entry->second.Asset = std::move(item);
            entry->second.HasAsset = true;
        } else {
            entry->second.Status = std::move(item);
            entry->second.HasStatus = true;
        }
    }
    run.reset();
    m_hostInfoWrites = std::move(writes);
    WriteHostInfoSlice();
}

void CGavelinView::WriteHostInfoSlice()
{
    // The store belongs to this thread, so the results are written here; in a few slices, so that the window goes
    // on answering between them. Not many: each write of hosts costs the store a pass over the hosts' list besides.
    std::shared_ptr<HostInfoWrites> writes = m_hostInfoWrites;
    if (!writes) return;
    const size_t slice = std::max<size_t>(250, (writes->Order.size() + 7) / 8);
    const size_t end = std::min(writes->Order.size(), writes->Next + slice);

    // One write per host: the status fields alone, or the whole host (read again now, so that nothing written in the
    // meantime is lost) when its asset values came back too.
    std::vector<CHost> statusHosts;
    std::vector<GUID> assetHostIds;
    for (size_t i = writes->Next; i < end; ++i) {
        const HostInfoWrites::Results& results = writes->ByHost[writes->Order[i]];
        if (results.HasAsset && results.Asset.State == ActionItemSucceeded) {
            assetHostIds.push_back(writes->Order[i]);
        } else if (results.HasStatus && results.Status.State == ActionItemSucceeded) {
            statusHosts.push_back(results.Status.Host);
        }
    }
    writes->Next = end;
    CGavelinDB* store = m_site.GetStore();
    HRESULT hr = store ? S_OK : E_DATABASE_NOT_AVAILABLE;
    if (SUCCEEDED(hr) && !statusHosts.empty()) hr = store->UpdateHostStatus(statusHosts);
    std::vector<CHost> assetHosts;
    if (SUCCEEDED(hr) && !assetHostIds.empty()) hr = store->GetHostsByIds(assetHostIds, assetHosts);
    if (SUCCEEDED(hr) && !assetHosts.empty()) {
        for (CHost& host : assetHosts) {
            const HostInfoWrites::Results& results = writes->ByHost[host.HostId];
            MergeRefreshedHost(host, results.HasStatus ? &results.Status : nullptr, &results.Asset);
        }
        hr = store->UpdateHosts(assetHosts);
    }
    if (FAILED(hr)) {
        m_hostInfoWrites.reset();
        ShowErrorMessage(m_hWnd, kHostUpdateFailedMessage, hr);
        return;
    }
    // The rows show the hosts as written, without a second read of every host. A status write changes the addresses
    // and the power status alone, so only those cells of its rows change: the hosts were read for the run without
    // their asset values, and a row rewritten from them would lose its group by an asset value the store still holds.
    ShowHostStatus(StatusWrittenOf(statusHosts));
    UpdateItems(RowsOfHosts(assetHosts), assetHosts);
    if (writes->Next < writes->Order.size()) {
        After(0, [this] { WriteHostInfoSlice(); });
    } else {
        m_hostInfoWrites.reset();
    }
}

// ---- Update asset information

void CGavelinView::OnUpdateAssetInfo(UINT)
{
    std::vector<CHost> hosts;
    if (FAILED(ReadSelectedHosts(hosts, HostParts::Key))) return;
    CWaitCursor wait;
    std::unique_ptr<CActionManager> manager = m_site.CreateActionManager();
    if (!manager) return;
    {
        CActionDlg dialog(manager.get());
        manager->AddAction(ActionTypeGetProperty, hosts, nullptr);
        dialog.DoModal();
    }
    std::map<GUID, CActionItem, GuidLess> succeeded;
    std::vector<GUID> ids;
    for (UINT i = 0, count = manager->GetItemCount(); i < count; ++i) {
        CActionItem item;
        if (FAILED(manager->GetActionItem(i, item)) || item.State != ActionItemSucceeded) continue;
        if (succeeded.emplace(item.Host.HostId, item).second) ids.push_back(item.Host.HostId);
    }
    manager.reset();

    // Only the asset values are written, into the hosts as they are now: a background refresh or an edit while the
    // dialog was open keeps what it wrote.
    CGavelinDB* store = m_site.GetStore();
    std::vector<CHost> updated;
    HRESULT hr = store ? S_OK : E_DATABASE_NOT_AVAILABLE;
    if (SUCCEEDED(hr) && !ids.empty()) hr = store->GetHostsByIds(ids, updated);
    if (SUCCEEDED(hr)) {
        for (CHost& host : updated) MergeRefreshedHost(host, nullptr, &succeeded[host.HostId]);
        hr = store->UpdateHosts(updated);
    }
    if (FAILED(hr)) {
        ShowErrorMessage(m_hWnd, kAssetUpdateFailedMessage, hr);
        return;
    }
    UpdateItems(RowsOfHosts(updated), updated);
}
