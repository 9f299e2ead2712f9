#pragma once
#include "dialogs/HostSheetRules.h"

// The MAC queries of the host sheet and the host import without any answer, on Windows 6 (so the NetBIOS adapter call
// is never tried). A test's table names these beside the one query it answers itself:
//     const MacQueryTable kQueries = {NoArp, AnswerOfTheTest, NoAdapter, OnWindows6};
namespace MacQueryStubs {

BOOL NoArp(DWORD address, BYTE mac[6]);
HRESULT NoNodeStatus(DWORD address, BYTE mac[6]);
BOOL NoAdapter(const wchar_t* hostName, BYTE mac[6]);
BOOL OnWindows6();

// A node-status query that holds its thread at a gate: a host that takes as long to answer as the test wants.
HRESULT HeldNodeStatus(DWORD address, BYTE mac[6]);

// The gate of HeldNodeStatus, closed while it lives (one at a time). Opening it lets every held query go, with the
// answer given or none; its end opens it with none and waits for the lookup threads, so that no query of the test
// outlives it. A query made on the thread that made the gate (the test's, which runs the windows) is not held, which
// would hang the test instead of failing it: it answers nothing at once and is counted.
class HeldQueryGate {
public:
    HeldQueryGate();
    ~HeldQueryGate();
    HeldQueryGate(const HeldQueryGate&) = delete;
    HeldQueryGate& operator=(const HeldQueryGate&) = delete;

    // Waits until a query has arrived at the gate; FALSE when none did within the time.
    bool WaitForQuery(DWORD timeoutMs);
    // How many queries have arrived so far, and how many of them on the windows' own thread.
    LONG Queries() const;
    LONG QueriesOnTheWindowsThread() const;
    // Lets the held queries go (and any later one through): they answer mac, or nothing with null.
    void Open(const BYTE* mac);
    // Waits until every query has left the gate; FALSE when one still had not after the time.
    bool WaitUntilLeft(DWORD timeoutMs);
};

}  // namespace MacQueryStubs
