#include "ui/Window.h"
#include "ui/WorkerEvents.h"

#include "base/ScopedHandle.h"
#include "base/Thread.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const wchar_t kClass[] = L"GavelinWorkerEventsTest";
constexpr UINT kNotice = WM_APP + 0x3E00;

struct Event {
    int Worker;
    int Sequence;
};

// A window that takes its events on each notice and counts the notices.
class EventWindow : public CWindow {
public:
    CWorkerEvents<Event> events;
    std::vector<Event> taken;
    std::vector<WPARAM> notices;

    bool CreateHidden()
    {
        RegisterClass(kClass, 0, nullptr, nullptr);
        RECT rect = {0, 0, 10, 10};
        if (!Create(kClass, L"", WS_OVERLAPPED, 0, rect, nullptr, 0)) return false;
        events.Bind(m_hWnd, kNotice);
        return true;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kNotice) {
            notices.push_back(wParam);
            for (Event& event : events.Take()) taken.push_back(event);
            return 0;
        }
        return CWindow::WindowProc(message, wParam, lParam);
    }
};

struct Burst {
    CWorkerEvents<Event>* events;
    UINT run;
    int worker;
    int count;
};

unsigned __stdcall PostBurst(void* argument)
{
    auto* burst = static_cast<Burst*>(argument);
    for (int i = 0; i < burst->count; ++i) burst->events->Post(burst->run, {burst->worker, i});
    return 0;
}

// Dispatches the thread's messages until done() holds; FALSE after 20 s without it.
bool PumpUntil(const std::function<bool()>& done)
{
    for (const DWORD start = GetTickCount(); !done();) {
        if (GetTickCount() - start > 20000) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    return true;
}

}  // namespace

TEST(WorkerEvents, BurstsFromSeveralThreadsArriveWholeInOrderOnFewNotices)
{
    EventWindow window;
    ASSERT_TRUE(window.CreateHidden());
    const UINT run = window.events.BeginRun();
    constexpr int kWorkers = 4, kEach = 500;
    std::vector<Burst> bursts;
    for (int worker = 0; worker < kWorkers; ++worker) bursts.push_back({&window.events, run, worker, kEach});
    std::vector<ScopedHandle> threads(kWorkers);
    for (int worker = 0; worker < kWorkers; ++worker) {
        ASSERT_EQ(S_OK, StartThread(PostBurst, &bursts[worker], threads[worker]));
    }
    for (ScopedHandle& thread : threads) WaitForSingleObject(thread.Get(), INFINITE);
    // Every event is queued before the window has looked once: one notice carries them all.
    ASSERT_TRUE(PumpUntil([&] { return window.taken.size() == size_t(kWorkers * kEach); }));
    EXPECT_EQ(1u, window.notices.size());
    EXPECT_EQ(run, window.notices[0]);
    std::vector<int> next(kWorkers, 0);
    for (const Event& event : window.taken) {
        EXPECT_EQ(next[event.Worker], event.Sequence) << event.Worker;   // each worker's events in its order
        next[event.Worker] = event.Sequence + 1;
    }
    // After a look the next event posts a new notice.
    window.events.Post(run, {9, 0});
    ASSERT_TRUE(PumpUntil([&] { return window.notices.size() == 2; }));
    EXPECT_EQ(9, window.taken.back().Worker);
}

TEST(WorkerEvents, EventsOfAReplacedRunAreDropped)
{
    EventWindow window;
    ASSERT_TRUE(window.CreateHidden());
    const UINT first = window.events.BeginRun();
    EXPECT_TRUE(window.events.Post(first, {1, 0}));
    // Replaced before the window looked: what the first run queued goes, and what it posts later is refused.
    const UINT second = window.events.BeginRun();
    EXPECT_NE(first, second);
    EXPECT_FALSE(window.events.HasWaiting());
    const struct {
        UINT run;
        bool taken;
    } cases[] = {{first, false}, {second, true}, {second + 1, false}, {0, false}};
    for (const auto& c : cases) EXPECT_EQ(c.taken, window.events.Post(c.run, {2, int(c.run)})) << c.run;
    ASSERT_TRUE(PumpUntil([&] { return !window.taken.empty(); }));
    ASSERT_EQ(1u, window.taken.size());
    EXPECT_EQ(int(second), window.taken[0].Sequence);
    // No run at all: everything is dropped.
    window.events.EndRun();
    EXPECT_FALSE(window.events.Post(second, {3, 0}));
    EXPECT_FALSE(window.events.HasWaiting());
}

