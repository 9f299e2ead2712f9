#pragma once
#include <windows.h>

// Power-setting notification of away mode (GUID_SYSTEM_AWAYMODE) for a window; the platform functions are looked up
// at run time.
HRESULT RegisterAwayModeNotification(HWND window, HPOWERNOTIFY* handle);
HRESULT UnregisterAwayModeNotification(HPOWERNOTIFY handle);
BOOL IsVistaOrLater();
// Presses and releases Shift, so that the system sees user input.
void TapShiftKey();
