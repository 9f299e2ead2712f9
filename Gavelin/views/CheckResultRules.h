#pragma once
#include <windows.h>

#include "engine/ActionItem.h"
#include "store/GavelinDB.h"

// The addresses of a host as a run that checks hosts read them, kept beside each of its items: an address the item's
// check left as it was read is no result of the check.
struct AddressesRead {
    DWORD IPAddress = 0;
    DWORD BroadcastAddress = 0;
};
// What a run that checks hosts (the background status run, refresh host information) writes of one finished item of
// its host. A status check that ran gives its power status and the addresses it changed (the address it resolved for
// a DHCP client, the broadcast address set to the host's own); an asset update that succeeded gives the properties the
// power module answered. False when the item writes nothing: it was cancelled, skipped or failed, or it is of another
// type; and a status check whose plug-in call failed after the run was stopped (stoppedBeforeItsEnd: the stop came
// before the item finished, and may have cut the call short, so its failure says nothing of the host). A check that
// failed before the stop found the host off and writes that. Never a value the run only read: a user's edit of the
// host made while the run went on stays.
bool CheckResultOfItem(const CActionItem& item, const AddressesRead& read, bool stoppedBeforeItsEnd,
                       HostCheckResult& result);
