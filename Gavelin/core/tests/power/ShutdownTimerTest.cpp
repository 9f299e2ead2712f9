#include "power/ShutdownTimer.h"

#include "base/CriticalSection.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Event = std::pair<WPARAM, LPARAM>;
using Events = std::vector<Event>;

const Event kStarted{ShutdownTimerStarted, 0};
const Event kStopped{ShutdownTimerStopped, 0};
const Event kTick{ShutdownTimerTick, 0};
const Event kExpired{ShutdownTimerExpired, 0};
Event Notice(LPARAM minutes) { return {ShutdownTimerNotice, minutes}; }

// A message-only window on the test thread that the timer posts to; the test reads its queue directly.
class EventWindow {
public:
    EventWindow()
        : m_window(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr))
    {
    }
    ~EventWindow()
    {
        if (m_window) DestroyWindow(m_window);
    }
    EventWindow(const EventWindow&) = delete;
    EventWindow& operator=(const EventWindow&) = delete;

    HWND Get() const { return m_window; }

    // Reads the posted events until `until` has arrived `count` times or the time limit has passed.
    Events Collect(Event until, size_t count = 1, DWORD limitMs = 10000)
    {
        Events events;
        size_t seen = 0;
        const ULONGLONG deadline = GetTickCount64() + limitMs;
        while (seen < count) {
            MSG msg;
            while (seen < count && PeekMessageW(&msg, m_window, WM_SHUTDOWN_TIMER, WM_SHUTDOWN_TIMER, PM_REMOVE)) {
                events.emplace_back(msg.wParam, msg.lParam);
                if (events.back() == until) ++seen;
            }
            if (seen >= count) break;
            ULONGLONG now = GetTickCount64();
            if (now >= deadline) break;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_POSTMESSAGE);
        }
        return events;
    }

private:
    HWND m_window;
};

// A clock that answers from a script, one value per call; the last value repeats. The timer asks once as its thread
// starts and once per tick, so the script is the remaining time the thread sees at each step.
class ScriptedClock {
public:
    void Load(std::vector<__time64_t> values)
    {
        ScopedLock lock(m_lock);
        m_values = std::move(values);
        m_next = 0;
    }
    __time64_t Now()
    {
        ScopedLock lock(m_lock);
        ++m_calls;
        if (m_values.empty()) return 0;
        size_t i = m_next < m_values.size() ? m_next++ : m_values.size() - 1;
        return m_values[i];
    }
    size_t Calls()
    {
        ScopedLock lock(m_lock);
        return m_calls;
    }

private:
    CriticalSection m_lock;
    std::vector<__time64_t> m_values;
    size_t m_next = 0;
    size_t m_calls = 0;
};

constexpr __time64_t kTarget = 1700000000;
constexpr DWORD kFastTick = 5;

std::vector<__time64_t> TimesFor(std::initializer_list<__time64_t> remaining)
{
    std::vector<__time64_t> times;
    for (__time64_t r : remaining) times.push_back(kTarget - r);
    return times;
}

struct ScriptedTimer {
    std::shared_ptr<ScriptedClock> clock = std::make_shared<ScriptedClock>();
    CShutdownTimer timer{[c = clock] { return c->Now(); }, kFastTick};
};

TEST(ShutdownTimer, CountdownEventsFollowTheRemainingTime)
{
    struct Case {
        const char* what;
        DWORD noticeMinutes;
        std::initializer_list<__time64_t> remaining;   // at the thread's start, then at each tick
        Events events;
    } cases[] = {
        {"notice at the exact second", 5, {600, 301, 300, 299, 0},
         {kStarted, kTick, kTick, Notice(5), kTick, kExpired, kStopped}},
        {"notice when a late tick skips that second", 5, {400, 305, 301, 299, 298, 0},
         {kStarted, kTick, kTick, kTick, Notice(5), kTick, kExpired, kStopped}},
        {"one notice only, even when the clock goes back", 5, {600, 299, 350, 299, 0},
         {kStarted, kTick, Notice(5), kTick, kTick, kExpired, kStopped}},
        {"no notice when started inside the notice time", 5, {240, 239, 200, 0},
         {kStarted, kTick, kTick, kExpired, kStopped}},
        {"no notice without notice minutes", 0, {400, 301, 300, 299, 0},
         {kStarted, kTick, kTick, kTick, kExpired, kStopped}},
        {"target already past", 5, {-30, -31}, {kStarted, kExpired, kStopped}},
        {"target reached exactly", 1, {3, 2, 1, 0}, {kStarted, kTick, kTick, kExpired, kStopped}},
    };
    for (const auto& c : cases) {
        EventWindow window;
        ScriptedTimer t;
        t.clock->Load(TimesFor(c.remaining));
        t.timer.SetNotifyWindow(window.Get());
        t.timer.Set(kTarget, 3, c.noticeMinutes);
        ASSERT_EQ(t.timer.Start(), S_OK) << c.what;
        EXPECT_EQ(window.Collect(kStopped), c.events) << c.what;
        EXPECT_FALSE(t.timer.IsRunning()) << c.what;
        EXPECT_EQ(t.timer.GetAction(), 3u) << c.what;
    }
}

