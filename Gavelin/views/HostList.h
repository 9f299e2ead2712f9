#pragma once
#include <windows.h>

#include <vector>

#include "store/GavelinDB.h"

// What the main frame asks of its host list, whichever view is shown. The frame holds it; the list answers the frame
// through its site (CGavelinViewSite).
class IHostList {
public:
    virtual ~IHostList() = default;
    // Runs the power-off, sleep and hibernate linked actions and returns when they have ended or their bound has
    // passed (what is left of the run is then cancelled). trigger: 1 for a sleep request, 0 for the end of the session
    // or a forced shutdown-timer action; the list hands it back to the frame through LinkedActionsDone of its site.
    virtual void RunLinkedActions(LPARAM trigger) = 0;
    // After a resume: the start-up power-on, when the settings ask for one.
    virtual void OnResumed() = 0;
    // New settings: the list takes them up and lists its hosts again.
    virtual void OnSettingsChanged() = 0;
    // A power command for a group or for every group (an id of the power command ranges).
    virtual void RunGroupCommand(UINT id) = 0;
    // The background status run has written what it found out of these hosts: their rows show the power status and
    // addresses it wrote (and nothing of an asset update), a burst at a time (within a fraction of a second), so that
    // the list is not repainted for every batch of the run.
    virtual void ShowHostStatus(const std::vector<HostCheckResult>& results) = 0;
    // The background status run has written asset values of these hosts (after their statuses handed over so far):
    // their rows are read again from the store and rewritten whole in their turn, so that a row grouped by an asset
    // item moves to its new group. A host deleted meanwhile is passed over; a read that fails leaves the rows as they
    // are.
    virtual void ShowHostAssets(const std::vector<GUID>& hostIds) = 0;
    // The rows show every status handed over so far, now (the run's end).
    virtual void ShowPendingHostStatus() = 0;
};
