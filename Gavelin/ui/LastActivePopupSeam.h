#pragma once
#include <windows.h>

// The window layer asks GetLastActivePopup only through here. The platform documents an answer only for an unowned
// top-level window: an owned window (the host sheet under the main window) or a child answers itself. Wine keeps the
// last active popup on every owner of the chain and so answers more than the owner rules may count on; tests put in a
// stand-in that answers as documented.
using LastActivePopupFunction = HWND(WINAPI*)(HWND window);

HWND LastActivePopup(HWND window);
// A null function restores the platform's. Answers the function that was in place.
LastActivePopupFunction SetLastActivePopupFunction(LastActivePopupFunction function);
