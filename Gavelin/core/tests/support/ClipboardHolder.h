#pragma once
#include <windows.h>

#include <atomic>
#include <thread>

// The tests' turn at the clipboard. Every program of a test run shares the clipboard of the run's Wine prefix, and
// programs run side by side: a test that puts something there and reads it back, or holds it, takes its turn for
// that stretch, so that no other test's copy lands in between or finds it held. The turn is a machine-wide mutex,
// waited for a minute at most.
class ClipboardTurn {
public:
    ClipboardTurn();
    ~ClipboardTurn();
    ClipboardTurn(const ClipboardTurn&) = delete;
    ClipboardTurn& operator=(const ClipboardTurn&) = delete;

    // False when the turn did not come within the minute.
    bool IsTaken() const { return m_taken; }

private:
    HANDLE m_mutex;
    bool m_taken = false;
};

// Another program's hold of the clipboard, from a thread and a window of its own, until the holder is released or
// destroyed. Now: the clipboard is held when the constructor returns (a program that has it open while a copy runs).
// AtNextChange: a clipboard tool that takes it the moment its content changes: a clipboard viewer of the constructing
// thread, told synchronously when that thread closes the clipboard after a change, has it taken before the close
// returns. A copy that closes the clipboard between its steps then finds it taken at the next one.
class ClipboardHolder {
public:
    enum class When { Now, AtNextChange };
    explicit ClipboardHolder(When when);
    ~ClipboardHolder();
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;

    // Whether the clipboard is held now.
    bool IsHolding() const { return m_holding; }
    // Closes the clipboard (it is free when this returns) and stops taking it.
    void Release();

private:
    static LRESULT CALLBACK ViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Has the thread take the clipboard and waits until it did or could not.
    void Take();
    void Hold();

    HANDLE m_take;
    HANDLE m_tried;
    HANDLE m_release;
    std::atomic<bool> m_holding{false};
    std::thread m_thread;
    HWND m_viewer = nullptr;
    HWND m_nextViewer = nullptr;
    bool m_armed = false;
};
