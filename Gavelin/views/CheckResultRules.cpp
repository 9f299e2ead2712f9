/*
 * Decides what a host-check run writes back from one finished item. A succeeded status check gives
 * the power status, plus each address that differs from the one read. A succeeded property read
 * gives the asset properties. Every other case returns false and leaves result untouched.
 */
#include "CheckResultRules.h"

bool CheckResultOfItem(const CActionItem& item, const AddressesRead& read, bool stoppedBeforeItsEnd,
                       HostCheckResult& result)
{
    if (item.State != ActionItemSucceeded) return false;
    const CHost& host = item.Host;
    HostCheckResult found;
    found.HostId = host.HostId;
    if (item.Type == ActionTypeStatusCheck) {
        // A failed result counts only when the run was not stopped before the item ended; then the
        // power status is still written.
        if (stoppedBeforeItsEnd && FAILED(item.Result)) return false;
        found.WritesPowerStatus = true;
        found.PowerStatus = host.PowerStatus;
        // An address is written only if the check changed it, so an address equal to the one read
        // is left alone.
        found.WritesIPAddress = host.IPAddress != read.IPAddress;
        found.IPAddress = host.IPAddress;
        found.WritesBroadcastAddress = host.BroadcastAddress != read.BroadcastAddress;
        found.BroadcastAddress = host.BroadcastAddress;
    } else if (item.Type == ActionTypeGetProperty) {
        // An empty property list writes nothing.
        if (host.AssetInfo.Properties.empty()) return false;
        found.AssetProperties = host.AssetInfo.Properties;
    } else {
        return false;
    }
    result = std::move(found);
    return true;
}
