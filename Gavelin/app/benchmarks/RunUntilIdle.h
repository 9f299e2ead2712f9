#pragma once
#include <windows.h>

#include "app/MainFrame.h"

// Handles the window's messages until none is waiting and no status run is going (at most a minute).
inline void RunUntilIdle(CMainFrame& frame)
{
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 60000;) {
        MSG message;
        bool handled = false;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            handled = true;
        }
        if (!handled && !frame.IsRefreshRunning()) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}
