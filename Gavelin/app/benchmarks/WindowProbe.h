#pragma once
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

// How long a window leaves a message unanswered: one thread sends it a message every few milliseconds and times each
// round trip, while another times a bare wineserver request a millisecond. The wineserver's own pauses (it saves the
// registry every 30 s while it has changes, 100-300 ms with ten thousand hosts stored) hold every thread of the
// process alike, so a round trip that overlaps one is told apart from the window's own silence.
class CWindowProbe {
public:
    // A round trip or a pause: when it began (seconds after the probe started) and how long it took (ms).
    struct Span {
        double At = 0;
        double Ms = 0;
    };

    explicit CWindowProbe(HWND window) : m_window(window)
    {
        QueryPerformanceCounter(&m_start);
        m_pauseProber = std::thread([this] { ProbePauses(); });
        m_prober = std::thread([this] { ProbeWindow(); });
    }
    ~CWindowProbe() { Stop(); }
    CWindowProbe(const CWindowProbe&) = delete;
    CWindowProbe& operator=(const CWindowProbe&) = delete;

    double SecondsSinceStart() const { return SecondsSince(m_start); }

    // Ends both probes; the window's thread (the caller) answers the last message while the prober waits for it.
    void Stop()
    {
        if (!m_prober.joinable()) return;
        m_stop = true;
        while (!m_proberDone) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
        m_prober.join();
        m_pauseProber.join();
    }

    const std::vector<Span>& Trips() const { return m_trips; }

    // The longest round trip that overlaps no wineserver pause: the window's own silence.
    Span LongestClearTrip() const
    {
        Span worst;
        for (const Span& trip : m_trips) {
            if (!OverlapsPause(trip) && trip.Ms > worst.Ms) worst = trip;
        }
        return worst;
    }

    // Round trips (count, median, longest) and the wineserver's pauses, after Stop; `since` names the moment the
    // times count from. Round trips of `listFromMs` or more are listed one by one.
    void Print(const wchar_t* since, double listFromMs = 100) const
    {
        std::vector<double> lengths;
        for (const Span& trip : m_trips) lengths.push_back(trip.Ms);
        std::sort(lengths.begin(), lengths.end());
        Span worst;
        for (const Span& trip : m_trips) {
            if (trip.Ms > worst.Ms) worst = trip;
        }
        wprintf(L"responsiveness: %zu message round trips, median %.2f ms, longest %.2f ms (sent %.2f s after %ls)\n",
                m_trips.size(), lengths.empty() ? 0 : lengths[lengths.size() / 2], worst.Ms, worst.At, since);
        double longestPause = 0;
        for (const Span& pause : m_pauses) longestPause = std::max(longestPause, pause.Ms);
        wprintf(L"wineserver pauses of 20 ms or more: %zu, longest %.2f ms; longest round trip clear of them %.2f ms\n",
                m_pauses.size(), longestPause, LongestClearTrip().Ms);
        for (const Span& trip : m_trips) {
            if (trip.Ms < listFromMs) continue;
            wprintf(L"  round trip of %.2f ms sent %.2f s after %ls%ls\n", trip.Ms, trip.At, since,
                    OverlapsPause(trip) ? L", during a wineserver pause" : L"");
        }
        for (const Span& pause : m_pauses) {
            wprintf(L"  wineserver pause of %.2f ms %.2f s after %ls\n", pause.Ms, pause.At, since);
        }
    }

private:
    static double Seconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end)
    {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    }
    static double SecondsSince(const LARGE_INTEGER& start)
    {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return Seconds(start, now);
    }

    void ProbeWindow()
    {
        while (!m_stop) {
            const double sent = SecondsSince(m_start);
            DWORD_PTR result = 0;
            SendMessageTimeoutW(m_window, WM_NULL, 0, 0, SMTO_NORMAL, 600000, &result);
            m_trips.push_back({sent, (SecondsSince(m_start) - sent) * 1000.0});
            Sleep(5);
        }
        m_proberDone = true;
    }

    void ProbePauses()
    {
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        while (!m_stop) {
            const double at = SecondsSince(m_start);
            ResetEvent(event);
            const double ms = (SecondsSince(m_start) - at) * 1000.0;
            if (ms >= 20) m_pauses.push_back({at, ms});
            Sleep(1);
        }
        CloseHandle(event);
    }

    bool OverlapsPause(const Span& trip) const
    {
        return std::any_of(m_pauses.begin(), m_pauses.end(), [&](const Span& pause) {
            return pause.At < trip.At + trip.Ms / 1000.0 && trip.At < pause.At + pause.Ms / 1000.0;
        });
    }

    const HWND m_window;
    LARGE_INTEGER m_start = {};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_proberDone{false};
    // Written by the probing threads, read after Stop.
    std::vector<Span> m_trips;
    std::vector<Span> m_pauses;
    std::thread m_prober;
    std::thread m_pauseProber;
};
