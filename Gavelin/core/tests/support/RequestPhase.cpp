#include "RequestPhase.h"

#include <windows.h>

#include <string>

namespace {

// The mark is a named event created and closed at once: the server's trace shows the name of every object created,
// so the counter sees the mark in the same stream as the requests, in order, whichever thread makes them.
void Mark(const std::string& text)
{
    std::wstring name(L"GavelinRequestPhase|");
    name.append(text.begin(), text.end());
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    if (event) CloseHandle(event);
}

} // namespace

void BeginRequestPhase(const char* name)
{
    Mark(std::string("begin|") + name);
}

void EndRequestPhase(const char* name, unsigned long long operations)
{
    Mark(std::string("end|") + name + "|" + std::to_string(operations));
}
