#pragma once
// Stand-in for the test support's request phase markers until they land: the same two calls. Each marks the trace of
// a wineserver started with -d1 by creating an event named after the mark (one request of its own), and writes the
// mark to standard error.
#include <windows.h>

#include <cstdio>
#include <string>

inline void MarkRequestPhase(const std::string& mark)
{
    fprintf(stderr, "%s\n", mark.c_str());
    fflush(stderr);
    const std::wstring name(mark.begin(), mark.end());
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    if (event) CloseHandle(event);
}

inline void BeginRequestPhase(const char* name)
{
    MarkRequestPhase(std::string("@@phase-begin ") + name);
}

inline void EndRequestPhase(const char* name, unsigned long long ops)
{
    MarkRequestPhase(std::string("@@phase-end ") + name + " " + std::to_string(ops));
}
