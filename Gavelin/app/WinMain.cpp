// Gavelin.exe: the GUI program.
#include "GavelinApp.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    try {
        CGavelinApp app;
        // A failed start still runs ExitInstance and exits with 0.
        if (!app.InitInstance(GetCommandLineW())) {
            app.ExitInstance();
            return 0;
        }
        const int code = app.Run();
        app.ExitInstance();
        return code;
    } catch (...) {
        return 1;
    }
}
