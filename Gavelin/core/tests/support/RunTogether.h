#pragma once
#include <windows.h>

#include <functional>

// Runs body(0) to body(threads - 1), each on a thread of its own, released at the same moment, and returns when all
// have ended. A run that has not ended within deadlineMs has stalled, and no thread can be taken back from a stall:
// the test reports it and ends its own process.
void RunTogether(int threads, DWORD deadlineMs, const std::function<void(int)>& body);
