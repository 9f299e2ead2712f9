/*
 * Starts the relay program as a child process after writing its settings under HKEY_LOCAL_MACHINE,
 * and stops it by posting WM_QUIT to its main thread, which is why that thread's id is kept. A
 * failure anywhere in the constructor leaves m_process invalid, so Started() reports it and the
 * destructor does nothing.
 */
#include "RelayServiceProcess.h"

#include "LoopbackPeer.h"

#include "base/RegKeyEx.h"
#include "base/RegValueWriter.h"
#include "support/TestPaths.h"

CRelayServiceProcess::CRelayServiceProcess(USHORT magicPacketPort, const std::wstring& broadcastAddress)
{
    CRegKeyEx key;
    if (key.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tanwick\\Varud Ozurer Uvave Rodur\\Settings", KEY_WRITE) !=
        ERROR_SUCCESS) {
        return;
    }
    CRegValueWriter values(key);
    values.Dword(L"MagicPacketPort", DWORD(magicPacketPort));
    values.String(L"BroadcastAddress", broadcastAddress);
    if (values.Error()) return;

    // Quoted so that a path with spaces stays one argument; CreateProcessW may write to the
    // buffer, hence data() on a non-const string.
    std::wstring commandLine = L"\"" + BinPath(L"GVRelaySvc.exe") + L"\"";
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        return;
    }
    m_process.Reset(info.hProcess);
    ScopedHandle thread(info.hThread);
    // Only the id of the main thread is kept, as the target of WM_QUIT.
    m_threadId = info.dwThreadId;
}

CRelayServiceProcess::~CRelayServiceProcess()
{
    if (!m_process.IsValid()) return;
    PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
    // Up to 20 s for an orderly exit, then a forced end with exit code 1.
    if (WaitForSingleObject(m_process.Get(), 20000) != WAIT_OBJECT_0) TerminateProcess(m_process.Get(), 1);
}

bool CRelayServiceProcess::WaitUntilListening() const
{
    // 300 tries 100 ms apart make the 30 s bound; a process that has already exited ends the wait
    // early with false.
    for (int i = 0; i < 300; ++i) {
        if (WaitForSingleObject(m_process.Get(), 0) == WAIT_OBJECT_0) return false;
        if (ConnectLoopback(8109).IsValid()) return true;
        Sleep(100);
    }
    return false;
}
