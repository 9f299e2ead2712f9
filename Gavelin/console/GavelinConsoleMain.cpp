// GavelinConsole.exe: powers hosts and groups on and off from a command line, for scripts and scheduled tasks.

#include "GavelinConsole.h"

namespace {

// The program's one console object lives for the whole process: the control handler may reach it until the end.
CGavelinConsole theConsole;

} // namespace

int wmain(int argc, wchar_t** argv)
{
    try {
        return static_cast<int>(ConsoleMain(theConsole, argc, argv));
    } catch (...) {
        return static_cast<int>(E_UNEXPECTED);
    }
}
