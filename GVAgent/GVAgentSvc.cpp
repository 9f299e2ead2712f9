// GVAgentSvc.exe: the agent service on each controlled host.

#include "agent/GVAgentSvcModule.h"

#include "base/ScopedSocket.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    try {
        WinsockInit winsock;  // its result is not needed: without Winsock the server's start fails and says why
        CGVAgentSvcModule module;
        return static_cast<int>(module.WinMain(GetCommandLineW()));
    } catch (...) {
        return static_cast<int>(E_UNEXPECTED);
    }
}
