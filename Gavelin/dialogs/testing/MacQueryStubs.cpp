#include "MacQueryStubs.h"

#include "dialogs/MacLookup.h"

#include "base/ScopedHandle.h"

#include <cstring>

namespace MacQueryStubs {

namespace {

// The state of the one gate; the queries read it from the lookup threads.
struct Gate {
    ScopedHandle Arrived;  // auto-reset: a query came
    // This event is manual-reset, so once it is set it lets every held query and every later one
    // through.
    ScopedHandle Opened;   // manual-reset
    ScopedHandle AllLeft;  // manual-reset: no query is held
    volatile LONG Queries = 0;
    volatile LONG OnWindowsThread = 0;
    volatile LONG Held = 0;
    // This is the ID of the thread that constructed the gate, whose queries are never held.
    DWORD WindowsThread = 0;
    bool Answers = false;
    BYTE Mac[6] = {};
};
Gate* g_gate = nullptr;

}  // namespace

HRESULT HeldNodeStatus(DWORD, BYTE mac[6])
{
    Gate* gate = g_gate;
    if (!gate) return E_FAIL;
    // A query on the gate's own thread is counted twice, once in each counter, and returns at
    // once, so the test fails instead of hanging.
    if (GetCurrentThreadId() == gate->WindowsThread) {
        InterlockedIncrement(&gate->Queries);
        InterlockedIncrement(&gate->OnWindowsThread);
        return E_FAIL;
    }
    // The first query to be held clears AllLeft, and the last one to leave sets it again.
    if (InterlockedIncrement(&gate->Held) == 1) ResetEvent(gate->AllLeft.Get());
    InterlockedIncrement(&gate->Queries);
    // Arrived is auto-reset: one WaitForQuery consumes one signal, and several arrivals before a
    // wait show up as one.
    SetEvent(gate->Arrived.Get());
    WaitForSingleObject(gate->Opened.Get(), INFINITE);
    // Open writes Answers and Mac before it sets Opened, so a released query reads the answer it
    // was given.
    const bool answers = gate->Answers;
    if (answers) std::memcpy(mac, gate->Mac, 6);
    if (InterlockedDecrement(&gate->Held) == 0) SetEvent(gate->AllLeft.Get());
    return answers ? S_OK : E_FAIL;
}

HeldQueryGate::HeldQueryGate()
{
    // Every HeldQueryGate reuses this same storage. Each constructor replaces the events and
    // zeroes the counts.
    static Gate gate;
    gate.Arrived.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    gate.Opened.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // AllLeft starts signalled because no query is held yet.
    gate.AllLeft.Reset(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    gate.Queries = 0;
    gate.OnWindowsThread = 0;
    gate.Held = 0;
    gate.WindowsThread = GetCurrentThreadId();
    gate.Answers = false;
    g_gate = &gate;
}

HeldQueryGate::~HeldQueryGate()
{
    // The order here matters. The gate is opened with no answer, then the destructor waits for
    // held queries to leave and for the lookup threads to end. Only then is g_gate cleared, so
    // later calls fail at the null check.
    Open(nullptr);
    WaitUntilLeft(10000);
    CMacLookup::WaitForAllThreads(10000);
    g_gate = nullptr;
}

bool HeldQueryGate::WaitForQuery(DWORD timeoutMs)
{
    return WaitForSingleObject(g_gate->Arrived.Get(), timeoutMs) == WAIT_OBJECT_0;
}

LONG HeldQueryGate::Queries() const
{
    return g_gate->Queries;
}

LONG HeldQueryGate::QueriesOnTheWindowsThread() const
{
    return g_gate->OnWindowsThread;
}

void HeldQueryGate::Open(const BYTE* mac)
{
    // Answers and Mac are written before the event is set, so released queries read them.
    g_gate->Answers = mac != nullptr;
    if (mac) std::memcpy(g_gate->Mac, mac, 6);
    SetEvent(g_gate->Opened.Get());
}

bool HeldQueryGate::WaitUntilLeft(DWORD timeoutMs)
{
    return WaitForSingleObject(g_gate->AllLeft.Get(), timeoutMs) == WAIT_OBJECT_0;
}

BOOL NoArp(DWORD, BYTE[6])
{
    return FALSE;
}

HRESULT NoNodeStatus(DWORD, BYTE[6])
{
    return E_FAIL;
}

BOOL NoAdapter(const wchar_t*, BYTE[6])
{
    return FALSE;
}

BOOL OnWindows6()
{
    return TRUE;
}

}  // namespace MacQueryStubs
