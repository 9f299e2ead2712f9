/*
 * Runs all threads on one Run held by a shared_ptr. A latch parks them so that no body starts
 * until every thread has arrived, and the last thread to finish sets a manual-reset event. The
 * caller waits on that event up to the deadline. On time, it joins the threads; on a stall, it
 * records a gtest failure, flushes stdout and ends the process with exit code 3 without joining.
 */
#include "RunTogether.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace {

// What the threads share; it outlives the caller when a stall ends the process before they do.
struct Run {
    Run(int threads, std::function<void(int)> work)
        : body(std::move(work)), gate(threads), left(threads), done(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
    }
    ~Run() { CloseHandle(done); }

    std::function<void(int)> body;
    std::latch gate;
    std::atomic<int> left;
    HANDLE done;
};

} // namespace

void RunTogether(int threads, DWORD deadlineMs, const std::function<void(int)>& body)
{
    auto run = std::make_shared<Run>(threads, body);
    std::vector<std::thread> started;
    for (int i = 0; i < threads; ++i) {
        started.emplace_back([run, i] {
            run->gate.arrive_and_wait();
            run->body(i);
            // The atomic decrement returns zero to exactly one thread, the last, so done is set
            // once.
            if (--run->left == 0) SetEvent(run->done);
        });
    }
    // With threads at 0, no thread ever sets done, so the wait runs out the deadline and ends the
    // process.
    if (WaitForSingleObject(run->done, deadlineMs) != WAIT_OBJECT_0) {
        ADD_FAILURE() << run->left.load() << " of " << threads << " threads still running after " << deadlineMs
                      << " ms: stalled";
        fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    for (std::thread& thread : started) thread.join();
}
