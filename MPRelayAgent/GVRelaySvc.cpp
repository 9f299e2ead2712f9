// GVRelaySvc.exe: the relay service on a host of a remote subnet.

#include "relay/GVRelaySvcModule.h"

#include "base/ScopedSocket.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    try {
        WinsockInit winsock;  // its result is not needed: without Winsock the server's start fails and says why
        CGVRelaySvcModule module;
        return static_cast<int>(module.WinMain(GetCommandLineW()));
    } catch (...) {
        return static_cast<int>(E_UNEXPECTED);
    }
}
