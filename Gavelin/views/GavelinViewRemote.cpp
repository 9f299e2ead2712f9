// The host list's remote commands (message, run program, refresh host information, update asset information) and the
// external programs of its row menu.
#include "GavelinView.h"

#include "ActionDlg.h"
#include "CheckResultRules.h"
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

// The addresses of the hosts as the run read them, then what the ended run found out of each host, in the order of
// its hosts, and how far their writes have come.
struct CGavelinView::HostInfoWrites {
    std::map<GUID, AddressesRead, GuidLess> Read;
    struct Found {
        GUID HostId = GUID_NULL;
        std::vector<HostCheckResult> Results;
        bool AssetsFound = false;
    };
    std::vector<Found> ByHost;
    size_t Next = 0;
};

void CGavelinView::OnRefreshHostInfo(UINT)
{
    if (IsRefreshingHostInfo()) return;
    std::vector<CHost> hosts;
    if (FAILED(ReadSelectedHosts(hosts, HostParts::Key))) return;
    std::unique_ptr<CActionManager> manager = m_site.CreateActionManager();
    if (!manager) return;
    auto writes = std::make_shared<HostInfoWrites>();
    for (const CHost& host : hosts) {
        const std::vector<CHost> one = {host};
        manager->AddAction(ActionTypeStatusCheck, one, nullptr);
        if (host.UpdateAssetByModule) manager->AddAction(ActionTypeGetProperty, one, nullptr);
        writes->Read[host.HostId] = {host.IPAddress, host.BroadcastAddress};
    }
    if (FAILED(manager->Start())) return;
    // The window goes on answering while the hosts are asked; the results are written once the run has ended.
    m_hostInfoRun = std::move(manager);
    m_hostInfoWrites = std::move(writes);
    After(kHostInfoPollMs, [this] { PollHostInfoRefresh(); });
}

void CGavelinView::PollHostInfoRefresh()
{
    if (!m_hostInfoRun || !m_hostInfoWrites) return;
    if (m_hostInfoRun->IsRunning()) {
        After(kHostInfoPollMs, [this] { PollHostInfoRefresh(); });
        return;
    }
    std::unique_ptr<CActionManager> run = std::move(m_hostInfoRun);
    HostInfoWrites& writes = *m_hostInfoWrites;
    std::map<GUID, size_t, GuidLess> place;
    for (UINT i = 0, count = run->GetItemCount(); i < count; ++i) {
        CActionItem item;
        if (FAILED(run->GetActionItem(i, item))) continue;
        const GUID id = item.Host.HostId;
        auto [at, added] = place.try_emplace(id, writes.ByHost.size());
        if (added) writes.ByHost.push_back({id});
        HostInfoWrites::Found& found = writes.ByHost[at->second];
        // Only what an item found out is written: an address the user edited while the run went on stays.
        HostCheckResult result;
        if (!CheckResultOfItem(item, writes.Read[id], false, result)) continue;
        found.AssetsFound = found.AssetsFound || !result.AssetProperties.empty();
        found.Results.push_back(std::move(result));
    }
    run.reset();
    WriteHostInfoSlice();
}

void CGavelinView::WriteHostInfoSlice()
{
    // The store belongs to this thread, so the results are written here; in a few slices, so that the window goes
    // on answering between them.
    std::shared_ptr<HostInfoWrites> writes = m_hostInfoWrites;
    if (!writes) return;
    const size_t slice = std::max<size_t>(250, (writes->ByHost.size() + 7) / 8);
    const size_t end = std::min(writes->ByHost.size(), writes->Next + slice);

    std::vector<HostCheckResult> results;
    std::vector<HostCheckResult> statusShown;
    std::vector<GUID> assetHostIds;
    for (size_t i = writes->Next; i < end; ++i) {
        const HostInfoWrites::Found& found = writes->ByHost[i];
        if (found.AssetsFound) assetHostIds.push_back(found.HostId);
        for (const HostCheckResult& result : found.Results) {
            if (!found.AssetsFound) statusShown.push_back(result);
            results.push_back(result);
        }
    }
    writes->Next = end;
    CGavelinDB* store = m_site.GetStore();
    HRESULT hr = store ? S_OK : E_DATABASE_NOT_AVAILABLE;
    if (SUCCEEDED(hr) && !results.empty()) hr = store->WriteCheckResults(results);
    // The other rows change only in the cells of what was written, without a read of their hosts: the hosts were read
    // for the run without their asset values, and a row rewritten from them would lose its group by an asset value the
    // store still holds.
    if (SUCCEEDED(hr)) ShowHostStatus(statusShown);
    // A host whose asset values came back is read again whole for its row: they may move it to another group. One
    // deleted while the run went on (Delete stays enabled, and another program may delete hosts too) is passed over,
    // as the write passed over it.
    std::vector<CHost> assetHosts;
    if (SUCCEEDED(hr) && !assetHostIds.empty()) {
        hr = store->GetHostsByIds(assetHostIds, assetHosts, HostParts::All, MissingHosts::Skip);
    }
    if (FAILED(hr)) {
        m_hostInfoWrites.reset();
        ShowErrorMessage(GetAnswerBoxOwner(m_hWnd), kHostUpdateFailedMessage, hr);
        return;
    }
    UpdateItems(RowsOfHosts(assetHosts), assetHosts);
    if (writes->Next < writes->ByHost.size()) {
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
