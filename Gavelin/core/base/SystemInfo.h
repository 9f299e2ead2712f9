#pragma once
#include <windows.h>

#include "ScopedObject.h"

// The away-mode power setting (GUID_SYSTEM_AWAYMODE) {98A7F580-01F7-48AA-9C0F-44352C29E5C0}.
constexpr GUID kAwayModeSetting = {0x98A7F580, 0x01F7, 0x48AA, {0x9C, 0x0F, 0x44, 0x35, 0x2C, 0x29, 0xE5, 0xC0}};

// Power-setting notification of away mode (GUID_SYSTEM_AWAYMODE) for a window; the platform functions are looked up
// at run time.
HRESULT RegisterAwayModeNotification(HWND window, HPOWERNOTIFY* handle);
HRESULT UnregisterAwayModeNotification(HPOWERNOTIFY handle);
using ScopedAwayModeNotification = ScopedObject<NullHandleTraits<HPOWERNOTIFY, UnregisterAwayModeNotification>>;
BOOL IsVistaOrLater();
// Presses and releases Shift, so that the system sees user input.
void TapShiftKey();
