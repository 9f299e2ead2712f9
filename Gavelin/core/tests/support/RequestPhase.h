#pragma once

// Phase marks for `tools/bench.sh --requests`, which runs a benchmark under a wineserver that traces every request
// and prints, for each phase, the requests the benchmark's process made between the phase's two marks divided by the
// operations the phase did. Without the trace the marks cost two wineserver requests each and change nothing else.
// A phase that runs several times (rounds) adds up; names are plain ASCII without '|'.
void BeginRequestPhase(const char* name);
void EndRequestPhase(const char* name, unsigned long long operations);