TEST(WorkerEvents, ALostNoticeLeavesTheEventsForTheNextLook)
{
    EventWindow window;
    ASSERT_TRUE(window.CreateHidden());
    const UINT run = window.events.BeginRun();
    window.events.Post(run, {1, 0});
    // While the notice is on its way, a look of the window's own leaves the events to it.
    EXPECT_TRUE(window.events.TakeLost().empty());
    EXPECT_TRUE(window.events.HasWaiting());
    // The notice is lost, as a full queue would lose it; later events post no second one while it is "on its way".
    MSG lost;
    ASSERT_TRUE(PeekMessageW(&lost, window.m_hWnd, kNotice, kNotice, PM_REMOVE));
    window.events.Post(run, {1, 1});
    EXPECT_FALSE(PeekMessageW(&lost, window.m_hWnd, kNotice, kNotice, PM_NOREMOVE));
    // The window's next look finds both.
    std::vector<Event> taken = window.events.TakeLost();
    ASSERT_EQ(2u, taken.size());
    EXPECT_EQ(1, taken[1].Sequence);
    // And the next event is noticed again.
    window.events.Post(run, {1, 2});
    EXPECT_TRUE(PeekMessageW(&lost, window.m_hWnd, kNotice, kNotice, PM_NOREMOVE));
}

namespace {

class TimerWindow : public CWindow {
public:
    bool CreateHidden()
    {
        RegisterClass(kClass, 0, nullptr, nullptr);
        RECT rect = {0, 0, 10, 10};
        return Create(kClass, L"", WS_OVERLAPPED, 0, rect, nullptr, 0) != nullptr;
    }
    int answered = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 1) return ++answered;
        return CWindow::WindowProc(message, wParam, lParam);
    }
};

unsigned __stdcall AskWindow(void* window)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutW(static_cast<HWND>(window), WM_APP + 1, 0, 0, SMTO_NORMAL, 10000, &result);
    return static_cast<unsigned>(result);
}

}  // namespace

TEST(WindowAfter, RunsOnceLaterWhileTheWindowKeepsAnswering)
{
    TimerWindow window;
    ASSERT_TRUE(window.CreateHidden());
    std::vector<int> ran;
    const DWORD start = GetTickCount();
    DWORD ranAt = 0;
    ASSERT_NE(0u, window.After(200, [&] {
        ran.push_back(1);
        ranAt = GetTickCount();
    }));
    EXPECT_TRUE(ran.empty()) << "not at once";
    // Meanwhile the window answers another thread: its thread is not held.
    ScopedHandle asker;
    ASSERT_EQ(S_OK, StartThread(AskWindow, window.m_hWnd, asker));
    ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(asker.Get(), 0) == WAIT_OBJECT_0; }));
    DWORD answer = 0;
    GetExitCodeThread(asker.Get(), &answer);
    EXPECT_EQ(1u, answer);
    ASSERT_TRUE(PumpUntil([&] { return !ran.empty(); }));
    EXPECT_GE(ranAt - start, 150u);
    // Once: it does not come back.
    bool later = false;
    window.After(300, [&] { later = true; });
    ASSERT_TRUE(PumpUntil([&] { return later; }));
    EXPECT_EQ(1u, ran.size());
}

TEST(WindowAfter, CancelledAndOrphanedCallsNeverRun)
{
    TimerWindow window;
    ASSERT_TRUE(window.CreateHidden());
    bool cancelled = false, kept = false, chained = false;
    const UINT_PTR id = window.After(20, [&] { cancelled = true; });
    window.CancelAfter(id);
    // A call may schedule the next one.
    window.After(40, [&] {
        kept = true;
        window.After(10, [&] { chained = true; });
    });
    ASSERT_TRUE(PumpUntil([&] { return chained; }));
    EXPECT_TRUE(kept);
    EXPECT_FALSE(cancelled);

    // Pending when the window goes: dropped with it.
    bool orphan = false;
    window.After(10, [&] { orphan = true; });
    window.DestroyWindow();
    EXPECT_EQ(0u, window.After(10, [&] { orphan = true; })) << "no window, no call";
    TimerWindow other;
    ASSERT_TRUE(other.CreateHidden());
    bool otherRan = false;
    other.After(60, [&] { otherRan = true; });
    ASSERT_TRUE(PumpUntil([&] { return otherRan; }));
    EXPECT_FALSE(orphan);
}