TEST(ShutdownTimer, StopDuringTheCountdownEndsWithoutExpired)
{
    EventWindow window;
    ScriptedTimer t;
    t.clock->Load(TimesFor({1000}));
    t.timer.SetNotifyWindow(window.Get());
    t.timer.Set(kTarget, 1, 0);
    ASSERT_EQ(t.timer.Start(), S_OK);
    Events first = window.Collect(kTick, 3);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_TRUE(t.timer.IsRunning());
    EXPECT_EQ(t.timer.GetRemainingTime(), 1000);

    t.timer.Stop();
    EXPECT_FALSE(t.timer.IsRunning());
    EXPECT_EQ(t.timer.GetRemainingTime(), 0);
    Events rest = window.Collect(kStopped);
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.back(), kStopped);
    for (size_t i = 0; i + 1 < rest.size(); ++i) EXPECT_EQ(rest[i], kTick);
    // Nothing follows Stopped.
    EXPECT_TRUE(window.Collect(kStopped, 1, 50).empty());
}

TEST(ShutdownTimer, StopAndStartClearTheNotice)
{
    EventWindow window;
    ScriptedTimer t;
    t.timer.SetNotifyWindow(window.Get());
    t.timer.Set(kTarget, 0, 5);
    for (int run = 0; run < 2; ++run) {
        // Each run enters the notice time once and then stays in it.
        t.clock->Load(TimesFor({600, 299}));
        ASSERT_EQ(t.timer.Start(), S_OK) << run;
        Events events = window.Collect(Notice(5));
        ASSERT_EQ(events, (Events{kStarted, kTick, Notice(5)})) << run;
        t.timer.Stop();
        window.Collect(kStopped);
    }
}

TEST(ShutdownTimer, StartWhileRunningReplacesTheCountdown)
{
    EventWindow window;
    ScriptedTimer t;
    t.clock->Load(TimesFor({1000}));
    t.timer.SetNotifyWindow(window.Get());
    t.timer.Set(kTarget, 0, 0);
    ASSERT_EQ(t.timer.Start(), S_OK);
    window.Collect(kTick);
    ASSERT_EQ(t.timer.Start(), S_OK);
    // The old thread has ended (Stopped) before the new one starts.
    Events events = window.Collect(kStarted);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], kStopped);
    EXPECT_EQ(events.back(), kStarted);
    t.timer.Stop();
    EXPECT_EQ(window.Collect(kStopped).back(), kStopped);
}

TEST(ShutdownTimer, WithoutNotifyWindowCountsButPostsNothing)
{
    ScriptedTimer t;
    t.clock->Load(TimesFor({3, 2, 1, 0}));
    t.timer.Set(kTarget, 0, 0);
    ASSERT_EQ(t.timer.Start(), S_OK);
    const ULONGLONG deadline = GetTickCount64() + 10000;
    // The thread asks the clock at its start and at each of its three ticks, then ends.
    while ((t.clock->Calls() < 4 || t.timer.IsRunning()) && GetTickCount64() < deadline) Sleep(5);
    EXPECT_EQ(t.clock->Calls(), 4u);
    EXPECT_FALSE(t.timer.IsRunning());
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_SHUTDOWN_TIMER, WM_SHUTDOWN_TIMER, PM_REMOVE));
}

TEST(ShutdownTimer, IdleTimerHasNoRemainingTime)
{
    CShutdownTimer timer;
    timer.Set(_time64(nullptr) + 3600, 2, 10);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetRemainingTime(), 0);
    EXPECT_EQ(timer.GetAction(), 2u);
    EXPECT_EQ(timer.GetNoticeMinutes(), 10u);
    timer.Stop();   // stopping an idle timer is harmless
    EXPECT_FALSE(timer.IsRunning());
}

// The one run on the real clock: three seconds, one tick a second.
TEST(ShutdownTimer, RealTimeCountdownOfThreeSeconds)
{
    EventWindow window;
    CShutdownTimer timer;
    timer.SetNotifyWindow(window.Get());
    timer.Set(_time64(nullptr) + 3, 4, 0);
    ASSERT_EQ(timer.Start(), S_OK);
    Events started = window.Collect(kStarted);
    ASSERT_EQ(started, Events{kStarted});
    EXPECT_TRUE(timer.IsRunning());
    __time64_t remaining = timer.GetRemainingTime();
    EXPECT_GE(remaining, 1);
    EXPECT_LE(remaining, 3);

    Events events = window.Collect(kStopped);
    // The start falls anywhere inside a second, so the last second may be cut short: one or two ticks.
    ASSERT_GE(events.size(), 3u);
    ASSERT_LE(events.size(), 4u);
    EXPECT_EQ(events[events.size() - 1], kStopped);
    EXPECT_EQ(events[events.size() - 2], kExpired);
    for (size_t i = 0; i + 2 < events.size(); ++i) EXPECT_EQ(events[i], kTick);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetAction(), 4u);
}

} // namespace
