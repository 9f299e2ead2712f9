#pragma once
// The relay service program started in the foreground (not as a service) with its settings in this prefix's
// registry, for tests that run inside a network namespace of their own (tools/run-in-netns.sh).
#include <windows.h>

#include "base/ScopedHandle.h"

#include <string>

class CRelayServiceProcess {
public:
    // Writes the relay's MagicPacketPort and BroadcastAddress settings, then starts GVRelaySvc.exe from the build.
    CRelayServiceProcess(USHORT magicPacketPort, const std::wstring& broadcastAddress = L"127.0.0.1");
    // Ends the program the way its message loop ends (or, past the wait, ends it).
    ~CRelayServiceProcess();
    CRelayServiceProcess(const CRelayServiceProcess&) = delete;
    CRelayServiceProcess& operator=(const CRelayServiceProcess&) = delete;

    bool Started() const { return m_process.IsValid(); }
    // Until the relay accepts connections on its default port (at most 30 s); false when it ended before.
    bool WaitUntilListening() const;

private:
    ScopedHandle m_process;
    DWORD m_threadId = 0;
};
