#pragma once
// One WMI user at a time in this module. Under Wine, WMI runs inside the calling process and is not safe for use
// from several threads at once: threads that each connect and read a property crash the process, and mixed queries
// stall. On Windows the work happens in the WMI service and a turn costs only the wait for it.
//
// CWmiBase holds a turn for as long as it is connected, so every user of these classes takes turns without asking.
// The lock is recursive: one thread may keep several connections open at once.

class CWmiTurn {
public:
    // Waits for the turn.
    CWmiTurn();
    ~CWmiTurn();
    CWmiTurn(const CWmiTurn&) = delete;
    CWmiTurn& operator=(const CWmiTurn&) = delete;
};
